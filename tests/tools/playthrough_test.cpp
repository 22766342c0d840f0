// Whole games through the replay runner: a seed, a player that presses keys
// from what it sees on the screen state, and the trace that comes out. Each
// game is played twice, the second time from the button timeline the first
// one recorded, and the two traces must agree to the frame. Then the
// pictures a run is asked to save.

#include <gtest/gtest-spi.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "build_paths.h"
#include "game/battle/battle_scene.h"
#include "game/battle/combatant.h"
#include "game/battle/command_input.h"
#include "game/battle/phases.h"
#include "game/battle/waves.h"
#include "game/endings/ending.h"
#include "game/endings/time_over.h"
#include "game/select/select.h"
#include "support/file_size_limit.h"
#include "support/game_test.h"
#include "support/runner.h"
#include "support/scratch_dir.h"
#include "tools/replay.h"

namespace {

// What a hero does: command 0 attack, 1 skill (with its row), 2 guard.
struct Command {
    int command;
    int skillRow;
};

struct Plan {
    int startKey = KeyX;            // X normal, A easy
    std::vector<int> picks;         // classes, in party order
    int gameOverPressFrame = 51;    // the game-over frame to press X in; 0 never
    bool waitForAutoStart = false;  // no C on the select screen
    bool leaveTimeOver = true;
    bool pressDInBattle = false;
    bool idleInBattle = false;  // give no commands at all
    Command (*command)(const Combatant& hero, int wave) = nullptr;
};

Command AttackOnly(const Combatant&, int)
{
    return {0, 0};
}

// The fire soul against the four lords, the ultimate spell on the demon
// lord's wave, the behead on the god of destruction.
Command SpellsWhereTheyCount(const Combatant& hero, int wave)
{
    if (hero.classOrKind == ClassFlameMage && wave == 1 && hero.skills[1].usesLeft > 0) return {1, 1};
    if (hero.classOrKind == ClassIceMage && wave == 2 && hero.skills[1].usesLeft > 0) return {1, 1};
    if (hero.classOrKind == ClassSamurai && wave == 3 && hero.skills[0].usesLeft > 0) return {1, 0};
    return {0, 0};
}

// Presses keys from the state the next frame will start from, and records
// the timeline it produced.
class Player {
public:
    explicit Player(Plan plan) : plan(std::move(plan)) {}

    void operator()(long frame)
    {
        std::vector<int> keys;
        bool press = Decide(keys);
        // A press needs the key up in the frame before it.
        if (press) {
            for (int k : keys) {
                if (lastKeys.count(k) != 0) {
                    keys.clear();
                    break;
                }
            }
        }
        std::set<int> now(keys.begin(), keys.end());
        if (now != lastKeys) {
            testkit::ReleaseAllKeys();
            for (int k : now) testkit::SetKeyDown(k, true);
            timeline[frame] = std::vector<int>(now.begin(), now.end());
            lastKeys = now;
        }
        if (Scene == SceneBattle) sawBattle = true;
    }

    Timeline timeline;

private:
    bool Decide(std::vector<int>& keys)
    {
        switch (Scene) {
        case SceneTitle:
            if (sawBattle) return false;  // one game only
            keys = {plan.startKey};
            return true;
        case SceneSelect:
            return DecideSelect(keys);
        case SceneBattle:
            return DecideBattle(keys);
        case SceneTimeOver:
            if (plan.leaveTimeOver && SceneFrames > 100) {
                keys = {KeyX};
                return true;
            }
            return false;
        case SceneEnding:
            keys = {KeyX};  // held: the text rises faster
            return false;
        }
        return false;
    }

    bool DecideSelect(std::vector<int>& keys)
    {
        for (int cls : plan.picks) {
            if (SelectChosen[cls] != 0) continue;
            const int x = SelectIconX[cls], y = SelectIconY[cls];
            const bool inside =
                SelectCursorX >= x && SelectCursorX < x + 32 && SelectCursorY >= y && SelectCursorY < y + 32;
            if (inside) {
                keys = {KeyX};
                return true;
            }
            const int tx = x + 16, ty = y + 16;
            if (SelectCursorX < tx - 2) keys.push_back(KeyRight);
            if (SelectCursorX > tx + 2) keys.push_back(KeyLeft);
            if (SelectCursorY < ty - 2) keys.push_back(KeyDown);
            if (SelectCursorY > ty + 2) keys.push_back(KeyUp);
            return false;
        }
        if (plan.waitForAutoStart) return false;
        keys = {KeyC};
        return true;
    }

