/*
 * Writes one stderr line for a data file the game could not use. It tells a missing file from one
 * that exists but could not be read, and names the working folder, where the game looks for its
 * files.
 */
#include "frame/file_report.h"

#include <cstdio>
#include <filesystem>
#include <string>

void ReportUnusableFile(const char* file, const char* consequence)
{
    std::error_code error;
    // The error_code overloads keep both filesystem calls from throwing; a failed exists check is
    // reported as not found.
    const std::string folder = std::filesystem::current_path(error).string();
    if (std::filesystem::exists(file, error)) {
        std::fprintf(stderr, "quorvane: %s in %s cannot be read; %s\n", file, folder.c_str(), consequence);
    } else {
        std::fprintf(stderr, "quorvane: %s was not found in %s; %s\n", file, folder.c_str(), consequence);
    }
}
