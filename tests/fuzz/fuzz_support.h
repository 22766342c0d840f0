// Runs a configuration reader on bytes written to its file in a scratch folder.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzsupport {

inline std::string& ScratchFolder()
{
    static std::string folder;
    return folder;
}

// libFuzzer ends a timed run through exit(), so the folder goes with it.
inline void RemoveScratchFolder()
{
    std::error_code ignored;
    if (!ScratchFolder().empty()) std::filesystem::remove_all(ScratchFolder(), ignored);
}

inline void EnterScratchFolder()
{
    std::string& folder = ScratchFolder();
    if (!folder.empty()) return;
    std::string path = (std::filesystem::temp_directory_path() / "quorvane-fuzz-XXXXXX").string();
    if (mkdtemp(path.data()) == nullptr || chdir(path.c_str()) != 0) std::abort();
    folder = path;
    std::atexit(RemoveScratchFolder);
}

inline void WriteFile(const char* name, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(name, "wb");
    if (file == nullptr) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    // A short input waits in the buffer until the close.
    if (std::fclose(file) != 0) std::abort();
}

}  // namespace fuzzsupport
