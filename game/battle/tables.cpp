#include "game/battle/tables.h"

// One row a line, whatever its length.
// clang-format off

// Rows 0-7 are the select icons; row 8 only fills the table out and is never read.
const UnitTemplate ClassTable[ClassCount + 1] = {
    {"ファイター", 0, ClassFighter, 140, {92, 50, 55, 20},
     "戦士。名前はキバンドル。頑丈さと武器で殴ることには定評がある。好きな食べ物は牛乳とほうれん草とエビマカロニグラタン。"},
    {"パラディン", 1, ClassPaladin, 160, {80, 60, 50, 40},
     "騎士。名前はＤ．Ｇ．エリス。敵の攻撃を受け止めることが得意。好物はコーヒーとコーラとミルクティーとデキャビタＣ。"},
    {"アイスメイジ", 2, ClassIceMage, 60, {10, 44, 60, 80},
     "氷の魔術師。ゴリオット・アイスと名乗る。最強の魔法を使うことができる。好きな食べ物は冷やし中華。"},
    {"フレイムメイジ", 3, ClassFlameMage, 100, {50, 36, 60, 70},
     "炎の魔術師。名前はヴォルカナ。敵を焼き尽くすことと焼肉を焼くことにかけては右に出るものが居ない。好きな食べ物はカツオブシ。"},
    {"メディック", 4, ClassMedic, 110, {60, 50, 48, 66},
     "治療者。名前はコノミ。癒し系のキャラ。好きな食べ物はネギラーメン。"},
    {"バード", 5, ClassBard, 90, {60, 44, 66, 72},
     "歌い手。名前はＢＤＢＤ。強化の歌を使えるほか、治療術も使える。好きな食べ物はコンビーフとほうれん草。"},
    {"サムライ", 6, ClassSamurai, 70, {85, 36, 80, 50},
     "侍。名前はエビタロウ。一撃で敵を倒す技をもつ。好きな食べ物は焼きサンマ。"},
    {"ダンサー", 7, ClassDancer, 100, {50, 30, 88, 70},
     "踊り手。名前はヴェロニカ。好きな食べ物はウメボシと馬肉。"},
    {"", 11, 8, 0, {50, 50, 50, 50}, "（なし）"},
};

// Row 7 is a full enemy that no wave or summon brings in; row 8 is filler.
const UnitTemplate EnemyTable[EnemyKindCount + 1] = {
    {"風のロスカナ", 0, EnemyWind, 200, {33, 40, 88, 70}, "好きな食べ物は栗ごはん。"},
    {"炎のゲヘナ", 1, EnemyFire, 250, {60, 30, 20, 50}, "好きな食べ物は少女。"},
    {"水のミリアティ", 2, EnemyWater, 300, {20, 30, 50, 40}, "好きな食べ物はクラゲ。"},
    {"土のグロンド", 3, EnemyEarth, 240, {80, 60, 11, 40}, "好きな食べ物はキクラゲ。"},
    {"魔王", 4, EnemyDemonKing, 444, {10, 50, 99, 40}, "好きな食べ物は肉まん。"},
    {"おぞましき触手", 5, EnemyTentacle, 130, {80, 50, 50, 40}, "好きな食べ物はシロナガスクジラ。"},
    {"破壊神", 6, EnemyDestroyer, 500, {69, 50, 50, 40}, "好きな食べ物はカエルカレー。"},
    {"ゴーレム", 7, EnemyGolem, 110, {80, 80, 10, 20}, "好きな食べ物は硬水。"},
    {"", 7, 8, 0, {50, 50, 50, 50}, "（なし）"},
};

// The effect id equals the row index in every row.
const SkillEntry SkillTable[SkillCount] = {
    {"治療", SkillHeal, 10, TargetOneAlly, 0, "HP回復"},
    {"広範治療", SkillWideHeal, 3, TargetAllAllies, 0, "全員回復"},
    {"戦後治療", SkillAfterHeal, 3, TargetAllAllies, 0, "戦闘終了後回復"},
    {"アイスウィンド", SkillIceWind, 8, TargetOneEnemy, 0, "敵一体に氷攻撃"},
    {"エクスプロード", SkillExplode, 8, TargetAllEnemies, 0, "敵全体に炎攻撃"},
    {"ＥＦＢ", SkillEfb, 1, TargetAllEnemies, 2, "[連]最強の攻撃魔法"},
    {"ドラゴンハート", SkillDragonHeart, 1, TargetAllAllies, 2, "[連]味方の打撃に炎をのせる"},
    {"挑発", SkillProvoke, 10, TargetSelf, 0, "敵に狙われやすくなる"},
    {"パリング", SkillParry, 10, TargetSelf, 0, "自分への物理攻撃をはじく"},
    {"対邪の歌", SkillWardSong, 5, TargetAllAllies, 0, "防御を上げる"},
    {"ダブルアタック", SkillDoubleAttack, -1, TargetSelf, 1, "二回攻撃を準備する"},
    {"レイジ", SkillRage, 5, TargetSelf, 0, "HPの減少分だけ攻撃力を上げる"},
    {"首打", SkillBehead, 1, TargetOneEnemy, 0, "一撃で殺す"},
    {"英雄の歌", SkillHeroSong, 5, TargetAllAllies, 0, "攻撃力を上げる"},
    {"韋駄天の舞踏", SkillSwiftDance, 5, TargetAllAllies, 0, "素早さを大きく上げる"},
};

const char* const CommandNames[4] = {"アタック", "スキル", "防御", nullptr};

// Indexed by StatusId; the guard status has no name.
const char* const StatusNames[8] = {
    "スタン", "後治", "炎打", "狙われ", "パリィ", "魔防", "二回打", nullptr,
};

const char* const StatNames[4] = {"Atk", "Def", "Agi", "Tec"};

// clang-format on
