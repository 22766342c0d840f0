// The kit's look at music against the decoder the mixer plays MP3 with
// (libmpg123): music the decoder plays must get through the look, which
// turns away only what cannot play.
#include <gtest/gtest.h>
#include <mpg123.h>

#include <filesystem>
#include <string>

#include "build_paths.h"
#include "platform/kit.h"
#include "platform/test_backend.h"
#include "support/scratch_dir.h"

namespace {

// Whether the decoder finds the first frame and its format, as the mixer
// asks it to before it takes a file.
bool DecoderPlays(const std::string& path)
{
    int error = MPG123_OK;
    mpg123_handle* mp3 = mpg123_new(nullptr, &error);
    if (mp3 == nullptr) return false;
    mpg123_param(mp3, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    bool plays = false;
    if (mpg123_open(mp3, path.c_str()) == MPG123_OK) {
        long rate = 0;
        int channels = 0, encoding = 0;
        plays = mpg123_getformat(mp3, &rate, &channels, &encoding) == MPG123_OK;
        mpg123_close(mp3);
    }
    mpg123_delete(mp3);
    return plays;
}

TEST(MusicCheckTest, WhatTheDecoderPlaysGetsThroughTheLook)
{
    const std::string mp3 = ReadFile(std::filesystem::path(QUORVANE_DATA_DIR) / "mus_d.mp3");
    ASSERT_GT(mp3.size(), 1000u);
    const std::string id3 = std::string("ID3\x03\x00\x00\x00\x00\x01\x02", 10) + std::string(130, 'x');
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"zero bytes before the first frame", std::string(10, '\0') + mp3},
        {"64 KiB less a byte of zeros before it", std::string(65535, '\0') + mp3},
        {"zero bytes between an ID3 tag and the first frame", id3 + std::string(1000, '\0') + mp3},
        {"text before the first frame", "these are not frames" + mp3},
        {"0xFF bytes before the first frame", std::string(7, '\xFF') + mp3},
        {"a damaged first frame", std::string("\xFF\xF9\x90\x64", 4) + mp3.substr(4)},
    };
    ASSERT_EQ(mpg123_init(), MPG123_OK);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string path = dir.Write("music.mp3", c.bytes);
        ASSERT_TRUE(DecoderPlays(path)) << "the row is meant to be music the decoder plays";
        testkit::Reset();
        EXPECT_EQ(PlayMusicFile("music.mp3", PlayLoop), 0);
    }
    testkit::Reset();
}

}  // namespace
