// Target choice: the cursor rules of every target kind, the phase handler's
// buttons, and the yellow frames and texts of the target panel.
#include "game/battle/target_choice.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "frame/buttons.h"
#include "frame/sfmt.h"
#include "game/battle/combatant.h"
#include "game/battle/command_input.h"
#include "game/battle/phases.h"
#include "game/battle/tables.h"
#include "game/game_state.h"
#include "game/sounds.h"
#include "platform/kit.h"
#include "platform/test_backend.h"
#include "support/game_test.h"

namespace {

// Each test starts from GameTest's state, then swaps in fake sound handles so confirm sounds can
// be counted with TimesPlayed, and clears the command slots.
class TargetChoiceTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        UseFakeSoundHandles();
        ResetCommandSlots();
    }

    // Party: 'L' living, 'F' fallen (present, HP 0), '.' absent.
    static void SetParty(const char* pattern)
    {
        // Rebuilds every member from Combatant{}: absent is maxHp 0, fallen is maxHp 120 with hp
        // 0, and living has hp 90. Member i stands at (200 + 20i, 40 + 30i), so member 2 is at
        // (240, 100), the position the panel tests expect.
        for (int i = 0; i < PartySize; ++i) {
            Combatant& m = Party[i];
            m = Combatant{};
            std::snprintf(m.name, sizeof m.name, "hero%d", i);
            m.side = 0;
            m.maxHp = pattern[i] == '.' ? 0 : 120;
            m.hp = pattern[i] == 'L' ? 90 : 0;
            m.x = 200 + 20 * i;
            m.y = 40 + 30 * i;
        }
    }
    // Enemies, the same letters.
    static void SetEnemies(const char* pattern)
    {
        // Enemy k stands at (10 + 40k, 20 + 10k), so enemy 2 is at (90, 40); living enemies have
        // 150 of 200 HP and the profile "likes k" that the panel prints.
        for (int k = 0; k < EnemySlotCount; ++k) {
            Combatant& e = Enemies[k];
            e = Combatant{};
            std::snprintf(e.name, sizeof e.name, "foe%d", k);
            std::snprintf(e.profile, sizeof e.profile, "likes %d", k);
            e.side = 1;
            e.maxHp = pattern[k] == '.' ? 0 : 200;
            e.hp = pattern[k] == 'L' ? 150 : 0;
            e.x = 10 + 40 * k;
            e.y = 20 + 10 * k;
        }
    }

    static void Frame(std::initializer_list<ButtonId> pressed = {})
    {
        // Only the listed buttons count as pressed this frame; then the target phase handler runs
        // once.
        PressOnly(pressed);
        RunTargetPhase();
    }

    static int ConfirmSounds() { return TimesPlayed(SoundConfirm); }
};

// One MoveTargetCursor call: the slot's acting member, its target before the call (start), and a
// step of -1 for Up, +1 for Down or 0 for no move.
struct CursorCase {
    const char* what;
    const char* party;
    const char* enemies;
    int kind;
    int member;
    int start;
    int step;
    int expected;
};

