// Command input: the hero whose turn it is, the two menus, Z stepping back,
// the hand-over to target choice and execution, and the command window.
#include "game/battle/command_input.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "frame/buttons.h"
#include "frame/main_loop.h"
#include "frame/message_log.h"
#include "frame/sfmt.h"
#include "game/battle/action_order.h"
#include "game/battle/combatant.h"
#include "game/battle/phases.h"
#include "game/battle/tables.h"
#include "game/game_state.h"
#include "game/sounds.h"
#include "platform/kit.h"
#include "platform/test_backend.h"
#include "support/game_test.h"

namespace {

// Each test starts with fake sound handles, command slots reset to their members, and the command
// input phase enabled.
class CommandInputTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        UseFakeSoundHandles();
        ResetCommandSlots();
        EnablePhase(PhaseCommandInput);
    }

    // Records every line added to the message log during the test.
    PushedLines pushed;

    // The texts added to the log (UTF-8).
    std::vector<std::string> Pushed() const { return pushed.texts(); }

    // Puts a hero in party slot i. The tile equals the slot index, side 0 marks a hero, and all
    // four base stats are 40. An hp of 0 makes a fallen hero.
    static void SetHero(int i, int hp, int maxHp = 100)
    {
        Combatant& h = Party[i];
        std::snprintf(h.name, sizeof h.name, "hero%d", i);
        h.tile = i;
        h.side = 0;
        h.hp = hp;
        h.maxHp = maxHp;
        for (int s = 0; s < 4; ++s) h.baseStats[s] = 40;
    }
    // Writes a used slot directly, bypassing GiveSkill, so the test picks the exact uses count: 0
    // for exhausted, -1 for unlimited.
    static void GiveRawSkill(int i, int slot, int skillId, int uses)
    {
        Party[i].skills[slot] = SkillSlot{1, skillId, uses};
    }

    // One frame of the phase with exactly these buttons newly pressed.
    static void Frame(std::initializer_list<ButtonId> pressed = {})
    {
        // Buttons not in the list count as not newly pressed this frame, so every frame starts
        // from a known input state.
        PressOnly(pressed);
        RunCommandPhase();
    }

    static int ConfirmSounds() { return TimesPlayed(SoundConfirm); }
    // Compares after passing the text through U, because the stored log texts are UTF-8.
    bool WasPushed(const char* text) const
    {
        for (const std::string& t : pushed.texts()) {
            if (t == U(text)) return true;
        }
        return false;
    }
};

// Byte comparison of whole slots, padding included. This works because the test's slots are
// value-initialised or brace-initialised.
bool SameSlot(const CommandSlot& a, const CommandSlot& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(CommandInputTest, ResetSetsMembersAndClearKeepsCursorsAndTargets)
{
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(CommandSlots[i].member, i);
        EXPECT_EQ(CommandSlots[i].confirmed, 0);
        EXPECT_EQ(CommandSlots[i].commandCursor, 0);
        EXPECT_EQ(CommandSlots[i].skillCursor, 0);
        EXPECT_EQ(CommandSlots[i].menuLevel, 0);
        EXPECT_EQ(CommandSlots[i].target, 0);
    }
    // In brace order the fields are: confirmed flag, member, command cursor, skill cursor, menu
    // level, target. Clearing must zero only the first and the fifth.
    CommandSlots[3] = CommandSlot{1, 3, 1, 2, 1, 7};
    ClearCommandFlags();
    EXPECT_TRUE(SameSlot(CommandSlots[3], CommandSlot{0, 3, 1, 2, 0, 7}));

    // A full reset zeroes every field, member included, unlike ResetCommandSlots in SetUp.
    ResetCommandInputState();
    for (const CommandSlot& s : CommandSlots) EXPECT_TRUE(SameSlot(s, CommandSlot{}));
}

TEST_F(CommandInputTest, AwaitingHeroSkipsFallenAbsentAndConfirmed)
{
    SetHero(0, 0);  // fallen
    SetHero(1, 50);
    SetHero(2, 50);
    // 3 and 4 absent
    EXPECT_EQ(FindAwaitingCommand(), 1);
    EXPECT_EQ(GetCurrentCommandSlot(), &CommandSlots[1]);
    CommandSlots[1].confirmed = 1;
    EXPECT_EQ(FindAwaitingCommand(), 2);
    CommandSlots[2].confirmed = 1;
    EXPECT_EQ(FindAwaitingCommand(), -1);
    EXPECT_EQ(GetCurrentCommandSlot(), nullptr);
}

