// One line on stderr for a data file the game could not use, naming the
// folder it looked in: the game reads its files from the working folder.
#pragma once

// "<file> was not found in <folder>; <consequence>" or, for a file that is
// there but unreadable, "<file> in <folder> cannot be read; <consequence>".
void ReportUnusableFile(const char* file, const char* consequence);
