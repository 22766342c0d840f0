// A scratch working folder for one test, under TMPDIR, left and removed again
// at the end; and whole-file reads.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The whole of a file, or "" when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file of the built game folder.
inline std::string ReadGameFile(const std::string& name)
{
    return ReadFile(std::filesystem::path(QUORVANE_GAME_DIR) / name);
}

class ScratchDir {
public:
    ScratchDir() : previous(std::filesystem::current_path())
    {
        std::string name = (std::filesystem::temp_directory_path() / "quorvane-test-XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a scratch folder under " << std::filesystem::temp_directory_path();
            return;
        }
        path = name;
        std::filesystem::current_path(path);
    }
    ~ScratchDir()
    {
        std::filesystem::current_path(previous);
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path; }
    // Writes a file (and the folders above it); its full path.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path file = path / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out << bytes;
        EXPECT_TRUE(out.good()) << "cannot write " << file;
        return file.string();
    }
    void CopyGameFile(const std::string& name) const
    {
        std::filesystem::copy_file(std::filesystem::path(QUORVANE_GAME_DIR) / name, path / name);
    }

private:
    std::filesystem::path previous;
    std::filesystem::path path;
};
