#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/sound.h"
#include "support/fifo.h"
#include "support/frame_test.h"
#include "support/report_lines.h"
#include "support/scratch_dir.h"
#include "support/unprivileged.h"

namespace {

// Each test runs in its own empty folder with a few sound files.
class SoundConfigTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Shift-JIS names whose second byte is 0x5C, the backslash (ソ, 表 in
        // a folder, and characters with the first and last lead bytes of the
        // upper range), a half-width ｱ folder (one byte, no lead), and a name
        // that ends in a lone lead byte.
        for (const char* name : {"a.ogg", "b.ogg", "c.ogg", "\x83\x5C.ogg", "voice/\x95\x5C.ogg", "\xE0\x5C.ogg",
                                 "\xFC\x5C.ogg", "\xB1/x.ogg", "x\x81"}) {
            dir.Write(std::string("sound/") + name, "OggS....");
        }
    }
    void Load(const std::string& config)
    {
        dir.Write("asndcnf.txt", config);
        testkit::ClearCalls();
        LoadSoundConfig();
    }
    ScratchDir dir;
};

// What each id ends with: its path ("" when unset) and whether it loaded.
struct IdResult {
    int id;
    const char* path;
    bool loaded;
};

struct ConfigCase {
    const char* name;
    std::string config;
    std::vector<IdResult> set;  // every other id stays unset (handle 0, empty path)
    int loads;                  // LoadSoundFile calls
    bool fifo = false;          // the configuration waits in a FIFO
    int frees = 0;              // DeleteSoundHandle calls
};

// Each id in turn names two sounds, over and over.
std::string Alternating(int times)
{
    std::string config;
    for (int i = 0; i < times; ++i) config += "S:2:a.ogg\nS:2:b.ogg\n";
    return config;
}