TEST_F(CommandInputTest, PreviousLivingMember)
{
    SetHero(0, 0);
    SetHero(1, 10);
    SetHero(2, 0);
    SetHero(3, 10);
    SetHero(4, 10);
    // Heroes 1, 3 and 4 live. The search walks down from n-1 to the first living hero and falls
    // back to 0. For example, n=4 finds 3, n=3 skips fallen 2 to find 1, and n=1 finds nobody
    // below and gives 0.
    const struct {
        int n, expected;
    } cases[] = {
        {-3, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 3}, {5, 4},
    };
    for (const auto& c : cases) EXPECT_EQ(FindPreviousLivingMember(c.n), c.expected) << "n=" << c.n;
}

TEST_F(CommandInputTest, CommandCursorStopsAtBothEndsAndUpWinsOverDown)
{
    SetHero(0, 10);
    // The command list has three rows, 0 to 2. Up at row 0 and Down at row 2 stay put.
    Frame({ButtonUp});
    EXPECT_EQ(CommandSlots[0].commandCursor, 0);
    Frame({ButtonDown});
    Frame({ButtonDown});
    EXPECT_EQ(CommandSlots[0].commandCursor, 2);
    Frame({ButtonDown});
    EXPECT_EQ(CommandSlots[0].commandCursor, 2);
    // Up and Down together from row 2 give row 1, so only Up is applied.
    Frame({ButtonUp, ButtonDown});
    EXPECT_EQ(CommandSlots[0].commandCursor, 1);
    // Moving the cursor must log nothing and play no confirm sound.
    EXPECT_TRUE(Pushed().empty());
    EXPECT_EQ(ConfirmSounds(), 0);
}

TEST_F(CommandInputTest, AttackWithZInSameFrameCountsAsX)
{
    SetHero(0, 10);
    CommandSlots[0].target = 6;
    // Z pressed together with X does not cancel; X confirms Attack.
    Frame({ButtonX, ButtonZ});
    // Attack is not confirmed yet. It unsets the target and hands over to the target choice phase,
    // which must then pick the target.
    EXPECT_EQ(CommandSlots[0].target, TargetIdUnset);
    EXPECT_EQ(CommandSlots[0].confirmed, 0);
    EXPECT_EQ(CommandSlots[0].menuLevel, 0);
    EXPECT_EQ(Phases[PhaseTargetChoice].enabled, 1);
    ASSERT_EQ(Pushed().size(), 1u);
    EXPECT_EQ(Pushed()[0], U("アタックを選択！"));
    EXPECT_EQ(pushed.lines()[0].first, 1);
    EXPECT_EQ(ConfirmSounds(), 1);
}

TEST_F(CommandInputTest, ArrowAndXActOnTheMovedRow)
{
    SetHero(0, 10);
    SetHero(1, 10);
    // Down and X in one frame: the cursor moves first, so X opens the skill list rather than
    // choosing Attack.
    Frame({ButtonDown, ButtonX});  // attack -> skill
    EXPECT_EQ(CommandSlots[0].commandCursor, 1);
    EXPECT_EQ(CommandSlots[0].menuLevel, 1);
    EXPECT_TRUE(Pushed().empty());
    EXPECT_EQ(Phases[PhaseTargetChoice].enabled, 0);
    EXPECT_EQ(ConfirmSounds(), 1);

    // Hero 0 is marked confirmed, so this frame acts on hero 1, whose cursor already sits on the
    // skill row.
    CommandSlots[1].commandCursor = 1;
    CommandSlots[1].target = 9;
    CommandSlots[0].confirmed = 1;
    Frame({ButtonDown, ButtonX});  // skill -> guard, confirmed at once
    EXPECT_EQ(CommandSlots[1].commandCursor, 2);
    EXPECT_EQ(CommandSlots[1].confirmed, 1);
    // Guard needs no target choice. It confirms at once and takes the hero's own member index as
    // its target.
    EXPECT_EQ(CommandSlots[1].target, 1);
    ASSERT_FALSE(Pushed().empty());
    EXPECT_EQ(Pushed().back(), U("ガードを選択！"));
    EXPECT_EQ(ConfirmSounds(), 2);
}

