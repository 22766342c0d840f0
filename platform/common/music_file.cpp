/*
 * Opens a music file for the mixer only after CheckMp3 has looked at it, and names each problem
 * file once through FirstTimeNamed, saying whether music still plays. A missing, unreadable,
 * non-MP3 or early-cut file is closed and gives nullptr; a whole file or one cut in its last frame
 * is returned rewound, with its note forgotten.
 */
#include "platform/common/music_file.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/common/data_file.h"
#include "platform/common/mp3_check.h"
#include "platform/common/report.h"

namespace kitcore {

namespace {

constexpr const char* Silent = "no music plays in its place";

}  // namespace

std::FILE* OpenMusicFile(const char* file)
{
    std::FILE* stream = OpenDataFile(file);
    if (stream == nullptr) {
        if (FirstTimeNamed(file)) ReportUnusable(file, Silent);
        return nullptr;
    }
    const Mp3Check check = CheckMp3(stream);
    // errno is read at once, before any later call could change it, so the noted reason is
    // CheckMp3's own read error.
    const int error = errno;
    if (check == Mp3Check::ReadError) NoteReadError(file, error);
    if (check != Mp3Check::Whole && FirstTimeNamed(file)) {
        switch (check) {
        case Mp3Check::CutInLastFrame:
            ReportFile(file, "is cut short in its last frame", "it plays as far as it goes");
            break;
        case Mp3Check::CutShort:
            ReportFile(file, "is cut short before the end of its first frame", Silent);
            break;
        case Mp3Check::NotMp3:
            ReportFile(file, "is not an MP3 file", Silent);
            break;
        case Mp3Check::ReadError:
            ReportUnusable(file, Silent);
            break;
        case Mp3Check::Whole:
            break;
        }
    }
    if (check != Mp3Check::Whole && check != Mp3Check::CutInLastFrame) {
        std::fclose(stream);
        return nullptr;
    }
    ForgetNote(file);
    // CheckMp3 leaves the position undefined, so the decoder must be put back at the start.
    std::rewind(stream);
    return stream;
}

void ReportRefusedMusic(const char* file, const char* reason)
{
    if (!FirstTimeNamed(file)) return;
    const std::string problem = std::string("is refused by the mixer (") + reason + ")";
    ReportFile(file, problem.c_str(), Silent);
}

}  // namespace kitcore
