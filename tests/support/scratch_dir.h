// A scratch working folder for one test, left again at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

class ScratchDir {
public:
    ScratchDir()
    {
        char tmpl[] = "/tmp/quorvane-test-XXXXXX";
        path = mkdtemp(tmpl);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(path);
    }
    ~ScratchDir()
    {
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path / name, std::ios::binary) << bytes;
    }
    void CopyGameFile(const std::string& name) const
    {
        std::filesystem::copy_file(std::filesystem::path(QUORVANE_GAME_DIR) / name, path / name);
    }

private:
    std::filesystem::path path;
    std::filesystem::path previous;
};