TEST_F(CommandInputTest, ZOnFirstLivingHeroOnlySaysCanceled)
{
    SetHero(0, 0);
    SetHero(1, 10);
    SetHero(2, 10);
    // Hero 0 is fallen, so hero 1 is the first living hero and has no one to step back to.
    CommandSlots[1] = CommandSlot{0, 1, 2, 1, 0, 3};
    CommandSlot before[5];
    std::memcpy(before, CommandSlots, sizeof before);
    Frame({ButtonZ});
    ASSERT_EQ(Pushed().size(), 1u);
    EXPECT_EQ(Pushed()[0], U("Canceled"));
    // Every slot must stay byte-identical; cancelling here only logs a line.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(SameSlot(CommandSlots[i], before[i])) << i;
    EXPECT_EQ(ConfirmSounds(), 0);
}

TEST_F(CommandInputTest, ZStepsBackOverFallenHeroToPreviousLivingOne)
{
    SetHero(0, 10);
    SetHero(1, 0);
    SetHero(2, 10);
    // Hero 0 had chosen a skill aimed at enemy 7.
    CommandSlots[0] = CommandSlot{1, 0, 1, 2, 1, 7};
    Frame({ButtonZ});
    // Stepping back skips fallen hero 1. It clears hero 0's confirmed flag and menu level but
    // keeps both cursors and the target, so hero 0 awaits input again.
    EXPECT_TRUE(SameSlot(CommandSlots[0], CommandSlot{0, 0, 1, 2, 0, 7}));
    EXPECT_EQ(FindAwaitingCommand(), 0);
    ASSERT_FALSE(Pushed().empty());
    EXPECT_EQ(Pushed().back(), U("Canceled"));
}

TEST_F(CommandInputTest, SkillCursorWrapsBothWays)
{
    SetHero(0, 10);
    GiveRawSkill(0, 0, SkillHeal, 10);
    GiveRawSkill(0, 1, SkillWideHeal, 3);
    GiveRawSkill(0, 2, SkillAfterHeal, 3);
    CommandSlots[0].commandCursor = 1;
    CommandSlots[0].menuLevel = 1;
    // With three listed skills, Up from 0 wraps to 2 and Down from 2 wraps to 0.
    Frame({ButtonUp});
    EXPECT_EQ(CommandSlots[0].skillCursor, 2);
    Frame({ButtonDown});
    EXPECT_EQ(CommandSlots[0].skillCursor, 0);
    Frame({ButtonDown});
    EXPECT_EQ(CommandSlots[0].skillCursor, 1);

    // Z in the skill list goes back one level. It logs nothing and leaves both cursors where they
    // were.
    Frame({ButtonZ});  // back to the command list, silently
    EXPECT_EQ(CommandSlots[0].menuLevel, 0);
    EXPECT_EQ(CommandSlots[0].commandCursor, 1);
    EXPECT_EQ(CommandSlots[0].skillCursor, 1);
    EXPECT_TRUE(Pushed().empty());
    EXPECT_EQ(ConfirmSounds(), 0);
}

TEST_F(CommandInputTest, SkillChoiceByUsesLeft)
{
    SetHero(0, 10);
    GiveRawSkill(0, 0, SkillBehead, 0);
    GiveRawSkill(0, 1, SkillDoubleAttack, -1);
    CommandSlots[0].commandCursor = 1;
    CommandSlots[0].menuLevel = 1;
    CommandSlots[0].target = 6;

    // Slot 0 has 0 uses left, so it is refused with a log line. The target stays 6 and the list
    // stays open.
    Frame({ButtonX});  // no uses left: refused, the list stays open
    EXPECT_EQ(Pushed(), std::vector<std::string>{U("それは回数が切れている")});
    EXPECT_EQ(ConfirmSounds(), 0);
    EXPECT_EQ(Phases[PhaseTargetChoice].enabled, 0);
    EXPECT_EQ(CommandSlots[0].menuLevel, 1);
    EXPECT_EQ(CommandSlots[0].target, 6);

    // Down moves to slot 1, whose -1 uses count as unlimited, so X accepts it and opens target
    // choice. The Z in the same frame is ignored. The single pushed line is still the earlier
    // refusal, so accepting a skill adds none.
    Frame({ButtonDown, ButtonX, ButtonZ});  // unlimited; Z with X does not back out
    EXPECT_EQ(CommandSlots[0].skillCursor, 1);
    EXPECT_EQ(CommandSlots[0].menuLevel, 1);
    EXPECT_EQ(Pushed().size(), 1u);
    EXPECT_EQ(ConfirmSounds(), 1);
    EXPECT_EQ(Phases[PhaseTargetChoice].enabled, 1);
    EXPECT_EQ(CommandSlots[0].target, TargetIdUnset);
    EXPECT_EQ(CommandSlots[0].confirmed, 0);
}

