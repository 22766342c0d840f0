/*
 * Checks the static battle tables and menu name lists against fixed expectations. It covers the
 * Shift-JIS byte lengths of class names and profiles, selected texts converted to UTF-8, the
 * 14-byte name limit, row ids and placeholder row 8, skill use counts, target kinds, chain flags,
 * and the null ends of the menu lists. Every length is a strlen count, so a double-byte character
 * counts 2 and a half-width one counts 1.
 */
#include "game/battle/tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/kit.h"
#include "platform/test_backend.h"
#include "support/game_test.h"

namespace {

// Adds nothing to GameTest; the tests only read the tables.
class TablesTest : public GameTest {};

// Shift-JIS byte lengths the texts must have; a wrong character (a half-width
// letter for a full-width one, a dropped mark) changes them.
struct ClassTexts {
    int id;
    // Expected strlen of ClassTable[id].name; 0 for the empty placeholder name.
    size_t nameBytes;
    // Expected strlen of ClassTable[id].profile; the longest, 122 for row 3, is also the cap the
    // enemy profiles are checked against below.
    size_t profileBytes;
};

// One row per class index 0 to 8; row 8 is the placeholder, with an empty name and an 8-byte
// profile of four double-byte characters.
constexpr ClassTexts ClassTextLengths[] = {
    {0, 10, 116}, {1, 10, 112}, {2, 12, 96}, {3, 14, 122}, {4, 10, 66}, {5, 6, 100}, {6, 8, 72}, {7, 8, 56}, {8, 0, 8},
};

TEST_F(TablesTest, ClassTextsHaveTheirShiftJisLengths)
{
    for (const ClassTexts& c : ClassTextLengths) {
        // Tags each failure with the row id, since all nine rows run in one test.
        SCOPED_TRACE(c.id);
        EXPECT_EQ(std::strlen(ClassTable[c.id].name), c.nameBytes);
        EXPECT_EQ(std::strlen(ClassTable[c.id].profile), c.profileBytes);
    }
}

TEST_F(TablesTest, ClassProfilesAreDoubleByteOnlySoAnyEvenCutIsClean)
{
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const unsigned char* p = reinterpret_cast<const unsigned char*>(ClassTable[i].profile);
        size_t n = std::strlen(ClassTable[i].profile);
        // Only even offsets are checked: if every character is double-byte, each one starts at an
        // even offset, so a single half-width byte shifts every later lead byte to an odd offset
        // and fails the next check.
        for (size_t k = 0; k < n; k += 2) {
            EXPECT_TRUE(IsSjisLeadByte(p[k])) << "byte " << k;
        }
    }
}

TEST_F(TablesTest, SelectedTextsComeOutAsTheGameShowsThem)
{
    // SjisToUtf8 turns the table's bytes into UTF-8 so they compare with readable literals; the
    // full-width letters and periods must match exactly.
    EXPECT_EQ(testkit::SjisToUtf8(ClassTable[ClassPaladin].profile),
              Utf8(u8"騎士。名前はＤ．Ｇ．エリス。敵の攻撃を受け止めることが得意。"
                   u8"好物はコーヒーとコーラとミルクティーとデキャビタＣ。"));
    EXPECT_EQ(
        testkit::SjisToUtf8(ClassTable[ClassIceMage].profile),
        Utf8(u8"氷の魔術師。ゴリオット・アイスと名乗る。最強の魔法を使うことができる。好きな食べ物は冷やし中華。"));
    EXPECT_EQ(testkit::SjisToUtf8(EnemyTable[EnemyTentacle].name), Utf8(u8"おぞましき触手"));
    EXPECT_STREQ(ClassTable[8].profile, "（なし）");
    EXPECT_STREQ(SkillTable[SkillEfb].name, "ＥＦＢ");
    EXPECT_EQ(std::strlen(SkillTable[SkillEfb].name), 6u);
    // "[連]" is ASCII brackets around one double-byte character.
    const char* chainMark = SkillTable[SkillEfb].description;
    EXPECT_EQ(chainMark[0], '[');
    EXPECT_EQ(chainMark[3], ']');
    EXPECT_EQ(testkit::SjisToUtf8(std::string(chainMark, 4).c_str()), Utf8(u8"[連]"));
    EXPECT_EQ(std::strlen(SkillTable[SkillHeal].description), 6u);  // "HP" is half-width
}