    bool DecideBattle(std::vector<int>& keys)
    {
        if (plan.pressDInBattle && Phases[PhaseCommandInput].enabled) {
            keys = {KeyD};
            return true;
        }
        if (Phases[PhaseGameOver].enabled) {
            // The counter goes up in the frame that follows.
            if (plan.gameOverPressFrame > 0 && Phases[PhaseGameOver].frameCounter + 1 >= plan.gameOverPressFrame) {
                keys = {KeyX};
                return true;
            }
            return false;
        }
        if (plan.idleInBattle) return false;
        if (Phases[PhaseTargetChoice].enabled) {
            keys = {KeyX};
            return true;
        }
        if (Phases[PhaseCommandInput].enabled) {
            const CommandSlot* slot = GetCurrentCommandSlot();
            if (slot == nullptr) return false;
            const Command want = plan.command(Party[slot->member], WaveNumber);
            if (slot->menuLevel == 0) {
                keys = {slot->commandCursor < want.command   ? KeyDown
                        : slot->commandCursor > want.command ? KeyUp
                                                             : KeyX};
            } else if (want.command != 1) {
                keys = {KeyZ};
            } else {
                keys = {slot->skillCursor < want.skillRow ? KeyDown : slot->skillCursor > want.skillRow ? KeyUp : KeyX};
            }
            return true;
        }
        if (Phases[PhaseExecution].enabled) keys = {KeyX};  // held: skip the rest of each action
        return false;
    }

    Plan plan;
    std::set<int> lastKeys;
    bool sawBattle = false;
};

struct Game {
    std::vector<std::string> trace;
    Timeline timeline;
};

Game Play(uint32_t seed, const Plan& plan, long frames)
{
    Player player(plan);
    ReplayOptions options;
    options.seedGiven = true;
    options.seed = seed;
    options.frames = frames;
    options.trace = true;
    options.beforeFrame = [&player](long frame) { player(frame); };
    Game game;
    RunReplay(options, [&game](const std::string& line) { game.trace.push_back(line); });
    game.timeline = player.timeline;
    return game;
}

std::vector<std::string> Replay(uint32_t seed, const Timeline& timeline, long frames)
{
    ReplayOptions options;
    options.seedGiven = true;
    options.seed = seed;
    options.frames = frames;
    options.trace = true;
    options.timeline = timeline;
    std::vector<std::string> trace;
    RunReplay(options, [&trace](const std::string& line) { trace.push_back(line); });
    return trace;
}

// The lines of the trace that are not random-draw counts or output hashes.
std::vector<std::string> Events(const std::vector<std::string>& trace)
{
    std::vector<std::string> out;
    for (const std::string& line : trace) {
        if (line.find(" draws ") == std::string::npos && line.find(" output ") == std::string::npos) {
            out.push_back(line);
        }
    }
    return out;
}

void Dump(const std::vector<std::string>& trace)
{
    for (const std::string& line : Events(trace)) std::printf("%s\n", line.c_str());
}

const char* KeyName(int code)
{
    for (const char* name : {"Left", "Right", "Up", "Down", "Z", "X", "C", "A", "D", "Esc"}) {
        if (KeyCodeOf(name) == code) return name;
    }
    return "?";
}

// With QUORVANE_TIMELINE_DIR set, each game's timeline is written there as a
// runner input file named after the test, with the trace the replay test
// expects of it beside it (the README's pictures use the timelines too).
// Each file is written whole or not at all; one that cannot be written fails
// the test, and its trace is not written without it.
void SaveTimeline(const std::filesystem::path& dir, const std::string& name, uint32_t seed, long frames,
                  const std::vector<std::string>& trace, const Timeline& timeline)
{
    std::string text =
        "# " + name + "\n# args: --seed " + std::to_string(seed) + " --frames " + std::to_string(frames) + "\n";
    for (const auto& [frame, keys] : timeline) {
        text += std::to_string(frame);
        for (int code : keys) text += std::string(" ") + KeyName(code);
        text += '\n';
    }
    std::string traceText;
    for (const std::string& line : trace) traceText += line + '\n';
    for (const auto& [file, bytes] : {std::pair{dir / (name + ".txt"), &text}, {dir / (name + ".trace"), &traceText}}) {
        const std::string why = WriteFileWhole(file, *bytes);
        if (!why.empty()) {
            ADD_FAILURE() << "cannot write " << file.string() << ": " << why;
            return;
        }
    }
}

// The game plays from its data as generated, never from the game folder,
// whose settings a player may have changed, and from its start-up state.
class InDataFolder {
public:
    InDataFolder() : previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(QUORVANE_DATA_DIR);
        ResetGameState();
    }
    ~InDataFolder() { std::filesystem::current_path(previous); }

private:
    std::filesystem::path previous;
};

class PlaythroughTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (HasFailure()) {
            std::printf("trace of the game, without the draw counts and output hashes:\n");
            Dump(lastTrace);
        }
    }

    // Plays, replays from the recorded timeline, and checks the two agree.
    Game PlayAndReplay(uint32_t seed, const Plan& plan, long frames)
    {
        Game game = Play(seed, plan, frames);
        lastTrace = game.trace;
        ResetGameState();
        const std::vector<std::string> replayed = Replay(seed, game.timeline, frames);
        EXPECT_EQ(replayed, game.trace) << "the recorded timeline does not replay the same game";
        if (const char* dir = std::getenv("QUORVANE_TIMELINE_DIR")) {
            SaveTimeline(dir, ::testing::UnitTest::GetInstance()->current_test_info()->name(), seed, frames, game.trace,
                         game.timeline);
        }
        return game;
    }

    InDataFolder inData;
    std::vector<std::string> lastTrace;
};

bool EndsWith(const std::string& line, const std::string& suffix)
{
    return line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Every expected line must appear in the trace, in this order. A line that
// starts with its frame must match whole; any other, at any frame.
void ExpectInOrder(const std::vector<std::string>& trace, const std::vector<std::string>& expected)
{
    size_t at = 0;
    for (const std::string& want : expected) {
        const bool anyFrame =
            !want.empty() && !std::isdigit(static_cast<unsigned char>(want[0])) && want.rfind("end ", 0) != 0;
        auto matches = [&](const std::string& line) { return anyFrame ? EndsWith(line, " " + want) : line == want; };
        while (at < trace.size() && !matches(trace[at])) ++at;
        ASSERT_LT(at, trace.size()) << "missing, or out of order: " << want;
        ++at;
    }
}

long CountLines(const std::vector<std::string>& trace, const std::string& suffix)
{
    long n = 0;
    for (const std::string& line : trace) {
        if (EndsWith(line, suffix)) ++n;
    }
    return n;
}

Plan WinningPlan(int startKey)
{
    Plan plan;
    plan.startKey = startKey;
    plan.picks = {ClassIceMage, ClassFlameMage, ClassSamurai, ClassFighter, ClassPaladin};
    plan.command = SpellsWhereTheyCount;
    return plan;
}

}  // namespace

TEST_F(PlaythroughTest, NormalGameReachesTheEnding)
{
    const Game game = PlayAndReplay(2, WinningPlan(KeyX), 1900);
    ExpectInOrder(game.trace, {
                                  "1 scene 1",
                                  Utf8(u8"2 msg 11 ようこそ、勇敢なる者よ！"),
                                  Utf8(u8"137 msg 1 四天王が出た！"),
                                  "137 music mus_d.mp3",
                                  "137 scene 2",
                                  "170 msg 11 Let's Rock!",
                                  Utf8(u8"513 msg 1 勝利した！"),
                                  Utf8(u8"534 msg 1 魔王が出た！"),
                                  Utf8(u8"1025 msg 1 勝利した！"),
                                  Utf8(u8"1046 msg 1 破壊神が出た！"),
                                  Utf8(u8"1106 msg 1 勝利した！"),
                                  "1106 music stop",
                                  Utf8(u8"1110 msg 11 あなたは破壊神を打ち倒した！"),
                                  Utf8(u8"1110 msg 11 滅びの魔法はうち消された！"),
                                  "1196 music musu_hap.mp3",
                                  "1196 scene 4",
                                  "end frame 1900 scene 4 framecount 1105",
                              });
    EXPECT_EQ(CountLines(game.trace, Utf8(u8"msg 14 選んだ")), 5);
    EXPECT_EQ(CountLines(game.trace, "sound 1"), 1);  // the blizzard's climax
    // With X held all along, the credits stand after 138 frames of the ending.
    EXPECT_LT(EndingScroll, -(12.0 * 7 + 260));
}