TEST_F(CommandInputTest, HeroWithoutSkillsKeepsCursorAtZeroAndIsRefused)
{
    SetHero(0, 10);
    CommandSlots[0].commandCursor = 1;
    CommandSlots[0].menuLevel = 1;
    // With no listed skills, the cursor cannot move either way and stays at 0.
    Frame({ButtonUp});
    EXPECT_EQ(CommandSlots[0].skillCursor, 0);
    Frame({ButtonDown, ButtonX});
    EXPECT_EQ(CommandSlots[0].skillCursor, 0);
    // The empty slot 0 is refused with the same line as an exhausted skill.
    EXPECT_EQ(Pushed(), std::vector<std::string>{U("それは回数が切れている")});
    EXPECT_EQ(Phases[PhaseTargetChoice].enabled, 0);
}

TEST_F(CommandInputTest, GuardOnlyTurnBuildsOrderInFrameAfterLastGuard)
{
    SetHero(0, 10);
    SetHero(1, 0);  // fallen: never asked
    SetHero(2, 10);
    // One living enemy is needed so that building the action order rolls for an enemy as well.
    Enemies[0].maxHp = Enemies[0].hp = 50;
    Enemies[0].side = 1;
    CommandSlots[0].commandCursor = 2;
    CommandSlots[2].commandCursor = 2;

    // Each X confirms Guard for the awaiting hero: first hero 0, then hero 2, since fallen hero 1
    // is never asked.
    Frame({ButtonX});
    Frame({ButtonX});
    EXPECT_EQ(CommandSlots[0].confirmed, 1);
    EXPECT_EQ(CommandSlots[1].confirmed, 0);
    EXPECT_EQ(CommandSlots[2].confirmed, 1);
    // No random draws yet: the order is not built in the frame that confirms the last guard.
    EXPECT_EQ(SfmtDrawCount, 0u);
    EXPECT_FALSE(WasPushed("全員のコマンドを選んだ"));

    // The next frame, with no buttons, finds nobody awaiting, logs the line, builds the order and
    // switches to the execution phase.
    Frame();
    ASSERT_FALSE(Pushed().empty());
    EXPECT_EQ(Pushed().back(), U("全員のコマンドを選んだ"));
    EXPECT_EQ(Phases[PhaseTargetChoice].enabled, 0);
    EXPECT_EQ(Phases[PhaseCommandInput].enabled, 0);
    EXPECT_EQ(Phases[PhaseExecution].enabled, 1);
    // Two living guards and one enemy rolled initiative.
    EXPECT_EQ(SfmtDrawCount, 3u);
    int guards = 0;
    for (const ActionSlot& a : ActionSlots) {
        if (a.used && a.side == 0 && a.kind == ActionGuard) {
            ++guards;
            // Each guard action targets its own index, following the guard target set at
            // confirmation.
            EXPECT_EQ(a.target, a.index);
        }
    }
    EXPECT_EQ(guards, 2);
}

// --- the command window ------------------------------------------------------

class CommandWindowTest : public CommandInputTest {
protected:
    // Collects the text draw calls whose first two arguments match the given point.
    static std::vector<testkit::Call> TextsAt(int x, int y)
    {
        std::vector<testkit::Call> out;
        for (const testkit::Call& c : testkit::CallsNamed("DrawTextAt")) {
            if (c.args.size() >= 2 && c.args[0] == x && c.args[1] == y) out.push_back(c);
        }
        return out;
    }
    // Looks for a text draw whose recorded text matches exactly; the expected text is UTF-8.
    static bool DrewText(const std::string& utf8)
    {
        for (const testkit::Call& c : testkit::CallsNamed("DrawTextAt")) {
            if (c.text == utf8) return true;
        }
        return false;
    }
};

TEST_F(CommandWindowTest, NothingWhenNoHeroAwaits)
{
    SetHero(0, 10);
    CommandSlots[0].confirmed = 1;
    testkit::ClearCalls();
    DrawCommandWindow();
    // With no hero awaiting, the window issues no draw calls at all.
    EXPECT_TRUE(testkit::Calls().empty());
}

