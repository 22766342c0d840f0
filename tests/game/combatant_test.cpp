/*
 * Tests for the combatant records used in battle: how class skills fill the skill slots, how slots
 * resolve to skill table rows, the effective-stat floor, and when a record counts as present or
 * standing. Party and enemy records are built from class and enemy templates and then checked
 * field by field. Long names and profiles are cut at double-byte character boundaries. The status
 * line is checked against a fixed byte budget, and resetting combatant state is checked to leave
 * every record all zero. Every test starts from records built in the test itself or reset through
 * ResetParty.
 */
#include "game/battle/combatant.h"

#include <cstring>
#include <string>
#include <vector>

#include "game/select/select.h"
#include "support/game_test.h"

namespace {

class CombatantTest : public GameTest {};

// One expected grant: a class id and the skill ids that must fill the slots, starting at slot 0,
// in this order.
struct ClassGrant {
    int classId;
    std::vector<int> skills;
};

TEST_F(CombatantTest, GrantClassSkillsGivesEachClassItsSkillsInOrder)
{
    // Ids 8 and -1 match none of the listed classes, so they must get no skills at all.
    const ClassGrant grants[] = {
        {ClassFighter, {SkillDoubleAttack, SkillRage}},
        {ClassPaladin, {SkillParry, SkillProvoke, SkillHeal}},
        {ClassIceMage, {SkillIceWind, SkillEfb}},
        {ClassFlameMage, {SkillExplode, SkillDragonHeart}},
        {ClassMedic, {SkillHeal, SkillWideHeal, SkillAfterHeal}},
        {ClassBard, {SkillWardSong, SkillHeroSong, SkillHeal, SkillAfterHeal}},
        {ClassSamurai, {SkillBehead}},
        {ClassDancer, {SkillProvoke, SkillSwiftDance, SkillAfterHeal}},
        {8, {}},
        {-1, {}},
    };
    for (const ClassGrant& g : grants) {
        SCOPED_TRACE(g.classId);
        // A fresh zeroed record for each class, so skills from one grant cannot carry over into
        // the next class's check.
        Combatant hero{};
        hero.classOrKind = g.classId;
        GrantClassSkills(hero);
        ASSERT_EQ(CountSkills(hero), static_cast<int>(g.skills.size()));
        for (size_t s = 0; s < g.skills.size(); ++s) {
            EXPECT_EQ(hero.skills[s].used, 1);
            EXPECT_EQ(hero.skills[s].skillId, g.skills[s]);
            // Uses left must come from the skill table row of that skill, not from anything in the
            // grant itself.
            EXPECT_EQ(hero.skills[s].usesLeft, SkillTable[g.skills[s]].uses);
        }
    }
}

TEST_F(CombatantTest, GrantClassSkillsClearsOnlyTheUsedFlags)
{
    Combatant hero{};
    // Every slot is pre-filled as used, holding the ward song with 2 uses, so the test can see
    // exactly which fields the grant overwrites.
    for (int s = 0; s < SkillSlotCount; ++s) hero.skills[s] = SkillSlot{1, SkillWardSong, 2};
    hero.classOrKind = ClassSamurai;
    GrantClassSkills(hero);
    EXPECT_EQ(CountSkills(hero), 1);
    EXPECT_EQ(hero.skills[0].skillId, SkillBehead);
    EXPECT_EQ(hero.skills[0].usesLeft, 1);
    // Slot 1 loses only its used flag; its old skill id and uses count stay behind.
    EXPECT_EQ(hero.skills[1].used, 0);
    EXPECT_EQ(hero.skills[1].skillId, SkillWardSong);
    EXPECT_EQ(hero.skills[1].usesLeft, 2);
    // A free slot still names its old skill for GetSlotSkill, but not for FindSlotSkill.
    EXPECT_EQ(FindSlotSkill(hero, 1), nullptr);
    EXPECT_EQ(&GetSlotSkill(hero, 1), &SkillTable[SkillWardSong]);
    EXPECT_EQ(FindSlotSkill(hero, 0), &SkillTable[SkillBehead]);
}

// GiveSkill must take slot 1, the gap between used slots 0 and 2. A record with every slot used
// must be left unchanged.
TEST_F(CombatantTest, GiveSkillTakesTheFirstFreeSlotAndIgnoresAFullRecord)
{
    Combatant hero{};
    hero.skills[0].used = 1;
    hero.skills[2].used = 1;
    GiveSkill(hero, SkillDoubleAttack);
    EXPECT_EQ(hero.skills[1].used, 1);
    EXPECT_EQ(hero.skills[1].skillId, SkillDoubleAttack);
    // The double attack row evidently carries -1 uses, which the command tests treat as unlimited.
    EXPECT_EQ(hero.skills[1].usesLeft, -1);

    Combatant full{};
    for (SkillSlot& slot : full.skills) slot = SkillSlot{1, SkillHeal, 4};
    const Combatant before = full;
    GiveSkill(full, SkillRage);
    // The whole slot array is compared byte for byte, so a write to any slot would show up here.
    // The count of 15 shows the record has 15 slots, all used.
    EXPECT_EQ(std::memcmp(&before.skills, &full.skills, sizeof full.skills), 0);
    EXPECT_EQ(CountSkills(full), 15);
}

TEST_F(CombatantTest, FreshRecordSlotResolvesToRowZero)
{
    Combatant hero{};
    EXPECT_EQ(FindSlotSkill(hero, 0), nullptr);
    // In a zeroed slot the skill id is 0. GetSlotSkill therefore lands on the table's first row,
    // while FindSlotSkill returns null because the slot is unused.
    EXPECT_EQ(&GetSlotSkill(hero, 0), &SkillTable[0]);
    EXPECT_EQ(CountSkills(hero), 0);
}

TEST_F(CombatantTest, EffectiveStatIsBasePlusBonusAtLeastOne)
{
    struct Case {
        int base, bonus, expected;
    };
    const Case cases[] = {
        {92, 0, 92}, {50, 25, 75}, {10, -9, 1}, {10, -10, 1}, {10, -40, 1}, {0, 0, 1}, {2, -1, 1}, {3, -1, 2},
    };
    for (const Case& c : cases) {
        Combatant r{};
        r.baseStats[StatAgi] = c.base;
        r.statBonus[StatAgi] = c.bonus;
        r.baseStats[StatAtk] = 500;  // other stats must not leak in
        EXPECT_EQ(GetEffectiveStat(r, StatAgi), c.expected) << c.base << " + " << c.bonus;
    }
}

TEST_F(CombatantTest, StandsNeedsARecordAndHpAboveZero)
{
    Combatant r{};
    EXPECT_FALSE(Stands(r));
    EXPECT_FALSE(IsPresent(r));
    r.hp = 1;  // HP without max HP is no record
    EXPECT_FALSE(Stands(r));
    // With max HP set, the record is present even at negative HP. Standing also needs HP above
    // zero.
    r.maxHp = 100;
    r.hp = -5;
    EXPECT_FALSE(Stands(r));
    EXPECT_TRUE(IsPresent(r));
    r.hp = 1;
    EXPECT_TRUE(Stands(r));
}

TEST_F(CombatantTest, PartyIsEmptyUntilOneHeroIsFilled)
{
    ResetParty();
    EXPECT_TRUE(IsPartyEmpty());
    // Filling one hero from a class template is enough to make the party non-empty.
    InitPartyRecord(ClassTable[ClassBard], Party[3]);
    EXPECT_FALSE(IsPartyEmpty());
    ResetParty();
    Party[4].hp = 1;  // HP alone counts as well
    EXPECT_FALSE(IsPartyEmpty());
}

TEST_F(CombatantTest, InitPartyRecordKeepsHomeAndStartsOffScreen)
{
    ResetParty();
    InitPartyRecord(ClassTable[ClassFlameMage], Party[2]);
    const Combatant& h = Party[2];
    // The name comes from the class template. The fields below are the flame mage's template
    // values as the record must copy them.
    EXPECT_STREQ(h.name, "フレイムメイジ");
    EXPECT_STREQ(h.profile, ClassTable[ClassFlameMage].profile);
    EXPECT_EQ(h.tile, 3);
    EXPECT_EQ(h.side, 0);
    EXPECT_EQ(h.classOrKind, ClassFlameMage);
    EXPECT_EQ(h.hp, 100);
    EXPECT_EQ(h.maxHp, 100);
    EXPECT_EQ(h.baseStats[0], 50);
    EXPECT_EQ(h.baseStats[3], 70);
    EXPECT_EQ(CountSkills(h), 2);
    EXPECT_EQ(h.homeX, 232.0);
    EXPECT_EQ(h.homeY, 112.0);
    // The current position starts at (320, 240), away from the home point.
    EXPECT_EQ(h.x, 320.0);
    EXPECT_EQ(h.y, 240.0);
}

TEST_F(CombatantTest, InitEnemyRecordClearsWhatThePreviousEnemyLeft)
{
    // Enemies[1] is first built as the demon king and then dirtied by hand, so the second init
    // must clear every field checked below.
    Combatant& e = Enemies[1];
    InitEnemyRecord(EnemyTable[EnemyDemonKing], e);
    e.turnCount = 7;
    e.status[StatusWard] = 3;
    e.statBonus[StatDef] = 20;
    e.shakeTimer = 5;
    e.actFlashTimer = 9;
    e.x = 50;
    std::memset(e.name, 'z', sizeof e.name - 1);  // a longer old name must not show through

    InitEnemyRecord(EnemyTable[EnemyTentacle], e);
    EXPECT_STREQ(e.name, "おぞましき触手");
    EXPECT_STREQ(e.profile, "好きな食べ物はシロナガスクジラ。");
    EXPECT_EQ(e.side, 1);
    EXPECT_EQ(e.classOrKind, EnemyTentacle);
    EXPECT_EQ(e.tile, 5);
    EXPECT_EQ(e.hp, 130);
    EXPECT_EQ(e.maxHp, 130);
    EXPECT_EQ(e.baseStats[StatAtk], 80);
    EXPECT_EQ(e.turnCount, 0);
    EXPECT_EQ(e.status[StatusWard], 0);
    EXPECT_EQ(e.statBonus[StatDef], 0);
    EXPECT_EQ(e.shakeTimer, 0);
    EXPECT_EQ(e.actFlashTimer, 0);
    EXPECT_EQ(e.x, 0.0);
    EXPECT_EQ(CountSkills(e), 0);
}

TEST_F(CombatantTest, OverlongTextsAreCutToTheBuffersBetweenCharacters)
{
    std::string wide;
    for (int i = 0; i < 300; ++i) wide += "あ";  // 600 bytes of double-byte characters
    const std::string oddStart = "a" + wide;
    // Both templates use the long text for the name and for the profile, so one init exercises
    // both buffers.
    const UnitTemplate even{wide.c_str(), 0, ClassFighter, 10, {1, 1, 1, 1}, wide.c_str()};
    const UnitTemplate odd{oddStart.c_str(), 0, ClassFighter, 10, {1, 1, 1, 1}, oddStart.c_str()};

    Combatant r{};
    InitPartyRecord(even, r);
    EXPECT_EQ(std::strlen(r.name), 126u);  // 127 would split a character
    // The profile buffer holds 511 bytes; 510 is the longest run of whole two-byte characters that
    // fits.
    EXPECT_EQ(std::strlen(r.profile), 510u);
    InitEnemyRecord(odd, r);
    // With the single-byte 'a' first, 127 bytes is 'a' plus 63 whole characters, so no character
    // is split and all 127 bytes are kept.
    EXPECT_EQ(std::strlen(r.name), 127u);
    EXPECT_EQ(std::strlen(r.profile), 511u);
    // The kept bytes must be an exact prefix of the source.
    EXPECT_EQ(std::memcmp(r.profile, oddStart.data(), 511), 0);
}

// The line's buffer is exactly 57 bytes; the canary behind it must survive.
std::string StatusLineOf(const Combatant& r)
{
    char buffer[80];
    // The '#' fill is the canary. Any byte written at offset 57 or beyond would replace a '#'.
    std::memset(buffer, '#', sizeof buffer);
    FormatStatusLine(buffer, r);
    for (size_t i = 57; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#') << "written past 57 bytes";
    // The string is built from the buffer up to its terminator, so FormatStatusLine must write one
    // within the 57 bytes.
    return buffer;
}

TEST_F(CombatantTest, StatusLineListsTheNamedStatusesInOrder)
{
    Combatant r{};
    // With no status above 0, the line is empty, not even the label.
    EXPECT_EQ(StatusLineOf(r), "");

    r.status[StatusGuard] = 1;  // guard has no name
    EXPECT_EQ(StatusLineOf(r), "");

    r.status[StatusParry] = 1;
    r.status[StatusStun] = 2;
    r.status[StatusWard] = -1;  // only values above 0 are on
    // Stun comes before parry whatever order the statuses were set in, so the output order is
    // fixed by the function rather than by the input.
    EXPECT_EQ(StatusLineOf(r), "状態：[スタン][パリィ]");

    for (int s = 0; s < StatusCount; ++s) r.status[s] = 1;
    const std::string all = StatusLineOf(r);
    EXPECT_EQ(all, "状態：[スタン][後治][炎打][狙われ][パリィ][魔防][二回打]");
    // 56 bytes plus the terminator fill the 57-byte budget exactly.
    EXPECT_EQ(all.size(), 56u);
    // The expected bytes are compared a second time after conversion to UTF-8, so the test can
    // also state them as readable text.
    EXPECT_EQ(testkit::SjisToUtf8(all.c_str()),
              reinterpret_cast<const char*>(u8"状態：[スタン][後治][炎打][狙われ][パリィ][魔防][二回打]"));
}

TEST_F(CombatantTest, ResetCombatantsStateZeroesBothSides)
{
    ResetParty();
    InitPartyRecord(ClassTable[ClassMedic], Party[0]);
    InitEnemyRecord(EnemyTable[EnemyWind], Enemies[5]);
    // A nonzero double is set so that zeroing must also cover the position fields.
    Enemies[5].x = 12.5;
    ResetCombatantsState();
    // An all-zero byte image of a record; each party and enemy record is compared against it in
    // full.
    static const unsigned char zero[sizeof(Combatant)] = {};
    for (const Combatant& c : Party) EXPECT_EQ(std::memcmp(&c, zero, sizeof zero), 0);
    for (const Combatant& c : Enemies) EXPECT_EQ(std::memcmp(&c, zero, sizeof zero), 0);
}

}  // namespace