TEST_F(SoundConfigTest, ConfigurationLines)
{
    const ConfigCase cases[] = {
        {"plain", "S:2:a.ogg\n", {{2, "sound\\a.ogg", true}}, 1},
        // An id holds one sound: the earlier one is freed, or kept when the
        // line names it again.
        {"later line wins", "S:2:a.ogg\nS:2:b.ogg\n", {{2, "sound\\b.ogg", true}}, 2, false, 1},
        {"the held sound named again is kept", "S:2:a.ogg\nS:2:a.ogg\nS:2:a.ogg\n", {{2, "sound\\a.ogg", true}}, 1},
        {"a thousand lines hold one sound", Alternating(500), {{2, "sound\\b.ogg", true}}, 1000, false, 999},
        {"a later line that fails frees the earlier sound",
         "S:2:a.ogg\nS:2:nothere.ogg\n",
         {{2, "sound\\nothere.ogg", false}},
         2,
         false,
         1},
        {"a file that failed is tried again",
         "S:4:nothere.ogg\nS:4:nothere.ogg\n",
         {{4, "sound\\nothere.ogg", false}},
         2},
        {"id out of range", "S:10:a.ogg\nS:-1:a.ogg\nS:99:b.ogg\n", {}, 0},
        {"letter id is 0", "S:x:a.ogg\n", {{0, "sound\\a.ogg", true}}, 1},
        {"spaces before the id", "S: 9:c.ogg\n", {{9, "sound\\c.ogg", true}}, 1},
        {"trailing spaces kept", "S:3:a.ogg  \n", {{3, "sound\\a.ogg  ", false}}, 1},
        {"missing file", "S:4:nothere.ogg\n", {{4, "sound\\nothere.ogg", false}}, 1},
        {"last line without newline",
         "S:1:a.ogg\nS:8:b.ogg",
         {{1, "sound\\a.ogg", true}, {8, "sound\\b.ogg", true}},
         2},
        {"CR LF", "S:5:a.ogg\r\nS:6:b.ogg\r\n\r\n", {{5, "sound\\a.ogg", true}, {6, "sound\\b.ogg", true}}, 2},
        {"comments and blanks", "#S:1:a.ogg\n\nS:7:c.ogg\n# end\n", {{7, "sound\\c.ogg", true}}, 1},
        {"not a sound line", "s:1:a.ogg\n S:1:a.ogg\nX:1:a.ogg\nS1:a.ogg\n", {}, 0},
        {"no name", "S:1:\nS:2\nS:3\n", {}, 0},
        {"two-digit id takes the colon after it", "S:10:a.ogg\nS:03:b.ogg\n", {{3, "sound\\b.ogg", true}}, 1},
        {"name with a colon", "S:6:x:y.ogg\n", {{6, "sound\\x:y.ogg", false}}, 1},
        {"Shift-JIS names keep their 0x5C bytes",
         "S:0:\x83\x5C.ogg\nS:1:voice\\\x95\x5C.ogg\n",
         {{0, "sound\\\x83\x5C.ogg", true}, {1, "sound\\voice\\\x95\x5C.ogg", true}},
         2},
        {"lead bytes of the upper range keep their 0x5C bytes too",
         "S:2:\xE0\x5C.ogg\nS:3:\xFC\x5C.ogg\n",
         {{2, "sound\\\xE0\x5C.ogg", true}, {3, "sound\\\xFC\x5C.ogg", true}},
         2},
        {"a half-width character is no lead byte", "S:4:\xB1\\x.ogg\n", {{4, "sound\\\xB1\\x.ogg", true}}, 1},
        {"a lone lead byte ends the name", "S:5:x\x81\n", {{5, "sound\\x\x81", true}}, 1},
        // A bare "S:" at the end must not read the previous line's leftovers.
        {"bare S: after a longer line", "S:7:x:b.ogg\nS:", {{7, "sound\\x:b.ogg", false}}, 1},
        {"bare S: with newline", "S:7:x:b.ogg\nS:\n", {{7, "sound\\x:b.ogg", false}}, 1},
        // Read, it would hold the game until a writer comes; left unread,
        // it is a missing configuration.
        {"a FIFO is never read", "S:2:a.ogg\n", {}, 0, true},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSoundState();
        if (c.fifo) {
            const std::filesystem::path config = dir.Path() / "asndcnf.txt";
            std::filesystem::remove(config);
            {
                const FifoWithWriter fifo(config, c.config);
                ASSERT_TRUE(fifo.Made());
                testkit::ClearCalls();
                LoadSoundConfig();
            }
            std::filesystem::remove(config);
        } else {
            Load(c.config);
        }
        for (int id = 0; id < SoundIdCount; ++id) {
            const IdResult* expected = nullptr;
            for (const IdResult& r : c.set) {
                if (r.id == id) expected = &r;
            }
            if (expected == nullptr) {
                EXPECT_EQ(SoundHandles[id], 0) << "id " << id;
                EXPECT_STREQ(SoundPaths[id], "") << "id " << id;
            } else {
                EXPECT_STREQ(SoundPaths[id], expected->path) << "id " << id;
                if (expected->loaded) {
                    EXPECT_GT(SoundHandles[id], 0) << "id " << id;
                } else {
                    EXPECT_EQ(SoundHandles[id], -1) << "id " << id;
                }
            }
        }
        const auto loads = testkit::CallsNamed("LoadSoundFile");
        EXPECT_EQ(static_cast<int>(loads.size()), c.loads);
        for (const auto& call : loads) EXPECT_EQ(call.args, (std::vector<long long>{3}));
        // What was freed is held by no id and plays nothing.
        const auto frees = testkit::CallsNamed("DeleteSoundHandle");
        EXPECT_EQ(static_cast<int>(frees.size()), c.frees);
        for (const auto& call : frees) {
            ASSERT_EQ(call.args.size(), 1u);
            for (int id = 0; id < SoundIdCount; ++id) EXPECT_NE(SoundHandles[id], call.args[0]) << "id " << id;
            EXPECT_EQ(PlaySoundHandle(static_cast<int>(call.args[0]), PlayBackground, 1), -1);
        }
    }
}

TEST_F(SoundConfigTest, SoundsThatCannotBeLoadedAreNamedOneLineEach)
{
    dir.Write("sound/junk.ogg", "not a sound");
    // A sound that waits in a FIFO, and a folder by a sound's name.
    const FifoWithWriter fifo(dir.Path() / "sound/fifo.ogg", "OggS....");
    ASSERT_TRUE(fifo.Made());
    std::filesystem::create_directory(dir.Path() / "sound/folder.ogg");
    ::testing::internal::CaptureStderr();
    Load("S:2:enemy_hit.ogg\nS:3:a.ogg\nS:4:junk.ogg\nS:6:\x83\x5C\\gone.ogg\nS:7:fifo.ogg\nS:8:folder.ogg\n");
    const std::string folder = std::filesystem::current_path().string();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              ReportLine("sound/enemy_hit.ogg was not found in " + folder + "; sound effect 2 will be silent") +
                  ReportLine("sound/junk.ogg in " + folder +
                             " cannot be read (it is not an Ogg or WAV sound); sound effect 4 will be silent") +
                  ReportLine("sound/" + Utf8(u8"ソ") + "/gone.ogg was not found in " + folder +
                             "; sound effect 6 will be silent") +
                  ReportLine("sound/fifo.ogg in " + folder +
                             " cannot be read (it is a FIFO, not a regular file); sound effect 7 will be silent") +
                  ReportLine("sound/folder.ogg in " + folder +
                             " cannot be read (Is a directory); sound effect 8 will be silent"));
    // and the game plays on without them
    EXPECT_GT(SoundHandles[3], 0);
    for (int id : {2, 4, 6, 7, 8}) EXPECT_EQ(SoundHandles[id], -1) << "id " << id;
}