TEST_F(PlaythroughTest, EasyGameReachesItsEnding)
{
    const Game game = PlayAndReplay(3, WinningPlan(KeyA), 1700);
    ExpectInOrder(game.trace, {
                                  "1 scene 1",
                                  Utf8(u8"2 msg 11 ゆとりモードへようこそ！"),
                                  "137 scene 2",
                                  Utf8(u8"msg 1 勝利した！"),
                              });
    EXPECT_EQ(CountLines(game.trace, Utf8(u8"msg 1 勝利した！")), 3);
    EXPECT_EQ(Scene, SceneEnding);
    EXPECT_EQ(EasyMode, 1);
}

TEST_F(PlaythroughTest, WipedOutPartyGoesBackToTheTitle)
{
    Plan plan = WinningPlan(KeyX);
    plan.gameOverPressFrame = 100;  // X and the farewell line in the same frame
    const Game game = PlayAndReplay(1, plan, 1000);
    ExpectInOrder(game.trace, {
                                  "137 scene 2",
                                  Utf8(u8"780 msg 12 パーティは全滅した……"),
                                  "780 music stop",
                                  Utf8(u8"880 msg 1 またがんばってね"),
                                  "880 scene 0",
                                  "end frame 1000 scene 0 framecount 0",
                              });
    EXPECT_EQ(CountLines(game.trace, Utf8(u8"msg 1 勝利した！")), 1);
}

TEST_F(PlaythroughTest, TimeRunsOutInNormalMode)
{
    Plan plan;
    plan.waitForAutoStart = true;  // nobody chosen: one fighter after 10 seconds (frame 1 is the title's)
    plan.idleInBattle = true;
    plan.command = AttackOnly;
    const Game game = PlayAndReplay(4, plan, 5300);
    ExpectInOrder(game.trace, {
                                  "1 scene 1",
                                  Utf8(u8"501 msg 1 10秒経ったのでもう始まります"),
                                  Utf8(u8"501 msg 1 四天王が出た！"),
                                  "501 music mus_d.mp3",
                                  "501 scene 2",
                                  "534 msg 11 Let's Rock!",
                                  "5001 music stop",
                                  "5001 sound 8",
                                  "5001 scene 3",
                                  Utf8(u8"5004 msg 12 時間はきてしまった"),
                                  Utf8(u8"5025 msg 12 大破滅の魔法は発動し"),
                                  Utf8(u8"5051 msg 12 世界はマジ滅びた"),
                                  "5103 scene 0",
                                  "end frame 5300 scene 0 framecount 5000",
                              });
    EXPECT_EQ(Party[0].classOrKind, ClassFighter);
    EXPECT_EQ(Party[1].maxHp, 0);
}

// The trace names the id the game played, whichever ids have no sound: they
// all hand the kit handle 0, which cannot tell them apart.
TEST(SoundTraceTest, TimeOverSoundIsTracedAsItsOwnIdWhateverIdsAreSilent)
{
    const struct {
        const char* name;
        const char* config;  // asndcnf.txt; nullptr for none
    } cases[] = {
        {"as generated", ""},
        {"no sound configuration", nullptr},
        {"only the confirmation", "S:0:confirm.ogg\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir scratch;
        for (const auto& entry : std::filesystem::directory_iterator(QUORVANE_DATA_DIR)) {
            std::filesystem::copy(entry.path(), scratch.Path() / entry.path().filename(),
                                  std::filesystem::copy_options::recursive);
        }
        if (c.config == nullptr) {
            std::filesystem::remove(scratch.Path() / "asndcnf.txt");
        } else if (*c.config != '\0') {
            scratch.Write("asndcnf.txt", c.config);
        }
        ResetGameState();
        ReplayOptions options;
        options.seedGiven = true;
        options.seed = 4;
        options.timeline = {{1, {KeyX}}, {2, {}}};  // then nobody plays until the clock runs out
        options.frames = 5001;
        options.trace = true;
        std::vector<std::string> sounds;
        RunReplay(options, [&](const std::string& line) {
            if (line.find(" sound ") != std::string::npos) sounds.push_back(line);
        });
        EXPECT_EQ(sounds, std::vector<std::string>{"5001 sound 8"});
    }
}

TEST_F(PlaythroughTest, DLeavesTheBattle)
{
    Plan plan;
    plan.picks = {ClassPaladin, ClassMedic};
    plan.pressDInBattle = true;
    plan.command = AttackOnly;
    const Game game = PlayAndReplay(5, plan, 400);
    ExpectInOrder(game.trace, {
                                  Utf8(u8"24 msg 14 選んだ"),
                                  Utf8(u8"37 msg 14 選んだ"),
                                  "38 scene 2",
                                  "71 msg 11 Let's Rock!",
                                  "72 music stop",
                                  "72 scene 0",
                                  "end frame 400 scene 0 framecount 71",
                              });
}

namespace {

// Pictures asked of a short run, in a scratch folder.
class ShotTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(scratch.Path() / "a_folder"); }
    std::string In(const std::string& name) const { return (scratch.Path() / name).string(); }

    ScratchDir scratch;
    InDataFolder inData;  // entered after the scratch folder, left before it
};

