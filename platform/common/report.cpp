#include "platform/common/report.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/common/graphics.h"
#include "platform/common/sjis.h"
#include "platform/kit.h"

namespace kitcore {

void Report(const char* format, ...)
{
    char text[8192];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text);
}

void ReportFile(const char* file, const char* problem, const char* consequence)
{
    const std::string local = LocalPath(file);
    const std::string shown = SjisToUtf8(local.c_str(), local.size());
    std::error_code error;
    const std::string folder = std::filesystem::current_path(error).string();
    if (std::filesystem::exists(local, error)) {
        Report("%s in %s %s; %s", shown.c_str(), folder.c_str(), problem, consequence);
    } else {
        Report("%s was not found in %s; %s", shown.c_str(), folder.c_str(), consequence);
    }
}

}  // namespace kitcore

void ReportUnusableFile(const char* file, const char* consequence)
{
    kitcore::ReportFile(file, "cannot be read", consequence);
}