// Enemy slot k has target id 5 + k and party member i has id i. An unset enemy target starts its
// search at id 10 and wraps: with FLLL.., id 10 is absent and 5 is dead, so the result is 6. Up
// from 7 in FFLL.. passes 6 and 5 dead, wraps past absent 10 and 9, and lands on living 8. With
// nothing living, the target is left as it was.
const CursorCase CursorCases[] = {
    // one enemy
    {"wave 1 fresh attack wraps past absent id 10", "LLLLL", "LLLL..", TargetOneEnemy, 0, TargetIdUnset, 0, 5},
    {"fresh with enemy 5 alive takes id 10", "LLLLL", "LLLLLL", TargetOneEnemy, 0, TargetIdUnset, 0, 10},
    {"fresh with enemy 0 dead takes next living", "LLLLL", "FLLL..", TargetOneEnemy, 0, TargetIdUnset, 0, 6},
    {"Up from id 5 wraps to id 8", "LLLLL", "LLLL..", TargetOneEnemy, 0, 5, -1, 8},
    {"Down from id 8 wraps to id 5", "LLLLL", "LLLL..", TargetOneEnemy, 0, 8, 1, 5},
    {"Up from 7 passes dead 6, 5 and absent 10, 9", "LLLLL", "FFLL..", TargetOneEnemy, 0, 7, -1, 8},
    {"Down skips a dead enemy", "LLLLL", "LLFL..", TargetOneEnemy, 0, 6, 1, 8},
    {"single living enemy: Up stays", "LLLLL", "FFLF..", TargetOneEnemy, 0, 7, -1, 7},
    {"single living enemy: Down stays", "LLLLL", "FFLF..", TargetOneEnemy, 0, 7, 1, 7},
    {"still-valid target stays on step 0", "LLLLL", "LLLL..", TargetOneEnemy, 0, 7, 0, 7},
    {"target that died moves upward on step 0", "LLLLL", "LFLL..", TargetOneEnemy, 0, 6, 0, 7},
    {"no living enemy leaves target", "LLLLL", "FFFF..", TargetOneEnemy, 0, 7, 1, 7},
    // one ally
    {"fresh ally in party of five is member 4", "LLLLL", "L.....", TargetOneAlly, 0, TargetIdUnset, 0, 4},
    {"fresh ally in party of three is member 0", "LLL..", "L.....", TargetOneAlly, 2, TargetIdUnset, 0, 0},
    {"Up from member 0 wraps to last present", "LLL..", "L.....", TargetOneAlly, 0, 0, -1, 2},
    {"Down from last present wraps to 0", "LLL..", "L.....", TargetOneAlly, 0, 2, 1, 0},
    {"cursor stops on a fallen member", "LFL..", "L.....", TargetOneAlly, 0, 0, 1, 1},
    {"empty party leaves ally target", ".....", "L.....", TargetOneAlly, 0, 3, 1, 3},
    // self, all allies, all enemies
    {"self ignores the step", "LLL..", "L.....", TargetSelf, 2, 0, 1, 2},
    {"self from unset", "LLL..", "L.....", TargetSelf, 1, TargetIdUnset, 0, 1},
    {"empty party leaves self target", ".....", "L.....", TargetSelf, 1, TargetIdUnset, 0, TargetIdUnset},
    {"all allies", "LLL..", "L.....", TargetAllAllies, 0, 7, 1, TargetIdParty},
    {"all enemies", "LLL..", "L.....", TargetAllEnemies, 0, 2, -1, TargetIdEnemies},
};

TEST_F(TargetChoiceTest, CursorRulesByKind)
{
    // Party and enemies are rebuilt for each case; the slot holds the acting member in its second
    // field and the start target in its last.
    for (const CursorCase& c : CursorCases) {
        SetParty(c.party);
        SetEnemies(c.enemies);
        CommandSlot slot{0, c.member, 0, 0, 0, c.start};
        MoveTargetCursor(slot, c.kind, c.step);
        EXPECT_EQ(slot.target, c.expected) << c.what;
        // Moving the cursor never confirms.
        EXPECT_EQ(slot.confirmed, 0) << c.what;
    }
}

TEST_F(TargetChoiceTest, EnemiesAreDefeatedWhenNoneStandsAbsentOnesIncluded)
{
    SetEnemies("......");
    EXPECT_TRUE(AreEnemiesDefeated());
    SetEnemies("FFFF..");
    EXPECT_TRUE(AreEnemiesDefeated());
    SetEnemies(".....L");
    EXPECT_FALSE(AreEnemiesDefeated());
}

TEST_F(TargetChoiceTest, PhaseOffWithoutCurrentSlot)
{
    // With the only member fallen there is no current slot, so the handler turns the phase off and
    // the X press neither confirms nor plays a sound.
    SetParty("F....");
    SetEnemies("LLLL..");
    EnablePhase(PhaseTargetChoice);
    Frame({ButtonX});
    EXPECT_EQ(Phases[PhaseTargetChoice].enabled, 0);
    EXPECT_EQ(ConfirmSounds(), 0);
    EXPECT_EQ(CommandSlots[0].confirmed, 0);
}