bool IsPng(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic(4, '\0');
    return in.read(magic.data(), 4) && magic == "\x89PNG";
}

// The names in a folder and its folders, from it.
std::set<std::string> Listing(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.insert(entry.path().lexically_relative(folder));
    return names;
}

}  // namespace

// Each picture is saved, or the result names it with the reason and fails;
// the run plays all its frames either way.
TEST_F(ShotTest, PictureNotSavedFailsTheRunAndSaysWhy)
{
    struct Shot {
        long frame;
        const char* file;  // in the scratch folder
        const char* why;   // nullptr when it must be saved
    };
    struct Case {
        const char* name;
        std::vector<Shot> shots;
    };
    const std::vector<Case> cases = {
        {"saved", {{2, "a.png", nullptr}, {3, "b.png", nullptr}}},
        {"folder that does not exist", {{2, "gone/a.png", "No such file or directory"}}},
        {"a folder in the way", {{2, "a_folder", "Is a directory"}}},
        {"after the last frame", {{4, "late.png", "frame 4 was not drawn (the run ended at frame 3)"}}},
        {"before the first frame", {{0, "early.png", "frame 0 was not drawn (the run ended at frame 3)"}}},
        {"a bad one before a good one", {{1, "gone/a.png", "No such file or directory"}, {3, "c.png", nullptr}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGameState();
        ReplayOptions options;
        options.seedGiven = true;
        options.seed = 1;
        options.frames = 3;
        std::vector<std::string> expectedFailures;
        for (const Shot& shot : c.shots) {
            options.shots[shot.frame].push_back(In(shot.file));
            if (shot.why != nullptr) expectedFailures.push_back(In(shot.file) + ": " + shot.why);
        }

        const ReplayResult result = RunReplay(options, [](const std::string&) {});

        EXPECT_EQ(result.frames, 3);
        EXPECT_EQ(result.failedShots, expectedFailures);
        EXPECT_EQ(result.exitCode, expectedFailures.empty() ? 0 : 1);
        for (const Shot& shot : c.shots) {
            if (shot.why == nullptr) {
                EXPECT_TRUE(IsPng(In(shot.file))) << shot.file;
            }
        }
    }
}

// The runner passes the failure on: a message that starts with its name and
// a non-zero exit, so that a script stops instead of keeping old pictures.
// A picture that fails leaves the folder as it was, and a link a link.
TEST_F(ShotTest, RunnerExitsNonZeroWhenAPictureIsNotSaved)
{
    struct Case {
        const char* file;
        const char* earlier;  // what the file held before the run; nullptr when there was none
        rlim_t fileSizeLimit;
        int status;
        const char* message;  // on stderr, after the path
        // Links made before the run, the first one `file`: each name and
        // what it holds. `earlier` is in the file the last one leads to.
        std::vector<std::pair<std::string, std::string>> links = {};
        const char* target = nullptr;  // that file
    };
    // As long as a name can be: the file written beside it has a name of
    // its own.
    const std::string longest = std::string(251, 'n') + ".png";
    const Case cases[] = {
        {"a.png", nullptr, RLIM_INFINITY, 0, nullptr},
        {"it's.png", nullptr, RLIM_INFINITY, 0, nullptr},  // no shell between the test and the runner
        {longest.c_str(), nullptr, RLIM_INFINITY, 0, nullptr},
        {"gone/a.png", nullptr, RLIM_INFINITY, 1, ": No such file or directory"},
        // The disk fills partway through the picture (the character select
        // takes some 7 KB).
        {"keep.png", "the earlier picture", 4096, 1, ": File too large"},
        // The same through a link to a link in another folder.
        {"link.png",
         "the earlier picture",
         4096,
         1,
         ": File too large",
         {{"link.png", "a_folder/hop.png"}, {"a_folder/hop.png", "kept.png"}},
         "a_folder/kept.png"},
    };
    // X on the title: the character select, a busier picture than the title's.
    const std::string timeline = scratch.Write("select.txt", "1 X\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string held = c.target != nullptr ? c.target : c.file;
        if (c.earlier != nullptr) scratch.Write(held, c.earlier);
        for (const auto& [name, to] : c.links) std::filesystem::create_symlink(to, In(name));
        const std::set<std::string> before = Listing(scratch.Path());
        RunnerSetup setup;
        setup.fileSizeLimit = c.fileSizeLimit;
        const RunnerRun run = RunRunner(
            scratch, {"--seed", "1", "--frames", "30", "--input", timeline, "--shot", "30:" + In(c.file)}, setup);
        ASSERT_GE(run.status, 0) << "the runner did not exit";
        EXPECT_EQ(run.status, c.status);
        if (c.message == nullptr) {
            EXPECT_EQ(run.err, "");
            EXPECT_TRUE(IsPng(In(c.file)));
        } else {
            EXPECT_EQ(run.err, "quorvane-headless: cannot save " + In(c.file) + c.message + "\n");
            if (c.earlier != nullptr) {
                const std::string now = ReadFile(In(held));
                EXPECT_TRUE(now == c.earlier) << "the earlier file now holds " << now.size() << " other bytes";
            } else {
                EXPECT_FALSE(std::filesystem::exists(In(c.file)));
            }
            for (const auto& [name, to] : c.links) {
                EXPECT_TRUE(std::filesystem::is_symlink(In(name)) && std::filesystem::read_symlink(In(name)) == to)
                    << name << " is no longer the link it was";
            }
            std::set<std::string> expected = before;
            expected.insert({"out.txt", "err.txt"});  // the runner's own output
            EXPECT_EQ(Listing(scratch.Path()), expected) << "a file left beside the picture";
        }
    }
}

// The export of a game's timeline and trace: each file is written whole or
// not at all, and one that cannot be written fails the test that exported
// it. The trace is not written without its timeline.
TEST(TimelineExportTest, FileThatCannotBeWrittenFailsTheTestAndLeavesWhatWasThere)
{
    ScratchDir scratch;
    const Timeline timeline = {{1, {KeyX}}, {5, {}}};
    const std::string timelineText = "# Game\n# args: --seed 7 --frames 9\n1 X\n5\n";
    // Some 50 KB: more than the disk below holds.
    const std::vector<std::string> trace(2000, "1 output 0123456789abcdef");
    struct Case {
        const char* folder;                                        // in the scratch folder, as made before the export
        std::vector<std::pair<std::string, std::string>> earlier;  // files there before, and what they held
        bool traceFolder;                                          // a folder in place of Game.trace
        rlim_t fileSizeLimit;
        const char* failed;                                      // the file that fails and why
        std::vector<std::pair<std::string, std::string>> after;  // every file there after
    };
    const Case cases[] = {
        {"gone", {}, false, RLIM_INFINITY, "Game.txt: No such file or directory", {}},
        {"full",
         {{"Game.txt", "the earlier timeline"}, {"Game.trace", "the earlier trace"}},
         false,
         4096,
         "Game.trace: File too large",
         {{"Game.trace", "the earlier trace"}, {"Game.txt", timelineText}}},
        {"blocked", {}, true, RLIM_INFINITY, "Game.trace: Is a directory", {{"Game.txt", timelineText}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::filesystem::path folder = scratch.Path() / c.folder;
        if (c.folder != std::string("gone")) std::filesystem::create_directory(folder);
        for (const auto& [name, bytes] : c.earlier) scratch.Write(std::string(c.folder) + "/" + name, bytes);
        if (c.traceFolder) std::filesystem::create_directory(folder / "Game.trace");
        const std::string failure = "cannot write " + (folder / c.failed).string();
        {
            FileSizeLimit limit(c.fileSizeLimit);
            EXPECT_NONFATAL_FAILURE(SaveTimeline(folder, "Game", 7, 9, trace, timeline), failure);
        }
        if (!std::filesystem::exists(folder)) {
            EXPECT_TRUE(c.after.empty());
            continue;
        }
        std::vector<std::pair<std::string, std::string>> after;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.is_regular_file()) after.emplace_back(entry.path().filename(), ReadFile(entry.path()));
        }
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, c.after);
    }
}
