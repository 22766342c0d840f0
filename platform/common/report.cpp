/*
 * Writes the player's messages to stderr as single lines. Report formats a line and puts the
 * program's short name first; ReportFile and ReportUnusable build messages about a file on top of
 * it, naming the file in UTF-8 and the current folder. ReportUnusable reads the note left by the
 * file's last load, opens the file to get one when there is none, and drops the note afterwards.
 */
#include "platform/common/report.h"

#include <SDL.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/common/data_file.h"
#include "platform/common/graphics.h"
#include "platform/common/sjis.h"
#include "platform/kit.h"

namespace kitcore {

namespace {

std::string Shown(const char* file)
{
    const std::string local = LocalPath(file);
    return SjisToUtf8(local.c_str(), local.size());
}

std::string Folder()
{
    // If the current folder cannot be found, this gives an empty path instead of throwing, so the
    // message shows an empty folder.
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

}  // namespace

void Report(const char* format, ...)
{
    char text[8192];
    va_list args;
    va_start(args, format);
    // A longer message is cut to 8191 bytes, and vsnprintf still ends it with a NUL.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text);
}

void ReportFile(const char* file, const char* problem, const char* consequence)
{
    Report("%s in %s %s; %s", Shown(file).c_str(), Folder().c_str(), problem, consequence);
}

std::string SdlSays(const char* otherwise)
{
    const char* said = SDL_GetError();
    return said != nullptr && *said != '\0' ? said : otherwise;
}

void ReportUnusable(const char* file, const char* consequence, const char* ifMissing)
{
    FileNote note = NoteFor(file);
    if (!note.noted) {
        // No load of it failed: whatever the caller found wrong, opening it
        // tells whether it is there and can be read at all.
        if (std::FILE* stream = OpenDataFile(file)) std::fclose(stream);
        note = NoteFor(file);
    }
    if (note.missing) {
        Report("%s was not found in %s; %s%s%s", Shown(file).c_str(), Folder().c_str(), consequence,
               ifMissing != nullptr ? "; " : "", ifMissing != nullptr ? ifMissing : "");
    } else if (note.noted) {
        const std::string problem = "cannot be read (" + note.reason + ")";
        ReportFile(file, problem.c_str(), consequence);
    } else {
        // Opening the file left no note behind, so there is no reason to add.
        ReportFile(file, "cannot be read", consequence);
    }
    // Dropped once reported, so a later report on this file cannot reuse this note.
    ForgetNote(file);
}

}  // namespace kitcore

void ReportUnusableFile(const char* file, const char* consequence, const char* ifMissing)
{
    kitcore::ReportUnusable(file, consequence, ifMissing);
}
