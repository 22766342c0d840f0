// The sound configuration on the SDL2 backend, whose mixer decodes every
// sound it loads: however often the file names a sound, an id holds one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "frame/sound.h"
#include "platform/kit.h"
#include "platform/sdl_backend.h"
#include "support/scratch_dir.h"

namespace {

class SoundConfigOnSdlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        for (const char* name : {"sound/blizzard.ogg", "sound/confirm.ogg"}) dir.Write(name, ReadGameFile(name));
        SetScreenMode(320, 240, 16, 60);
        ASSERT_EQ(StartLibrary(), 0);
    }
    void TearDown() override
    {
        EndLibrary();
        ResetSoundState();
    }
    // What one sound takes decoded, loaded alone and freed again.
    static long long DecodedBytesOf(const char* path)
    {
        const int handle = LoadSoundFile(path, 3);
        EXPECT_GT(handle, 0) << path;
        const long long bytes = sdlkit::DecodedSoundBytes();
        EXPECT_EQ(DeleteSoundHandle(handle), 0);
        EXPECT_EQ(sdlkit::DecodedSoundBytes(), 0) << "freeing " << path << " kept its samples";
        EXPECT_EQ(PlaySoundHandle(handle, PlayBackground, 1), -1) << "a freed handle still plays";
        return bytes;
    }
    ScratchDir dir;
};

std::string Repeated(const std::string& lines, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) text += lines;
    return text;
}

TEST_F(SoundConfigOnSdlTest, AnIdHoldsOneDecodedSoundHoweverOftenTheFileNamesIt)
{
    const long long blizzard = DecodedBytesOf("sound\\blizzard.ogg");
    const long long confirm = DecodedBytesOf("sound\\confirm.ogg");
    ASSERT_GT(blizzard, 0);
    ASSERT_GT(confirm, 0);
    const struct {
        const char* name;
        std::string config;
        long long bytes;  // decoded and held after the load
    } cases[] = {
        {"one line", "S:1:blizzard.ogg\n", blizzard},
        // Some 34 KB of one line: it once decoded the sound 2,000 times over.
        {"the same line 2,000 times", Repeated("S:1:blizzard.ogg\n", 2000), blizzard},
        {"two sounds in turn, the last one kept",
         Repeated("S:2:blizzard.ogg\nS:2:confirm.ogg\n", 20) + "S:1:blizzard.ogg\n", confirm + blizzard},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSoundState();
        dir.Write("asndcnf.txt", c.config);
        LoadSoundConfig();
        EXPECT_EQ(sdlkit::DecodedSoundBytes(), c.bytes);
        // The id plays what its last line named.
        for (int id = 0; id < SoundIdCount; ++id) {
            if (SoundHandles[id] <= 0) continue;
            EXPECT_EQ(PlaySoundHandle(SoundHandles[id], PlayBackground, 1), 0) << "id " << id;
            DeleteSoundHandle(SoundHandles[id]);
        }
        EXPECT_EQ(sdlkit::DecodedSoundBytes(), 0);
    }
}

}  // namespace