TEST_F(TargetChoiceTest, FreshAttackChoiceMovesAndConfirms)
{
    SetParty("LL...");
    SetEnemies("LLLL..");
    EnablePhase(PhaseTargetChoice);
    CommandSlots[0].target = TargetIdUnset;

    // A frame with no buttons still fills the unset target with the default, id 5 here, and leaves
    // the phase on.
    Frame();  // default target, nothing else
    EXPECT_EQ(CommandSlots[0].target, 5);
    EXPECT_EQ(Phases[PhaseTargetChoice].enabled, 1);

    Frame({ButtonUp, ButtonDown});  // Up wins: wraps to id 8
    EXPECT_EQ(CommandSlots[0].target, 8);

    // After the confirm, slot 1 (living member 1) becomes current.
    Frame({ButtonDown, ButtonX});  // moves first, then confirms the new target
    EXPECT_EQ(CommandSlots[0].target, 5);
    EXPECT_EQ(CommandSlots[0].confirmed, 1);
    EXPECT_EQ(Phases[PhaseTargetChoice].enabled, 0);
    EXPECT_EQ(ConfirmSounds(), 1);
    EXPECT_EQ(GetCurrentCommandSlot(), &CommandSlots[1]);
}

TEST_F(TargetChoiceTest, CancelLeavesTargetAndMenu)
{
    SetParty("LL...");
    SetEnemies("LLLL..");
    EnablePhase(PhaseTargetChoice);
    // Slot 0 sits in the skill menu (menuLevel 1) aiming at id 6, with a skill in the member's
    // first skill slot.
    CommandSlots[0] = CommandSlot{0, 0, 1, 0, 1, 6};
    Party[0].skills[0] = SkillSlot{1, SkillIceWind, 8};

    // Z is handled before movement: the Down in the same frame does not move the target from 6,
    // and the menu level is kept.
    Frame({ButtonZ, ButtonDown});
    EXPECT_EQ(CommandSlots[0].target, 6);
    EXPECT_EQ(CommandSlots[0].confirmed, 0);
    EXPECT_EQ(CommandSlots[0].menuLevel, 1);
    EXPECT_EQ(Phases[PhaseTargetChoice].enabled, 0);
    EXPECT_EQ(ConfirmSounds(), 0);
}

TEST_F(TargetChoiceTest, XAndZTogetherConfirm)
{
    SetParty("L....");
    SetEnemies("LLLL..");
    EnablePhase(PhaseTargetChoice);
    CommandSlots[0].target = 7;
    // With both pressed, X confirms and Z is ignored.
    Frame({ButtonX, ButtonZ});
    EXPECT_EQ(CommandSlots[0].target, 7);
    EXPECT_EQ(CommandSlots[0].confirmed, 1);
    EXPECT_EQ(ConfirmSounds(), 1);
}

TEST_F(TargetChoiceTest, SkillUsesTheTargetKindOfTheSlotUnderTheSkillCursor)
{
    SetParty("LLLLF");
    SetEnemies("LLLL..");
    Party[1].skills[0] = SkillSlot{1, SkillHeal, 10};     // one ally
    Party[1].skills[1] = SkillSlot{1, SkillWideHeal, 3};  // all allies
    Party[1].skills[2] = SkillSlot{1, SkillExplode, 8};   // all enemies
    Party[1].skills[3] = SkillSlot{1, SkillParry, 10};    // self
    // Confirming slot 0 makes slot 1 current; commandCursor 1 puts it on skills, and skillCursor
    // picks the row whose target kind applies.
    CommandSlots[0].confirmed = 1;
    CommandSlots[1].commandCursor = 1;

    // Row 0 (one ally) takes the fresh default 4 even though member 4 is fallen; row 3 (self)
    // takes the acting member 1.
    const struct {
        int cursor, expected;
    } cases[] = {
        {0, 4},
        {1, TargetIdParty},
        {2, TargetIdEnemies},
        {3, 1},
    };
    for (const auto& c : cases) {
        // The phase is enabled again each round, and the target is cleared so each row starts from
        // unset.
        EnablePhase(PhaseTargetChoice);
        CommandSlots[1].skillCursor = c.cursor;
        CommandSlots[1].target = TargetIdUnset;
        Frame();
        EXPECT_EQ(CommandSlots[1].target, c.expected) << "skill row " << c.cursor;
    }
}

// --- frames and panel --------------------------------------------------------

class TargetPanelTest : public TargetChoiceTest {
protected:
    // Each box's arguments in call order: left, top, right, bottom, colour and a last flag, which
    // is 0 for these frames.
    static std::vector<std::vector<long long>> Boxes()
    {
        std::vector<std::vector<long long>> out;
        for (const testkit::Call& c : testkit::CallsNamed("DrawRectBox")) out.push_back(c.args);
        return out;
    }
    static std::vector<std::string> Texts()
    {
        std::vector<std::string> out;
        for (const testkit::Call& c : testkit::CallsNamed("DrawTextAt")) {
            out.push_back(std::to_string(c.args[0]) + "," + std::to_string(c.args[1]) + ":" + c.text);
        }
        return out;
    }
};

