// Lines for the player on stderr, each starting with the program's name, so
// that the game and the headless runner say which of them speaks.
#pragma once

#include <string>

namespace kitcore {

void Report(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "<file> in <folder> <problem>; <consequence>". The file is named the
// game's way and shown the local way, in UTF-8.
void ReportFile(const char* file, const char* problem, const char* consequence);

// What SDL said of its last failure (its image and mixer libraries say it
// there too), or `otherwise` when it said nothing: a refusal is named in
// the decoder's own words.
std::string SdlSays(const char* otherwise = "its decoder refused it without a reason");

// A file the game could not use, from what its last load found:
// "<file> was not found in <folder>; <consequence>[; <ifMissing>]" when it is
// not there, else "<file> in <folder> cannot be read (<reason>); <consequence>".
void ReportUnusable(const char* file, const char* consequence, const char* ifMissing = nullptr);

}  // namespace kitcore