TEST_F(TablesTest, EnemyAndSkillNamesFitFourteenBytes)
{
    // longest is the maximum over class names, enemy names and all skill names, so the check below
    // demands that none exceeds 14 bytes and that some name reaches exactly 14 (EnemyWater's,
    // checked after).
    size_t longest = 0;
    for (int i = 0; i < 9; ++i) {
        longest = std::max(longest, std::strlen(ClassTable[i].name));
        longest = std::max(longest, std::strlen(EnemyTable[i].name));
        EXPECT_LE(std::strlen(EnemyTable[i].profile), 122u);
    }
    for (int i = 0; i < SkillCount; ++i) longest = std::max(longest, std::strlen(SkillTable[i].name));
    EXPECT_EQ(longest, 14u);
    EXPECT_EQ(std::strlen(EnemyTable[EnemyWater].name), 14u);
    EXPECT_EQ(std::strlen(EnemyTable[EnemyTentacle].profile), 32u);
}

TEST_F(TablesTest, RowIdsMatchIndexesAndPlaceholdersAreEmpty)
{
    // Rows 0 to 7 are real units whose id and tile equal their index; row 8 of both tables is an
    // empty placeholder with HP 0, and the class placeholder's tile is 11 instead of 8.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(ClassTable[i].id, i);
        EXPECT_EQ(ClassTable[i].tile, i);
        EXPECT_EQ(EnemyTable[i].id, i);
        EXPECT_GT(ClassTable[i].hp, 0);
        EXPECT_GT(EnemyTable[i].hp, 0);
    }
    EXPECT_EQ(ClassTable[8].hp, 0);
    EXPECT_EQ(EnemyTable[8].hp, 0);
    EXPECT_STREQ(ClassTable[8].name, "");
    EXPECT_STREQ(EnemyTable[8].name, "");
    EXPECT_EQ(ClassTable[8].tile, 11);
}

TEST_F(TablesTest, SkillUsesTargetsAndChainFlags)
{
    for (int i = 0; i < SkillCount; ++i) {
        SCOPED_TRACE(i);
        const SkillEntry& s = SkillTable[i];
        EXPECT_EQ(s.effect, i);
        // Only SkillDoubleAttack has uses -1; every other skill has 1 to 10 uses.
        if (i == SkillDoubleAttack) {
            EXPECT_EQ(s.uses, -1);
        } else {
            EXPECT_GE(s.uses, 1);
            EXPECT_LE(s.uses, 10);
        }
        // The chain bit is tested alone within chainFlags, and exactly EFB and Dragon Heart carry
        // it.
        const bool chain = (s.chainFlags & ChainSkillBit) != 0;
        EXPECT_EQ(chain, i == SkillEfb || i == SkillDragonHeart);
    }
    int allEnemies = 0, allAllies = 0;
    // Counts over the whole array: exactly two skills hit all enemies (the two named below) and
    // six hit all allies.
    for (const SkillEntry& s : SkillTable) {
        allEnemies += s.targetKind == TargetAllEnemies;
        allAllies += s.targetKind == TargetAllAllies;
    }
    EXPECT_EQ(allEnemies, 2);
    EXPECT_EQ(allAllies, 6);
    EXPECT_EQ(SkillTable[SkillExplode].targetKind, TargetAllEnemies);
    EXPECT_EQ(SkillTable[SkillEfb].targetKind, TargetAllEnemies);
}

TEST_F(TablesTest, MenuListsEndWithANullEntry)
{
    // Each list ends in a nullptr, so a menu can count its rows by scanning: CommandNames has
    // three and StatusNames seven.
    EXPECT_STREQ(CommandNames[2], "防御");
    EXPECT_EQ(CommandNames[3], nullptr);
    EXPECT_STREQ(StatusNames[0], "スタン");
    EXPECT_STREQ(StatusNames[6], "二回打");
    EXPECT_EQ(StatusNames[7], nullptr);
    EXPECT_STREQ(StatNames[3], "Tec");
}

}  // namespace
