// What the game says on stderr: one line each, after the program's name.
#pragma once

#include <errno.h>

#include <string>

inline std::string ReportLine(const std::string& text)
{
    return std::string(program_invocation_short_name) + ": " + text + "\n";
}