TEST_F(CommandWindowTest, PanelTileNameAndCommandList)
{
    SetHero(0, 0);
    SetHero(1, 10);
    Party[1].tile = 3;
    Party[1].status[StatusStun] = 1;
    // The tile graphic handle is looked up through the hero's tile index, so a distinct value at
    // index 3 shows which entry was used.
    PartyTiles[3] = 555;
    CommandSlots[1].commandCursor = 2;
    const unsigned int blue = MakeColor(64, 64, 255);
    testkit::ClearCalls();
    DrawCommandWindow();

    const std::vector<testkit::Call>& calls = testkit::Calls();
    ASSERT_GE(calls.size(), 5u);
    size_t k = 0;
    while (k < calls.size() && calls[k].op != "SetBlendMode") ++k;
    ASSERT_LT(k + 3, calls.size());
    EXPECT_EQ(calls[k].args, (std::vector<long long>{1, 128}));
    size_t box = k + 1;
    while (box < calls.size() && calls[box].op != "DrawRectBox") ++box;
    ASSERT_LT(box, calls.size());
    // The box is filled in the blue made from (64, 64, 255). Blending goes back to (0, 0) right
    // after the box, and the tile graphic is drawn at (96, 40) with handle 555.
    EXPECT_EQ(calls[box].args, (std::vector<long long>{94, 38, 288, 120, blue, 1}));
    EXPECT_EQ(calls[box + 1].op, "SetBlendMode");
    EXPECT_EQ(calls[box + 1].args, (std::vector<long long>{0, 0}));
    EXPECT_EQ(calls[box + 2].op, "DrawGraphAt");
    EXPECT_EQ(calls[box + 2].args, (std::vector<long long>{96, 40, 555, 1}));

    EXPECT_TRUE(DrewText("hero1"));
    EXPECT_TRUE(DrewText(testkit::SjisToUtf8("   アタック")));
    // The cursor row, Guard here, is drawn with a marker prefix; the other rows are drawn with
    // blank padding.
    EXPECT_TRUE(DrewText(testkit::SjisToUtf8("＞ 防御")));
    // In the command list, the status line of the awaiting hero is drawn at (32, 210).
    const std::vector<testkit::Call> status = TextsAt(32, 210);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].text, testkit::SjisToUtf8("状態：[スタン]"));
}

TEST_F(CommandWindowTest, SkillRowsWithUsesColumnAndDescription)
{
    SetHero(0, 10);
    GiveRawSkill(0, 0, SkillHeal, 10);
    GiveRawSkill(0, 1, SkillDoubleAttack, -1);
    GiveRawSkill(0, 2, SkillBehead, 0);
    // Slot 3 is free, so the listing stops there and the skill in slot 4 never appears.
    GiveRawSkill(0, 4, SkillRage, 5);  // after a free slot: not listed
    CommandSlots[0].commandCursor = 1;
    CommandSlots[0].menuLevel = 1;
    CommandSlots[0].skillCursor = 1;
    testkit::ClearCalls();
    DrawCommandWindow();

    // Each row is the padded skill name followed by a uses column. The column shows the count,
    // padded to two characters, or "--" for -1.
    EXPECT_TRUE(DrewText(testkit::SjisToUtf8("               治療 10")));
    EXPECT_TRUE(DrewText(testkit::SjisToUtf8("＞   ダブルアタック --")));
    EXPECT_TRUE(DrewText(testkit::SjisToUtf8("               首打  0")));
    // No text may be drawn at this row point.
    EXPECT_EQ(TextsAt(160, 52 + 36).size(), 0u);
    for (const testkit::Call& c : testkit::CallsNamed("DrawTextAt")) {
        EXPECT_EQ(c.text.find(testkit::SjisToUtf8("レイジ")), std::string::npos);
    }
    // In the skill list, the point (32, 210) shows the description of the skill under the cursor
    // instead of the status line.
    const std::vector<testkit::Call> desc = TextsAt(32, 210);
    ASSERT_EQ(desc.size(), 1u);
    EXPECT_EQ(desc[0].text, testkit::SjisToUtf8("二回攻撃を準備する"));
}

TEST_F(CommandWindowTest, EmptySkillListShowsNoDescription)
{
    SetHero(0, 10);
    CommandSlots[0].commandCursor = 1;
    CommandSlots[0].menuLevel = 1;
    testkit::ClearCalls();
    DrawCommandWindow();
    EXPECT_TRUE(DrewText("hero0"));
    // With no skills, there is no description and no row at the first skill row point; the hero's
    // name is still drawn.
    EXPECT_TRUE(TextsAt(32, 210).empty());
    EXPECT_TRUE(TextsAt(160, 52).empty());
}

}  // namespace
