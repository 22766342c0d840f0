// Music for the decoder, looked at first. Both backends say the same about
// music they cannot play, in one line, once per file.
#pragma once

#include <cstdio>

namespace kitcore {

// The music file, open and rewound for the decoder, or nullptr when no music
// can play from it: missing, unreadable, not MP3, or cut short before the
// end of its first frame. Music cut short later is named but still given:
// it plays as far as it goes.
std::FILE* OpenMusicFile(const char* file);

// The decoder refused what the look let through.
void ReportRefusedMusic(const char* file, const char* reason);

}  // namespace kitcore