// The files are there, but the user cannot open the folder they are in: the
// system says so, for each of them.
TEST_F(SoundConfigTest, ASoundFolderTheUserCannotOpenIsNamedWithTheSystemsReason)
{
    namespace fs = std::filesystem;
    fs::permissions(dir.Path() / "sound", fs::perms::none);
    // The configuration must be reachable for that user.
    fs::permissions(dir.Path(), fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    dir.Write("asndcnf.txt", "S:2:a.ogg\nS:5:b.ogg\n");
    ::testing::internal::CaptureStderr();
    {
        const BoundByPermissions user;
        if (!user.Bound()) {
            ::testing::internal::GetCapturedStderr();
            fs::permissions(dir.Path() / "sound", fs::perms::owner_all);
            GTEST_SKIP() << "no user that permissions bind: " << user.Why();
        }
        LoadSoundConfig();
    }
    fs::permissions(dir.Path() / "sound", fs::perms::owner_all);  // so that it can be removed
    const std::string folder = fs::current_path().string();
    EXPECT_EQ(
        ::testing::internal::GetCapturedStderr(),
        ReportLine("sound/a.ogg in " + folder + " cannot be read (Permission denied); sound effect 2 will be silent") +
            ReportLine("sound/b.ogg in " + folder +
                       " cannot be read (Permission denied); sound effect 5 will be silent"));
    EXPECT_EQ(SoundHandles[2], -1);
    EXPECT_EQ(SoundHandles[5], -1);
}

TEST_F(SoundConfigTest, MissingConfigurationLeavesEverySoundSilent)
{
    testkit::ClearCalls();
    LoadSoundConfig();
    EXPECT_TRUE(testkit::CallsNamed("LoadSoundFile").empty());
    for (int id = 0; id < SoundIdCount; ++id) {
        EXPECT_EQ(SoundHandles[id], 0);
        PlaySoundId(id);
    }
    // Handle 0 goes to the kit, which ignores it.
    const auto plays = testkit::CallsNamed("PlaySoundHandle");
    ASSERT_EQ(plays.size(), static_cast<size_t>(SoundIdCount));
    for (const auto& call : plays) EXPECT_EQ(call.args, (std::vector<long long>{0, 1, 1}));
}

TEST_F(SoundConfigTest, OverlongNamesAreCutToThePathBuffer)
{
    const std::string longName(1017, 'n');
    const std::string tooLong(1500, 'm');
    Load("S:1:" + longName + "\nS:2:" + tooLong + "\n");
    EXPECT_EQ(std::string(SoundPaths[1]), "sound\\" + longName);
    // The line comes in pieces of 1023 bytes: the first piece holds 1019
    // bytes of the name, of which the 1024-byte path keeps 1017.
    EXPECT_EQ(std::strlen(SoundPaths[2]), 1023u);
    EXPECT_EQ(std::string(SoundPaths[2]), "sound\\" + std::string(1017, 'm'));
    EXPECT_EQ(SoundHandles[2], -1);
    EXPECT_EQ(testkit::CallsNamed("LoadSoundFile").size(), 2u);
}

TEST_F(SoundConfigTest, BinaryJunkDoesNoHarm)
{
    std::string junk;
    for (int i = 0; i < 5000; ++i) junk.push_back(static_cast<char>((i * 37 + 11) % 256));
    junk += '\n';
    junk += std::string("S:4:a", 5) + '\0' + std::string("zzz:\n", 5);
    junk += "S:" + std::string(1, '\0') + ":b.ogg\n";
    Load(junk);
    // The NUL ends the line for the name search: "S:4:a" names "a".
    EXPECT_STREQ(SoundPaths[4], "sound\\a");
    EXPECT_EQ(SoundHandles[4], -1);
}

TEST_F(SoundConfigTest, PlayUsesTheLoadedHandleInTheBackground)
{
    Load("S:0:a.ogg\nS:3:missing.ogg\n");
    ASSERT_GT(SoundHandles[0], 0);
    testkit::ClearCalls();
    PlaySoundId(0);
    PlaySoundId(0);
    PlaySoundId(0);
    PlaySoundId(3);  // failed load: silent, no call at all
    const auto plays = testkit::CallsNamed("PlaySoundHandle");
    ASSERT_EQ(plays.size(), 3u);
    for (const auto& call : plays) {
        EXPECT_EQ(call.args, (std::vector<long long>{SoundHandles[0], 1, 1}));
    }
}

TEST_F(SoundConfigTest, ResetForgetsTheTable)
{
    Load("S:2:a.ogg\n");
    ResetSoundState();
    for (int id = 0; id < SoundIdCount; ++id) {
        EXPECT_EQ(SoundHandles[id], 0);
        EXPECT_STREQ(SoundPaths[id], "");
    }
}

}  // namespace