TEST_F(TargetPanelTest, FrameIsGrownOneUpLeftAndTwoDownRight)
{
    // Enemies get a 64-pixel frame and members a 32-pixel one. Coordinates are truncated, then the
    // box starts one pixel up-left and ends size + 2 down-right. Enemy (100.9, 20.2) gives 99, 19,
    // 100+64+2 = 166 and 20+64+2 = 86; the hero's y of -0.7 truncates to 0, giving top -1 and
    // bottom 34.
    const long long yellow = MakeColor(255, 255, 0);
    Combatant enemy{};
    enemy.side = 1;
    enemy.x = 100.9;
    enemy.y = 20.2;
    Combatant hero{};
    hero.side = 0;
    hero.x = 250.5;
    hero.y = -0.7;  // truncates toward zero
    testkit::ClearCalls();
    DrawTargetFrame(enemy);
    DrawTargetFrame(hero);
    const std::vector<std::vector<long long>> expected = {
        {99, 19, 166, 86, yellow, 0},
        {249, -1, 284, 34, yellow, 0},
    };
    EXPECT_EQ(Boxes(), expected);
}

TEST_F(TargetPanelTest, OneEnemyShowsFrameNameAndHpWithProfile)
{
    SetParty("L....");
    SetEnemies("LLLL..");
    // Target 7 is enemy slot 2, at (90, 40).
    CommandSlots[0].target = 7;
    testkit::ClearCalls();
    DrawTargetPanel();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0][0], 89);  // enemy 2 at x 90
    EXPECT_EQ(Boxes()[0][1], 39);
    // The name goes at y 200, then HP and profile at y 212, separated by two spaces.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"32,200:foe2", "32,212:HP:150/200  likes 2"}));
}

TEST_F(TargetPanelTest, OneMemberShowsFrameNameAndHp)
{
    SetParty("LLF..");
    SetEnemies("LLLL..");
    CommandSlots[0].target = 2;  // a fallen member, as a heal can aim
    testkit::ClearCalls();
    DrawTargetPanel();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0][0], 239);
    EXPECT_EQ(Boxes()[0][3], 100 + 32 + 2);
    // A member's second line shows HP only, with no profile, even at 0 HP.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"32,200:hero2", "32,212:HP:0/120"}));
}

TEST_F(TargetPanelTest, GroupTargetsFrameWithoutTexts)
{
    SetParty("LFL..");
    SetEnemies("LFL.L.");
    CommandSlots[0].target = TargetIdParty;
    testkit::ClearCalls();
    DrawTargetPanel();
    // The all-allies target frames every present member, fallen included, and skips the absent
    // ones.
    EXPECT_EQ(Boxes().size(), 3u);  // fallen member framed too
    EXPECT_TRUE(Texts().empty());

    CommandSlots[0].target = TargetIdEnemies;
    testkit::ClearCalls();
    DrawTargetPanel();
    std::vector<long long> xs;
    for (const auto& b : Boxes()) xs.push_back(b[0]);
    // The all-enemies target frames only living enemies; each box starts one pixel left of x = 10
    // + 40k.
    EXPECT_EQ(xs, (std::vector<long long>{9, 89, 169}));  // living enemies 0, 2, 4
    EXPECT_TRUE(Texts().empty());
}

TEST_F(TargetPanelTest, NothingForUnsetTargetOrWithoutCurrentSlot)
{
    SetParty("L....");
    SetEnemies("LLLL..");
    // An unset target draws nothing at all.
    CommandSlots[0].target = TargetIdUnset;
    testkit::ClearCalls();
    DrawTargetPanel();
    EXPECT_TRUE(testkit::Calls().empty());

    CommandSlots[0].target = 5;
    // With slot 0 confirmed and no other member present there is no current slot, so nothing is
    // drawn despite the valid target.
    CommandSlots[0].confirmed = 1;
    testkit::ClearCalls();
    DrawTargetPanel();
    EXPECT_TRUE(testkit::Calls().empty());
}

}  // namespace
