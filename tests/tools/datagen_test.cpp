// Checks the generated data folder: the tile sheets' layout and transparent
// background, the sound configuration against the files it names, the
// formats and lengths of the sound and music files, and how the sounds mix.
// Then the generator itself on small sources with a slip in them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <mpg123.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "build_paths.h"
#include "support/scratch_dir.h"
#include "tools/datagen/music_render.h"
#include "tools/datagen/music_score.h"
#include "tools/datagen/pixel_image.h"
#include "tools/datagen/sound_effects.h"
#include "tools/datagen/text_source.h"

namespace {

// The data as generated, which no player edits: a screen setting changed in
// the game folder must not fail these checks.
const std::string kDataDir = QUORVANE_DATA_DIR;

std::string ReadGenerated(const std::string& name)
{
    return ReadFile(std::filesystem::path(kDataDir) / name);
}

uint32_t Le32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

uint32_t Be32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}

struct Sheet {
    int width = 0, height = 0;
    std::string bytes;
    uint32_t dataOffset = 0, rowBytes = 0;
    bool IsMagenta(int x, int y) const
    {  // rows are stored bottom-up
        size_t at = dataOffset + size_t(height - 1 - y) * rowBytes + size_t(x) * 3;
        return uint8_t(bytes[at]) == 255 && uint8_t(bytes[at + 1]) == 0 && uint8_t(bytes[at + 2]) == 255;
    }
};

Sheet LoadSheet(const std::string& name, int width, int height)
{
    Sheet s;
    s.bytes = ReadGenerated(name);
    EXPECT_GE(s.bytes.size(), 54u) << name;
    if (s.bytes.size() < 54) return s;
    EXPECT_EQ(s.bytes.substr(0, 2), "BM") << name;
    EXPECT_EQ(int32_t(Le32(s.bytes, 18)), width) << name;
    EXPECT_EQ(int32_t(Le32(s.bytes, 22)), height) << name;
    EXPECT_EQ(uint8_t(s.bytes[28]), 24) << name << " is not 24-bit";
    EXPECT_EQ(Le32(s.bytes, 30), 0u) << name << " is compressed";
    s.width = width;
    s.height = height;
    s.dataOffset = Le32(s.bytes, 10);
    s.rowBytes = (uint32_t(width) * 3 + 3) & ~3u;
    EXPECT_GE(s.bytes.size(), s.dataOffset + s.rowBytes * uint32_t(height)) << name << " is cut short";
    return s;
}

struct TileCase {
    const char* file;
    int width, height, tileSize;
    std::set<int> used;
};

void PrintTo(const TileCase& c, std::ostream* os)
{
    *os << c.file;
}

class DataFilesSheet : public ::testing::TestWithParam<TileCase> {};

TEST_P(DataFilesSheet, UsedTilesHaveMagentaCornersAndArtUnusedTilesAreBlank)
{
    const TileCase& c = GetParam();
    Sheet sheet = LoadSheet(c.file, c.width, c.height);
    ASSERT_EQ(sheet.width, c.width);
    ASSERT_GE(sheet.bytes.size(), sheet.dataOffset + sheet.rowBytes * uint32_t(c.height));
    const int across = c.width / c.tileSize;
    for (int tile = 0; tile < across * (c.height / c.tileSize); ++tile) {
        const int left = (tile % across) * c.tileSize, top = (tile / across) * c.tileSize;
        int drawn = 0;
        for (int y = 0; y < c.tileSize; ++y) {
            for (int x = 0; x < c.tileSize; ++x) drawn += sheet.IsMagenta(left + x, top + y) ? 0 : 1;
        }
        if (c.used.count(tile) == 0) {
            EXPECT_EQ(drawn, 0) << c.file << " tile " << tile << " should be empty";
            continue;
        }
        // A tile with a drawn corner would show a square edge in the game.
        const int far = c.tileSize - 1;
        EXPECT_TRUE(sheet.IsMagenta(left, top) && sheet.IsMagenta(left + far, top) &&
                    sheet.IsMagenta(left, top + far) && sheet.IsMagenta(left + far, top + far))
            << c.file << " tile " << tile << " has a drawn corner";
        EXPECT_GT(drawn, c.tileSize * c.tileSize / 8) << c.file << " tile " << tile << " is nearly empty";
    }
}

INSTANTIATE_TEST_SUITE_P(Sheets, DataFilesSheet,
                         ::testing::Values(TileCase{"tilebmp.bmp", 320, 64, 32, {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12}},
                                           TileCase{"tileteki.bmp", 512, 64, 64, {0, 1, 2, 3, 4, 5, 6, 7}}),
                         [](const ::testing::TestParamInfo<TileCase>& info) {
                             return std::string(info.param.file).substr(0, std::string(info.param.file).find('.'));
                         });

TEST(DataFiles, CursorTileIsCentredOnItsHotspot)
{
    // The game draws the cursor tile at the cursor point minus 16, so the
    // aimed-at point is the tile's middle and must be drawn.
    Sheet sheet = LoadSheet("tilebmp.bmp", 320, 64);
    ASSERT_GE(sheet.bytes.size(), sheet.dataOffset + sheet.rowBytes * 64u);
    EXPECT_FALSE(sheet.IsMagenta(0 * 32 + 16, 32 + 16));
    EXPECT_FALSE(sheet.IsMagenta(0 * 32 + 15, 32 + 15));
}

TEST(DataFiles, ParticleIsA64SquareRgbPng)
{
    std::string png = ReadGenerated("bmpaa.png");
    ASSERT_GE(png.size(), 33u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(Be32(png, 16), 64u);
    EXPECT_EQ(Be32(png, 20), 64u);
    EXPECT_EQ(uint8_t(png[24]), 8);  // bits per channel
    EXPECT_EQ(uint8_t(png[25]), 2);  // RGB, no alpha
}

TEST(DataFiles, SoundConfigNamesEveryEffectOnceWithExistingVorbisFiles)
{
    std::istringstream config(ReadGenerated("asndcnf.txt"));
    std::string line;
    std::set<int> ids;
    bool sawComment = false;
    while (std::getline(config, line)) {
        EXPECT_TRUE(line.empty() || (line.back() != ' ' && line.back() != '\r')) << line;
        if (line.empty()) continue;
        if (line[0] == '#') {
            sawComment = true;
            continue;
        }
        ASSERT_EQ(line.compare(0, 2, "S:"), 0) << line;
        ASSERT_GE(line.size(), 5u) << line;
        ASSERT_TRUE(line[2] >= '0' && line[2] <= '9' && line[3] == ':') << line;
        int id = line[2] - '0';
        EXPECT_TRUE(ids.insert(id).second) << "id " << id << " twice";
        std::string ogg = ReadGenerated("sound/" + line.substr(4));
        ASSERT_GE(ogg.size(), 64u) << line;
        EXPECT_EQ(ogg.substr(0, 4), "OggS") << line;
        EXPECT_EQ(ogg.substr(28, 7), std::string("\x01vorbis", 7)) << line;
    }
    EXPECT_TRUE(sawComment);
    EXPECT_EQ(ids, (std::set<int>{0, 1, 2, 3, 5, 6, 7, 8}));
}

TEST(DataFiles, ScreenConfigDefaultsToTheDoubledWindow)
{
    std::istringstream config(ReadGenerated("zscrcnf.txt"));
    std::string line, last;
    while (std::getline(config, line)) {
        ASSERT_TRUE(line.empty() || line[0] == '#' || line.compare(0, 2, "S:") == 0) << line;
        if (line.compare(0, 2, "S:") == 0) last = line;
    }
    EXPECT_EQ(last, "S:0");
}

// The encoder's Info frame leads each MP3 and counts its frames; that gives
// the length without decoding.
double Mp3Seconds(const std::string& mp3)
{
    if (mp3.size() < 200 || uint8_t(mp3[0]) != 0xff || (uint8_t(mp3[1]) & 0xe0) != 0xe0) return -1.0;
    size_t tag = mp3.find("Info");
    if (tag == std::string::npos || tag > 64) tag = mp3.find("Xing");
    if (tag == std::string::npos || tag > 64) return -1.0;
    if ((Be32(mp3, tag + 4) & 1u) == 0) return -1.0;
    return Be32(mp3, tag + 8) * 1152.0 / 44100.0;
}

TEST(DataFiles, MusicFilesAreMp3OfPlayableLength)
{
    const double battle = Mp3Seconds(ReadGenerated("mus_d.mp3"));
    EXPECT_GE(battle, 30.0);
    EXPECT_LE(battle, 91.0);
    const double ending = Mp3Seconds(ReadGenerated("musu_hap.mp3"));
    EXPECT_GE(ending, 20.0);
    EXPECT_LE(ending, 120.0);
}

// --- the mix ---------------------------------------------------------------
// The game's mixer runs at 44.1 kHz in stereo with every volume at full: it
// adds its channels sample by sample and clips at full scale, a mono effect
// sounding alike on both sides. Copies of one sound started in the same frame
// land on the same sample, so they add in phase. The files are decoded here
// as the mixer decodes them (the MP3 without its encoder delay and padding,
// which is how it loops) and added up the same way.

constexpr int kRate = 44100;
constexpr int kGameFramesPerSecond = 50;
constexpr double kFullScale = 32767.0 / 32768.0;  // the mixer's 16-bit ceiling

double Dbfs(double level)
{
    return 20.0 * std::log10(std::max(level, 1e-9));
}

struct Stereo {
    std::vector<float> left, right;
};

// Mono, as every effect is written; empty when the file does not decode.
std::vector<float> DecodeVorbis(const std::string& name)
{
    std::vector<float> out;
    OggVorbis_File file;
    if (ov_fopen((kDataDir + "/" + name).c_str(), &file) != 0) return out;
    const vorbis_info* info = ov_info(&file, -1);
    if (info != nullptr && info->channels == 1 && info->rate == kRate) {
        float** pcm = nullptr;
        int section = 0;
        long count;
        while ((count = ov_read_float(&file, &pcm, 4096, &section)) > 0) {
            out.insert(out.end(), pcm[0], pcm[0] + count);
        }
    }
    ov_clear(&file);
    return out;
}

// Empty when the file does not decode to 44.1 kHz stereo.
Stereo DecodeMp3(const std::string& name)
{
    Stereo out;
    int error = MPG123_OK;
    mpg123_handle* mp3 = mpg123_new(nullptr, &error);
    if (mp3 == nullptr) return out;
    mpg123_param(mp3, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    mpg123_format_none(mp3);
    mpg123_format(mp3, kRate, MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open(mp3, (kDataDir + "/" + name).c_str()) == MPG123_OK) {
        std::vector<float> buffer(8192);
        for (;;) {
            size_t bytes = 0;
            const int status = mpg123_read(mp3, buffer.data(), buffer.size() * sizeof(float), &bytes);
            for (size_t i = 0; i + 1 < bytes / sizeof(float); i += 2) {
                out.left.push_back(buffer[i]);
                out.right.push_back(buffer[i + 1]);
            }
            if (status != MPG123_OK && status != MPG123_NEW_FORMAT) break;
        }
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(mp3, &rate, &channels, &encoding) != MPG123_OK || rate != kRate ||
            channels != MPG123_STEREO) {
            out = Stereo{};
        }
        mpg123_close(mp3);
    }
    mpg123_delete(mp3);
    return out;
}

// Each music file decoded once for all the tests that listen to it.
const Stereo& DecodedMusic(const std::string& name)
{
    static std::map<std::string, Stereo> decoded;
    auto it = decoded.find(name);
    if (it == decoded.end()) it = decoded.emplace(name, DecodeMp3(name)).first;
    return it->second;
}

const Stereo& BattleTheme()
{
    return DecodedMusic("mus_d.mp3");
}

// Every effect the sound configuration names, by id, decoded.
const std::map<int, std::vector<float>>& EffectsById()
{
    static const std::map<int, std::vector<float>> effects = [] {
        std::map<int, std::vector<float>> byId;
        std::istringstream config(ReadGenerated("asndcnf.txt"));
        std::string line;
        while (std::getline(config, line)) {
            if (line.size() > 4 && line.compare(0, 2, "S:") == 0 && line[3] == ':') {
                byId[line[2] - '0'] = DecodeVorbis("sound/" + line.substr(4));
            }
        }
        return byId;
    }();
    return effects;
}

// A sound started in a game frame, several copies at once.
struct Cue {
    int id;
    int frame;
    int copies;
};

struct Moment {
    const char* name;
    std::vector<Cue> cues;
};

void PrintTo(const Moment& moment, std::ostream* out)
{
    *out << moment.name;
}

// The busiest moments of play for the mixer.
const Moment kBusyMoments[] = {
    // The ultimate spell: the blizzard, and a second later the blow on every
    // enemy, one hit for each of the three buffers.
    {"climax", {{1, 0, 1}, {2, 50, 3}}},
    // The explosion chimes and strikes every enemy in one frame.
    {"explosion", {{6, 0, 1}, {2, 0, 3}}},
    // An enemy's blast at the whole party.
    {"blast", {{3, 0, 3}}},
    // The four strikes, parried, missed and landing.
    {"four_strikes", {{5, 0, 1}, {7, 8, 1}, {3, 16, 1}, {3, 22, 1}}},
    {"double_attack", {{2, 0, 1}, {2, 12, 1}}},
};

// Starting points over a loop of the given length, stepped by the golden
// ratio: an even spread would keep landing on the same part of the beat.
std::vector<size_t> SpreadOverLoop(size_t length, int count)
{
    std::vector<size_t> starts;
    for (int k = 0; k < count; ++k) {
        const double part = std::fmod(k * 0.6180339887498949, 1.0);
        starts.push_back(std::min(length - 1, size_t(part * double(length))));
    }
    return starts;
}

class DataFilesMix : public ::testing::TestWithParam<Moment> {};

TEST_P(DataFilesMix, MomentOverTheBattleThemeNeverReachesFullScale)
{
    const Moment& moment = GetParam();
    const Stereo& music = BattleTheme();
    ASSERT_GT(music.left.size(), size_t(10 * kRate)) << "mus_d.mp3 does not decode";
    std::vector<double> effects;
    for (const Cue& cue : moment.cues) {
        auto sound = EffectsById().find(cue.id);
        ASSERT_TRUE(sound != EffectsById().end() && !sound->second.empty()) << "sound " << cue.id;
        const size_t start = size_t(cue.frame) * kRate / kGameFramesPerSecond;
        effects.resize(std::max(effects.size(), start + sound->second.size()), 0.0);
        for (size_t i = 0; i < sound->second.size(); ++i) {
            effects[start + i] += cue.copies * double(sound->second[i]);
        }
    }
    // Points spread over the loop, and the one that lays the effects' loudest
    // sample on the music's.
    const size_t length = music.left.size();
    std::vector<size_t> starts = SpreadOverLoop(length, 48);
    size_t loudestMusic = 0, loudestEffects = 0;
    float musicPeak = 0.0f;
    for (size_t i = 0; i < length; ++i) {
        const float level = std::max(std::abs(music.left[i]), std::abs(music.right[i]));
        if (level > musicPeak) {
            musicPeak = level;
            loudestMusic = i;
        }
    }
    for (size_t i = 0; i < effects.size(); ++i) {
        if (std::abs(effects[i]) > std::abs(effects[loudestEffects])) loudestEffects = i;
    }
    starts.push_back((loudestMusic + length - loudestEffects % length) % length);

    double peak = 0.0;
    size_t clipped = 0;
    for (size_t start : starts) {
        for (size_t i = 0; i < effects.size(); ++i) {
            const size_t m = (start + i) % length;
            for (double side : {music.left[m] + effects[i], music.right[m] + effects[i]}) {
                peak = std::max(peak, std::abs(side));
                if (std::abs(side) >= kFullScale) ++clipped;
            }
        }
    }
    EXPECT_EQ(clipped, 0u) << moment.name << " peaks at " << Dbfs(peak) << " dBFS over " << starts.size()
                           << " points of the battle theme";
}

INSTANTIATE_TEST_SUITE_P(BusyMoments, DataFilesMix, ::testing::ValuesIn(kBusyMoments),
                         [](const ::testing::TestParamInfo<Moment>& info) { return std::string(info.param.name); });

// RMS over a span of the music starting anywhere in its loop, both sides.
double MusicRms(const Stereo& music, size_t start, size_t count)
{
    const size_t length = music.left.size();
    double energy = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double l = music.left[(start + i) % length], r = music.right[(start + i) % length];
        energy += 0.5 * (l * l + r * r);
    }
    return std::sqrt(energy / double(count));
}

struct HeardCase {
    int id;
    const char* name;
};

void PrintTo(const HeardCase& c, std::ostream* out)
{
    *out << c.name;
}

class DataFilesHeard : public ::testing::TestWithParam<HeardCase> {};

// Headroom must not come from turning the blows down to a whisper: over the
// same 50 ms, the loudest part of a hit, a parry or a miss carries at least
// twice the music's power wherever half the loop's points put it.
TEST_P(DataFilesHeard, EffectStandsOutOfTheBattleTheme)
{
    const HeardCase& c = GetParam();
    const Stereo& music = BattleTheme();
    ASSERT_GT(music.left.size(), size_t(10 * kRate)) << "mus_d.mp3 does not decode";
    auto sound = EffectsById().find(c.id);
    ASSERT_TRUE(sound != EffectsById().end()) << "sound " << c.id;
    const std::vector<float>& effect = sound->second;
    const size_t window = kRate / 20;
    ASSERT_GT(effect.size(), window) << c.name;
    double loudest = 0.0;
    size_t loudestAt = 0;
    for (size_t at = 0; at + window <= effect.size(); at += kRate / 1000) {
        double energy = 0.0;
        for (size_t i = at; i < at + window; ++i) energy += double(effect[i]) * effect[i];
        if (energy > loudest) {
            loudest = energy;
            loudestAt = at;
        }
    }
    const double effectRms = std::sqrt(loudest / double(window));
    std::vector<double> overMusic;
    for (size_t start : SpreadOverLoop(music.left.size(), 48)) {
        overMusic.push_back(Dbfs(effectRms) - Dbfs(MusicRms(music, start + loudestAt, window)));
    }
    std::sort(overMusic.begin(), overMusic.end());
    const double median = overMusic[overMusic.size() / 2];
    EXPECT_GE(median, 3.0) << c.name << " at " << Dbfs(effectRms) << " dBFS over 50 ms; over the music by "
                           << overMusic.front() << " dB at worst, " << median << " dB at the median";
}

INSTANTIATE_TEST_SUITE_P(Blows, DataFilesHeard,
                         ::testing::Values(HeardCase{2, "enemy_hit"}, HeardCase{3, "hero_hit"}, HeardCase{5, "parry"},
                                           HeardCase{7, "miss"}),
                         [](const ::testing::TestParamInfo<HeardCase>& info) { return std::string(info.param.name); });

// The longest stretch, in seconds, in which every 10 ms of a looping theme
// stays below -30 dBFS (RMS over both sides), the end running into the start.
double LongestQuietStretch(const Stereo& music, double* startsAt)
{
    const size_t length = music.left.size();
    const size_t window = kRate / 100, hop = kRate / 1000;
    // Running sums over two rounds of the loop, so a stretch may cross the seam.
    std::vector<double> energy(2 * length + 1, 0.0);
    for (size_t i = 0; i < 2 * length; ++i) {
        const double l = music.left[i % length], r = music.right[i % length];
        energy[i + 1] = energy[i] + 0.5 * (l * l + r * r);
    }
    const double quietBelow = double(window) * std::pow(10.0, -30.0 / 10.0);
    size_t longest = 0, runStart = 0;
    bool inRun = false;
    for (size_t at = 0; at + window <= 2 * length; at += hop) {
        if (energy[at + window] - energy[at] >= quietBelow) {
            inRun = false;
            continue;
        }
        if (!inRun) runStart = at;
        inRun = true;
        if (at + window - runStart > longest) {
            longest = at + window - runStart;
            *startsAt = double(runStart % length) / kRate;
        }
    }
    return double(std::min(longest, length)) / kRate;
}

struct ThemeCase {
    const char* file;
    const char* name;
};

void PrintTo(const ThemeCase& c, std::ostream* out)
{
    *out << c.file;
}

class DataFilesTheme : public ::testing::TestWithParam<ThemeCase> {};

TEST_P(DataFilesTheme, LoopHasNoStretchOf150MsBelowMinus30Dbfs)
{
    const ThemeCase& c = GetParam();
    const Stereo& music = DecodedMusic(c.file);
    ASSERT_GT(music.left.size(), size_t(10 * kRate)) << c.file << " does not decode";
    double startsAt = 0.0;
    const double stretch = LongestQuietStretch(music, &startsAt);
    EXPECT_LT(stretch, 0.150) << c.file << " stays below -30 dBFS for " << stretch * 1000 << " ms from " << startsAt
                              << " s";
}

INSTANTIATE_TEST_SUITE_P(Themes, DataFilesTheme,
                         ::testing::Values(ThemeCase{"mus_d.mp3", "battle"}, ThemeCase{"musu_hap.mp3", "ending"}),
                         [](const ::testing::TestParamInfo<ThemeCase>& info) { return std::string(info.param.name); });

// --- the generator's readers -------------------------------------------------
// A slip in a data source must stop the generator with the file and line it
// is on, never reach an encoder: LAME aborts on NaN samples without saying
// where they came from. Each case below writes small sources with one line
// changed and runs the reader that takes them.

TEST(DatagenNumbers, ParseNumberTakesOnlyFiniteNumbers)
{
    struct Case {
        const char* text;
        bool taken;
    };
    const Case cases[] = {
        {"0", true},       {"-2.5", true},  {"1e-3", true}, {"1e300", true}, {"44100", true},     {"nan", false},
        {"NAN", false},    {"-nan", false}, {"inf", false}, {"-inf", false}, {"infinity", false}, {"1e999", false},
        {"-1e999", false}, {"", false},     {"12x", false}, {"x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        if (c.taken) {
            EXPECT_EQ(datagen::ParseNumber(c.text, "f.txt:3"), std::strtod(c.text, nullptr));
            continue;
        }
        try {
            const double value = datagen::ParseNumber(c.text, "f.txt:3");
            ADD_FAILURE() << "taken as " << value;
        } catch (const datagen::SourceError& error) {
            EXPECT_EQ(std::string(error.what()).rfind("f.txt:3: ", 0), 0u) << error.what();
        }
    }
}

enum class Reader { Score, Sound, Sheet, Sprite };

// One line of a source template; a slot is the line a case may replace.
struct TemplateLine {
    const char* slot;  // nullptr for a fixed line
    const char* text;
};

struct SourceTemplate {
    const char* file;
    std::vector<TemplateLine> lines;
};

const SourceTemplate kTemplates[] = {
    {"score.txt",
     {{nullptr, "tempo 120"},
      {"header", "bar 4"},
      {nullptr, "voice lead wave=pulse"},
      {"voice", "voice pad wave=saw"},
      {nullptr, "section a"},
      {nullptr, "lead | c4/4 d4 e4 f4 |"},
      {"notes", "lead | g4/2 [a4/8]x2 b4/4 |"},  // the voice's second line
      {nullptr, "end"},
      {nullptr, "song a"}}},
    {"effects.txt",
     {{"sound", "sound 0 a.ogg peak=0.5"}, {"layer", "tone wave=sine from=440 len=0.1"}, {nullptr, "end"}}},
    {"sheets.txt", {{"sheet", "sheet out.bmp 4 2 2 2"}, {"tile", "tile 1 a.txt"}, {nullptr, "end"}}},
    {"sprites/a.txt",
     {{"size", "size 2 2"},
      {"colour", "colour x 10 20 30"},
      {nullptr, "colour . none"},
      {nullptr, "grid"},
      {nullptr, "x."},
      {nullptr, ".x"}}},
};

struct SourceCase {
    const char* name;
    Reader reader;
    const char* slot;
    const char* text;
    int line;         // the line the error names; 0 when the sources are good
    const char* key;  // a setting the message must name too, or ""
};

void PrintTo(const SourceCase& c, std::ostream* out)
{
    *out << c.name;
}

const SourceCase kSourceCases[] = {
    // Good sources, some at the edges of their ranges.
    {"good_score", Reader::Score, "", "", 0, ""},
    {"peak_1", Reader::Score, "header", "peak 1", 0, ""},
    {"limit_12", Reader::Score, "header", "limit 12", 0, ""},
    {"tempo_10", Reader::Score, "header", "tempo 10", 0, ""},
    {"whole_and_256th", Reader::Score, "notes", "lead | c4/1 | [c9/256]x256 |", 0, ""},
    {"good_sound", Reader::Sound, "", "", 0, ""},
    {"sound_9_peak_1", Reader::Sound, "sound", "sound 9 a.ogg peak=1", 0, ""},
    {"good_sheet", Reader::Sheet, "", "", 0, ""},
    {"first_tile", Reader::Sheet, "tile", "tile 0 a.txt", 0, ""},
    {"colour_255", Reader::Sprite, "colour", "colour x 255 0 255", 0, ""},

    // The music.
    {"peak_nan", Reader::Score, "header", "peak nan", 2, "peak"},
    {"limit_nan", Reader::Score, "header", "limit nan", 2, "limit"},
    {"limit_minus_inf", Reader::Score, "header", "limit -inf", 2, "limit"},
    {"peak_0", Reader::Score, "header", "peak 0", 2, "peak"},
    {"tempo_0", Reader::Score, "header", "tempo 0", 2, "tempo"},
    {"tempo_negative", Reader::Score, "header", "tempo -120", 2, "tempo"},
    {"tempo_inf", Reader::Score, "header", "tempo inf", 2, "tempo"},
    {"tempo_1e999", Reader::Score, "header", "tempo 1e999", 2, "tempo"},
    {"bar_0", Reader::Score, "header", "bar 0", 2, "bar"},
    {"echo_time_negative", Reader::Score, "header", "echo -1 0.3", 2, "echo"},
    {"echo_feedback_1e999", Reader::Score, "header", "echo 0.75 1e999", 2, "echo"},
    {"echo_feedback_runaway", Reader::Score, "header", "echo 0.75 1.5", 2, "echo"},
    {"voice_gain_nan", Reader::Score, "voice", "voice pad wave=saw gain=nan", 4, "gain"},
    {"voice_attack_0", Reader::Score, "voice", "voice pad wave=saw attack=0", 4, "attack"},
    {"voice_lowpass_minus_inf", Reader::Score, "voice", "voice pad wave=saw lowpass=-inf", 4, "lowpass"},
    {"voice_arp_huge", Reader::Score, "voice", "voice pad wave=saw arp=1e20", 4, "arp"},
    {"voice_arp_half", Reader::Score, "voice", "voice pad wave=saw arp=0.5", 4, "arp"},
    {"voice_unknown_wave", Reader::Score, "voice", "voice pad wave=noise", 4, "noise"},
    {"length_0", Reader::Score, "notes", "lead | c4/0 |", 7, ""},
    {"length_nan", Reader::Score, "notes", "lead | c4/nan |", 7, ""},
    {"length_1e999", Reader::Score, "notes", "lead | c4/1e999 |", 7, ""},
    {"octave_huge", Reader::Score, "notes", "lead | c1e20/1 |", 7, ""},
    {"octave_negative", Reader::Score, "notes", "lead | c-3/1 |", 7, ""},
    {"octave_fraction", Reader::Score, "notes", "lead | c4.5/1 |", 7, ""},
    {"repeat_huge", Reader::Score, "notes", "lead | [c4/1]x1e20 |", 7, "repeat"},
    {"repeat_negative", Reader::Score, "notes", "lead | [c4/1]x-4 |", 7, "repeat"},
    {"nested_repeats_explode", Reader::Score, "notes", "lead | [[c4/1]x1000]x1000 |", 7, ""},
    {"song_too_long", Reader::Score, "notes", "lead | [c4/1]x1000 |", 9, ""},

    // The sound effects.
    {"sound_id_nan", Reader::Sound, "sound", "sound nan a.ogg", 1, ""},
    {"sound_id_huge", Reader::Sound, "sound", "sound 1e20 a.ogg", 1, ""},
    {"sound_id_10", Reader::Sound, "sound", "sound 10 a.ogg", 1, ""},
    {"sound_id_fraction", Reader::Sound, "sound", "sound 2.5 a.ogg", 1, ""},
    {"sound_peak_nan", Reader::Sound, "sound", "sound 0 a.ogg peak=nan", 1, "peak"},
    {"sound_peak_inf", Reader::Sound, "sound", "sound 0 a.ogg peak=inf", 1, "peak"},
    {"layer_from_0", Reader::Sound, "layer", "tone from=0 len=0.1", 2, "from"},
    {"layer_len_nan", Reader::Sound, "layer", "tone from=440 len=nan", 2, "len"},
    {"layer_len_negative", Reader::Sound, "layer", "tone from=440 len=-1", 2, "len"},
    {"layer_len_1e999", Reader::Sound, "layer", "tone from=440 len=1e999", 2, "len"},
    {"layer_at_far", Reader::Sound, "layer", "tone from=440 len=0.1 at=1e9", 2, "at"},
    {"layer_gain_nan", Reader::Sound, "layer", "noise len=0.1 gain=nan", 2, "gain"},
    {"layer_lowpass_negative", Reader::Sound, "layer", "noise len=0.1 lowpass=-100", 2, "lowpass"},
    {"layer_curve_negative", Reader::Sound, "layer", "tone from=440 to=880 len=0.1 curve=-1", 2, "curve"},
    {"layer_repeat_huge", Reader::Sound, "layer", "tone from=440 len=0.1 repeat=1e20", 2, "repeat"},
    {"layer_repeat_negative", Reader::Sound, "layer", "tone from=440 len=0.1 repeat=-3", 2, "repeat"},
    {"layer_every_inf", Reader::Sound, "layer", "tone from=440 len=0.1 repeat=2 every=inf", 2, "every"},
    {"layer_runs_on", Reader::Sound, "layer", "tone from=440 len=1 repeat=100 every=1", 2, ""},
    {"sound_silent", Reader::Sound, "layer", "tone from=440 len=0.1 gain=0", 3, ""},

    // The tile sheets and sprites.
    {"sheet_width_nan", Reader::Sheet, "sheet", "sheet out.bmp nan 2 2 2", 1, "width"},
    {"sheet_width_huge", Reader::Sheet, "sheet", "sheet out.bmp 1e20 2 2 2", 1, "width"},
    {"sheet_width_negative", Reader::Sheet, "sheet", "sheet out.bmp -4 2 2 2", 1, "width"},
    {"sheet_too_wide", Reader::Sheet, "sheet", "sheet out.bmp 8192 2 2 2", 1, "width"},
    {"tile_width_0", Reader::Sheet, "sheet", "sheet out.bmp 4 2 0 2", 1, "tile width"},
    {"tile_height_1e999", Reader::Sheet, "sheet", "sheet out.bmp 4 2 2 1e999", 1, "tile height"},
    {"tile_index_nan", Reader::Sheet, "tile", "tile nan a.txt", 2, "tile index"},
    {"tile_index_huge", Reader::Sheet, "tile", "tile 1e20 a.txt", 2, "tile index"},
    {"tile_index_negative", Reader::Sheet, "tile", "tile -1 a.txt", 2, "tile index"},
    {"tile_index_past_the_sheet", Reader::Sheet, "tile", "tile 2 a.txt", 2, "tile index"},
    {"tile_index_fraction", Reader::Sheet, "tile", "tile 0.5 a.txt", 2, "tile index"},
    {"sprite_width_nan", Reader::Sprite, "size", "size nan 2", 1, "width"},
    {"sprite_height_huge", Reader::Sprite, "size", "size 2 1e20", 1, "height"},
    {"sprite_width_negative", Reader::Sprite, "size", "size -2 2", 1, "width"},
    {"sprite_width_0", Reader::Sprite, "size", "size 0 2", 1, "width"},
    {"colour_300", Reader::Sprite, "colour", "colour x 300 0 0", 2, "red"},
    {"colour_nan", Reader::Sprite, "colour", "colour x nan 0 0", 2, "red"},
    {"colour_negative", Reader::Sprite, "colour", "colour x 10 -1 0", 2, "green"},
    {"colour_1e999", Reader::Sprite, "colour", "colour x 10 20 1e999", 2, "blue"},
    {"colour_fraction", Reader::Sprite, "colour", "colour x 10.5 20 30", 2, "red"},
};

class DatagenSource : public ::testing::TestWithParam<SourceCase> {};

TEST_P(DatagenSource, BadNumberNamesItsFileAndLine)
{
    const SourceCase& c = GetParam();
    ScratchDir dir;
    std::filesystem::create_directory("sprites");
    std::filesystem::create_directory("out");
    for (const SourceTemplate& source : kTemplates) {
        std::string text;
        for (const TemplateLine& line : source.lines) {
            const bool replaced = line.slot != nullptr && std::string(line.slot) == c.slot;
            text += std::string(replaced ? c.text : line.text) + "\n";
        }
        dir.Write(source.file, text);
    }
    const char* file = c.reader == Reader::Score   ? "score.txt"
                       : c.reader == Reader::Sound ? "effects.txt"
                       : c.reader == Reader::Sheet ? "sheets.txt"
                                                   : "sprites/a.txt";
    std::string message;
    try {
        switch (c.reader) {
        case Reader::Score:
            datagen::LoadScore("score.txt");
            break;
        case Reader::Sound:
            datagen::RenderSoundEffects("effects.txt");
            break;
        case Reader::Sheet:
        case Reader::Sprite:
            datagen::BuildSheets("sheets.txt", "sprites", "out");
            break;
        }
    } catch (const datagen::SourceError& error) {
        message = error.what();
    }
    const bool sheetWritten = std::filesystem::exists("out/out.bmp");
    if (c.line == 0) {
        EXPECT_EQ(message, "");
        EXPECT_EQ(sheetWritten, c.reader == Reader::Sheet || c.reader == Reader::Sprite);
        return;
    }
    // "file:line: ..." or, for a key=value setting, "file:line (key): ...".
    const std::string place = std::string(file) + ":" + std::to_string(c.line);
    EXPECT_TRUE(message.rfind(place + ":", 0) == 0 || message.rfind(place + " ", 0) == 0)
        << "wanted " << place << ", got \"" << message << "\"";
    EXPECT_NE(message.find(c.key), std::string::npos) << "wanted " << c.key << " in \"" << message << "\"";
    EXPECT_FALSE(sheetWritten) << "a sheet was written from a bad source";
}

INSTANTIATE_TEST_SUITE_P(Sources, DatagenSource, ::testing::ValuesIn(kSourceCases),
                         [](const ::testing::TestParamInfo<SourceCase>& info) { return std::string(info.param.name); });

// --- the generator as a program ---------------------------------------------
// Each run is bounded in CPU time, in time on the clock (a run held up waiting
// uses no CPU) and in memory, so a case that would run long or grow fails
// rather than stalls the tests or the machine. Most runs take small sources
// of their own, quick to generate, in which the screen setting is padded to
// be the largest file: a file-size limit can then let every other file
// through and stop at it.
//
// The time limits only tell a runaway from a finished run, on any machine and
// under any load: the longest run, sixteen long voices, takes under 3 s of
// CPU in the sanitizer build. A case that grows is caught by the memory
// limit, not by the time it takes.

constexpr rlim_t kCpuSeconds = 60;
constexpr unsigned kClockSeconds = 300;
constexpr rlim_t kMemoryMegabytes = 1024;

// The sanitizers reserve far more address space than they use, so under them
// the limit is on the memory in use, which they watch themselves.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Sets the limits of the calling process; false when one cannot be set.
bool LimitThisProcess()
{
    const rlimit cpu{kCpuSeconds, kCpuSeconds + 1};
    const rlimit memory{kMemoryMegabytes << 20, kMemoryMegabytes << 20};
    if (setrlimit(RLIMIT_CPU, &cpu) != 0 || (!kSanitized && setrlimit(RLIMIT_AS, &memory) != 0)) return false;
    alarm(kClockSeconds);
    return true;
}

// The environment for a bounded run, made before the fork.
std::vector<std::string> BoundedEnvironment()
{
    std::vector<std::string> environment;
    std::string sanitizer;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("ASAN_OPTIONS=", 0) == 0)
            sanitizer = text;
        else
            environment.push_back(text);
    }
    if (kSanitized) {
        const std::string limit = "hard_rss_limit_mb=" + std::to_string(kMemoryMegabytes) +
                                  ":max_allocation_size_mb=" + std::to_string(kMemoryMegabytes);
        sanitizer = sanitizer.empty() ? "ASAN_OPTIONS=" + limit : sanitizer + ":" + limit;
    }
    if (!sanitizer.empty()) environment.push_back(sanitizer);
    return environment;
}

const char* const kSmallSprite = "size 2 2\ncolour x 10 20 30\ncolour . none\ngrid\nx.\n.x\n";
const char* const kSmallScore = "tempo 1000\nbar 1\nvoice lead\nsection a\nlead | c4/4 |\nend\nsong a\nloop\n";

std::string PaddedScreenSetting()
{
    std::string text;
    for (int i = 0; i < 100; ++i) text += "# a comment line to make the screen setting the largest file\n";
    return text + "S:0\n";
}

void WriteSmallSources(const ScratchDir& dir)
{
    dir.Write("data/sprites/sheets.txt",
              "sheet tilebmp.bmp 40 40 2 2\ntile 1 a.txt\nend\nsheet tileteki.bmp 4 2 2 2\ntile 0 a.txt\nend\n");
    dir.Write("data/sprites/a.txt", kSmallSprite);
    dir.Write("data/sound/effects.txt", "sound 0 a.ogg peak=0.5\ntone wave=sine from=440 len=0.1\nend\n");
    dir.Write("data/music/battle.txt", kSmallScore);
    dir.Write("data/music/ending.txt", kSmallScore);
    dir.Write("data/config/zscrcnf.txt", PaddedScreenSetting());
}

struct DatagenRun {
    int status = -1;  // the exit status; -1 when it died of a signal
    int signal = 0;
    std::string errors;
};

// Runs the generator, without a shell, on data/ into out in the current
// folder: stdout to /dev/null or /dev/full, each file it writes limited to
// fileSize bytes (SIGXFSZ ignored, so a write past it fails as on a full disk).
DatagenRun RunDatagen(const std::string& out, rlim_t fileSize = RLIM_INFINITY, bool stdoutFull = false)
{
    const std::vector<std::string> environment = BoundedEnvironment();
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    const char* const argv[] = {QUORVANE_DATAGEN, "data", out.c_str(), nullptr};
    const pid_t child = fork();
    if (child == 0) {
        const int output = open(stdoutFull ? "/dev/full" : "/dev/null", O_WRONLY);
        const int errors = open("errors.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (output < 0 || errors < 0 || dup2(output, 1) < 0 || dup2(errors, 2) < 0) _exit(126);
        const rlimit size{fileSize, fileSize};
        if (!LimitThisProcess() || setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(126);
        signal(SIGXFSZ, SIG_IGN);
        execve(QUORVANE_DATAGEN, const_cast<char* const*>(argv), envp.data());
        _exit(127);
    }
    DatagenRun run;
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "cannot run " << QUORVANE_DATAGEN;
        return run;
    }
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.errors = ReadFile("errors.txt");
    return run;
}

// Every file under a folder, by its path there, with its bytes.
std::map<std::string, std::string> FilesIn(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    if (!std::filesystem::exists(folder)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_directory()) {
            files[std::filesystem::relative(entry.path(), folder).string()] = ReadFile(entry.path());
        }
    }
    return files;
}

// One line on stderr that starts with the program's name and the place, and
// gives the reason.
void ExpectOneLine(const std::string& errors, const std::string& place, const std::string& reason)
{
    EXPECT_EQ(errors.rfind("quorvane-datagen: " + place, 0), 0u) << "wanted " << place << ", got \"" << errors << "\"";
    EXPECT_NE(errors.find(reason), std::string::npos) << "wanted " << reason << ", got \"" << errors << "\"";
    EXPECT_TRUE(!errors.empty() && errors.find('\n') == errors.size() - 1) << "not one line: \"" << errors << "\"";
}

// The whole program on a copy of the real sources: a bad number is an exit
// with a message, and the music it would have made is not written.
TEST(DatagenProgram, NanPeakInTheBattleThemeStopsWithItsLine)
{
    ScratchDir dir;
    std::filesystem::copy(std::filesystem::path(QUORVANE_SOURCE_DIR) / "data", "data",
                          std::filesystem::copy_options::recursive);
    std::ifstream in("data/music/battle.txt");
    std::string text, line;
    int number = 0, peakLine = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.rfind("peak ", 0) == 0) {
            line = "peak nan";
            peakLine = number;
        }
        text += line + "\n";
    }
    in.close();
    ASSERT_GT(peakLine, 0) << "the battle theme has no peak line";
    dir.Write("data/music/battle.txt", text);

    const DatagenRun run = RunDatagen("game");
    ASSERT_EQ(run.signal, 0) << "the generator died of signal " << run.signal;
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("data/music/battle.txt:" + std::to_string(peakLine)), std::string::npos) << run.errors;
    EXPECT_FALSE(std::filesystem::exists("game/mus_d.mp3"));
}

struct WriteCase {
    const char* name;
    const char* cut;   // the file a file-size limit stops, or "" for none
    bool stdoutFull;   // stdout on /dev/full
    bool formerRun;    // the folder holds a whole former run
    const char* file;  // what the message names
    const char* reason;
};

void PrintTo(const WriteCase& c, std::ostream* out)
{
    *out << c.name;
}

const WriteCase kWriteCases[] = {
    // The disk that holds every file but the screen setting, written last.
    {"screen_setting_cut", "zscrcnf.txt", false, false, "out/zscrcnf.txt", "File too large"},
    {"screen_setting_cut_over_a_former_run", "zscrcnf.txt", false, true, "out/zscrcnf.txt", "File too large"},
    // A smaller one that stops the first file.
    {"tile_sheet_cut", "tilebmp.bmp", false, false, "out/tilebmp.bmp", "File too large"},
    {"tile_sheet_cut_over_a_former_run", "tilebmp.bmp", false, true, "out/tilebmp.bmp", "File too large"},
    // The summary waits in the buffer and fails at the last flush.
    {"stdout_full", "", true, false, "standard output", "No space left on device"},
};

class DatagenWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(DatagenWrite, FailedWriteStopsAndLeavesNoCutFile)
{
    const WriteCase& c = GetParam();
    ScratchDir dir;
    WriteSmallSources(dir);
    const DatagenRun good = RunDatagen("good");
    ASSERT_EQ(good.status, 0) << good.errors;
    const std::map<std::string, std::string> made = FilesIn("good");

    // The limit lets through every file smaller than the one to cut.
    rlim_t limit = RLIM_INFINITY;
    if (*c.cut != '\0') {
        ASSERT_EQ(made.count(c.cut), 1u) << c.cut << " is not made";
        const size_t cutSize = made.at(c.cut).size();
        size_t below = cutSize / 2;
        for (const auto& [name, bytes] : made) {
            if (bytes.size() < cutSize) below = std::max(below, bytes.size());
        }
        limit = below;
    }
    if (c.formerRun) std::filesystem::copy("good", "out", std::filesystem::copy_options::recursive);

    const DatagenRun run = RunDatagen("out", limit, c.stdoutFull);
    EXPECT_EQ(run.signal, 0) << "the generator died of signal " << run.signal;
    EXPECT_EQ(run.status, 1);
    ExpectOneLine(run.errors, c.file, c.reason);
    // Whatever is there is whole: a former run's file as it was, or one made
    // whole; no partial file is left beside them.
    const std::map<std::string, std::string> left = FilesIn("out");
    for (const auto& [name, bytes] : left) {
        auto wanted = made.find(name);
        if (wanted == made.end()) {
            ADD_FAILURE() << "left " << name << ", " << bytes.size() << " bytes";
        } else {
            EXPECT_TRUE(bytes == wanted->second)
                << name << " holds " << bytes.size() << " bytes, not its " << wanted->second.size();
        }
    }
    if (c.formerRun) {
        EXPECT_EQ(left.size(), made.size()) << "a former file is gone";
    } else if (*c.cut != '\0') {
        EXPECT_EQ(left.count(c.cut), 0u) << c.cut << " was left";
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, DatagenWrite, ::testing::ValuesIn(kWriteCases),
                         [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// A song of 12000 s in a few lines: refused from the score as written, before
// its 12.8 million notes are made.
std::string LongScore()
{
    std::string song = "song";
    for (int i = 0; i < 200; ++i) song += " a";
    return "tempo 1000\nbar 4\nvoice lead\nsection a\nlead [[c4/256]x1000]x64\nend\n" + song + "\n";
}

// One note written with 20,000 soften marks, a score of 20 KB, played 100,000
// times: 1875 s. Copying the note's text each time it plays took gigabytes.
std::string MarkedScore()
{
    return "tempo 100\nbar 1\nvoice lead\nsection a\nlead [ [ c4/128" + std::string(20000, '\'') +
           " ]x1000 ]x100\nend\nsong a\n";
}

// A chord of 2000 keys played 100,000 times in 94 s: each note would hold its
// own copy of the keys, and each key be a tone of its own.
std::string ManyKeyScore()
{
    std::string chord = "c4";
    for (int i = 1; i < 2000; ++i) chord += "+c4";
    return "tempo 1000\nbar 0.5\nvoice lead\nsection a\nlead [ [ " + chord + "/256 ]x1000 ]x100\nend\nsong a\n";
}

// 64 voices over a song of 300 s: every voice is rendered whole, 100 MB each.
std::string ManyVoiceScore()
{
    std::string text = "tempo 1000\nbar 4\n";
    for (int i = 0; i < 64; ++i) text += "voice v" + std::to_string(i) + "\n";
    return text + "section a\nv0 [[c4/1]x250]x5\nend\nsong a\n";
}

// The scores below each last a few seconds at most but take many times that
// to render: short notes whose sounds run on long after them. At tempo 1000
// a 256th note lasts under a millisecond.

// 100,000 notes with a release of 10 s: a million seconds of sound, a
// quarter of an hour to render.
std::string LongReleaseScore()
{
    return "tempo 1000\nbar 0.5\nvoice lead release=10\nsection a\nlead [[c4/256]x1000]x100\nend\nsong a\n";
}

// Chords of 16 keys on a detuned voice, two oscillators a key: 320 notes of
// 32 s each.
std::string DetunedChordScore()
{
    std::string chord = "c4";
    for (int i = 1; i < 16; ++i) chord += "+c4";
    return "tempo 1000\nbar 1\nvoice lead detune=5 release=1\nsection a\nlead [" + chord + "/64]x320\nend\nsong a\n";
}

// One arpeggio over four whole notes at 256 tones a whole note: 1025 tones
// of 10 s each.
std::string LongArpeggioScore()
{
    return "tempo 1000\nbar 4\nvoice lead arp=256 release=10\nsection a\nlead c4,e4/1 - - -\nend\nsong a\n";
}

// 480 hits of 16 crash cymbals, 1.6 s each.
std::string CrashScore()
{
    std::string hit = "c";
    for (int i = 1; i < 16; ++i) hit += "+c";
    return "tempo 1000\nbar 1\nvoice drums kit\nsection a\ndrums [" + hit + "/16]x480\nend\nsong a\n";
}

// Each accent multiplies a note's velocity by 1.3: after 3000 it is infinite,
// its samples are NaN, and LAME aborted on them.
std::string AccentedScore()
{
    return "tempo 1000\nbar 1\nvoice lead\nsection a\nlead | c4/4" + std::string(3000, '!') + " |\nend\nsong a\n";
}

// A gain in range, but so small that the song's peak cannot be scaled up to
// full: the samples became NaN, and LAME aborted on them.
std::string TooQuietScore()
{
    return "tempo 1000\nbar 1\nvoice lead gain=1e-320\nsection a\nlead | c4/4 |\nend\nsong a\nloop\n";
}

// Sound effects whose second line is unknown: escape codes that would clear
// a terminal and turn it red, or 20,000 bytes.
std::string EscapeCodeEffects()
{
    return "sound 0 a.ogg peak=0.5\n\033[2J\033[31mRED\n";
}
std::string LongLineEffects()
{
    std::string line;
    for (int i = 0; i < 2000; ++i) line += "0123456789";
    return "sound 0 a.ogg peak=0.5\n" + line + "\n";
}

// What is put in a source's place.
enum class Put { Folder, Fifo, LinkToDevZero, Score, Text };

struct RefusalCase {
    const char* name;
    const char* source;      // under data/
    Put put;                 // in its place
    std::string (*score)();  // for Put::Score, and Put::Text in any other source
    const char* place;       // the start of the message
    const char* reason;
    const char* unmade;  // the file made from it
};

void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << c.name;
}

const RefusalCase kRefusalCases[] = {
    {"screen_setting_folder", "config/zscrcnf.txt", Put::Folder, nullptr, "data/config/zscrcnf.txt: ", "Is a directory",
     "zscrcnf.txt"},
    {"effects_folder", "sound/effects.txt", Put::Folder, nullptr, "data/sound/effects.txt: ", "Is a directory",
     "asndcnf.txt"},
    {"sheets_folder", "sprites/sheets.txt", Put::Folder, nullptr, "data/sprites/sheets.txt: ", "Is a directory",
     "tilebmp.bmp"},
    {"sprite_folder", "sprites/a.txt", Put::Folder, nullptr, "data/sprites/a.txt: ", "Is a directory", "tilebmp.bmp"},
    {"score_folder", "music/battle.txt", Put::Folder, nullptr, "data/music/battle.txt: ", "Is a directory",
     "mus_d.mp3"},
    // A FIFO held the generator up waiting for a writer; a device that never
    // ends filled the memory.
    {"score_fifo", "music/battle.txt", Put::Fifo, nullptr,
     "data/music/battle.txt: ", "cannot read: it is a FIFO, not a regular file", "mus_d.mp3"},
    {"sprite_fifo", "sprites/a.txt", Put::Fifo, nullptr,
     "data/sprites/a.txt: ", "cannot read: it is a FIFO, not a regular file", "tilebmp.bmp"},
    {"screen_setting_link_to_dev_zero", "config/zscrcnf.txt", Put::LinkToDevZero, nullptr,
     "data/config/zscrcnf.txt: ", "cannot read: it is a character device, not a regular file", "zscrcnf.txt"},
    {"song_too_long", "music/battle.txt", Put::Score, LongScore,
     "data/music/battle.txt:7: ", "song lasts 12000 s, more than 300 s", "mus_d.mp3"},
    {"song_of_marked_notes_too_long", "music/battle.txt", Put::Score, MarkedScore,
     "data/music/battle.txt:7: ", "song lasts 1875 s, more than 300 s", "mus_d.mp3"},
    {"chord_of_2000_keys", "music/battle.txt", Put::Score, ManyKeyScore,
     "data/music/battle.txt:5: ", "a note has more than 16 keys", "mus_d.mp3"},
    {"64_voices", "music/battle.txt", Put::Score, ManyVoiceScore, "data/music/battle.txt:19: ", "more than 16 voices",
     "mus_d.mp3"},
    // Refused from the notes as laid out, before a render that would run past
    // the time limit.
    {"notes_with_long_releases", "music/battle.txt", Put::Score, LongReleaseScore,
     "data/music/battle.txt:7: ", "song sounds 1000084 s of notes, more than 7200 s", "mus_d.mp3"},
    {"detuned_chords", "music/battle.txt", Put::Score, DetunedChordScore,
     "data/music/battle.txt:7: ", "song sounds 10274 s of notes, more than 7200 s", "mus_d.mp3"},
    {"long_arpeggio", "music/battle.txt", Put::Score, LongArpeggioScore,
     "data/music/battle.txt:7: ", "song sounds 10250 s of notes, more than 7200 s", "mus_d.mp3"},
    {"crash_chords", "music/battle.txt", Put::Score, CrashScore,
     "data/music/battle.txt:7: ", "song sounds 12288 s of notes, more than 7200 s", "mus_d.mp3"},
    {"3000_accents", "music/battle.txt", Put::Score, AccentedScore,
     "data/music/battle.txt:5: ", "a note has more than 16 accents", "mus_d.mp3"},
    // A bad line is quoted harmless to a terminal, in a line of its own.
    {"line_of_escape_codes", "sound/effects.txt", Put::Text, EscapeCodeEffects,
     "data/sound/effects.txt:2: ", "unknown line: \\x1b[2J\\x1b[31mRED\n", "asndcnf.txt"},
    {"line_past_80_bytes", "sound/effects.txt", Put::Text, LongLineEffects, "data/sound/effects.txt:2: ",
     "unknown line: 01234567890123456789012345678901234567890123456789012345678901234567890123456789...\n",
     "asndcnf.txt"},
    // Stopped before the encoder, naming the file it was to make.
    {"song_too_quiet_to_scale", "music/battle.txt", Put::Score, TooQuietScore,
     "out/mus_d.mp3: ", "cannot encode: a sample is not a finite number", "mus_d.mp3"},
};

class DatagenRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(DatagenRefusal, SourceItCannotUseStopsItWithTheFileAndReason)
{
    const RefusalCase& c = GetParam();
    ScratchDir dir;
    WriteSmallSources(dir);
    const std::filesystem::path source = std::filesystem::path("data") / c.source;
    if (c.put != Put::Score && c.put != Put::Text) std::filesystem::remove(source);
    switch (c.put) {
    case Put::Folder:
        std::filesystem::create_directory(source);
        break;
    case Put::Fifo:
        ASSERT_EQ(mkfifo(source.c_str(), 0644), 0) << std::strerror(errno);
        break;
    case Put::LinkToDevZero:
        std::filesystem::create_symlink("/dev/zero", source);
        break;
    case Put::Score:
    case Put::Text:
        dir.Write(source.string(), c.score());
        break;
    }
    const DatagenRun run = RunDatagen("out");
    EXPECT_EQ(run.signal, 0) << "the generator died of signal " << run.signal;
    EXPECT_EQ(run.status, 1);
    ExpectOneLine(run.errors, c.place, c.reason);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path("out") / c.unmade)) << c.unmade << " was made";
}

INSTANTIATE_TEST_SUITE_P(Sources, DatagenRefusal, ::testing::ValuesIn(kRefusalCases),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                             return std::string(info.param.name);
                         });

// Within the limit, at tempo 1000: 5000 quarter notes, 300 s to the bit. Of
// them 4878.9375 come from a 20 KB note and the note after it, played 39,000
// times: the first time at the whole note in force before them, then at the
// 64th the group sets.
std::string MarkedScoreAtTheLimit()
{
    return "tempo 1000\nbar 1\nvoice lead\nsection a\nlead e4/1 [ [ c4" + std::string(20000, '\'') +
           " d4/64 ]x1000 ]x39 g4/64 [a4/1]x29 b4/4\nend\nsong a\n";
}

// Runs work in a child bounded as the generator's runs are: what it returns,
// or the error it throws, comes back as text.
std::string InBoundedChild(const std::function<std::string()>& work)
{
    const pid_t child = fork();
    if (child == 0) {
        std::ofstream result("result.txt");
        if (!LimitThisProcess()) _exit(126);
        try {
            result << work();
        } catch (const std::exception& error) {
            result << error.what();
        }
        result.close();
        _exit(result ? 0 : 126);
    }
    int status = 0;
    if (child <= 0 || waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "cannot run the child: " << std::strerror(errno);
        return "";
    }
    if (!WIFEXITED(status)) {
        ADD_FAILURE() << "the child died of signal " << WTERMSIG(status);
        return "";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
    return ReadFile("result.txt");
}

// Laid out from the note as read once.
TEST(DatagenScore, SongAtTheLimitFromOneLongNoteIsLaidOutWithinBounds)
{
    ScratchDir dir;
    dir.Write("score.txt", MarkedScoreAtTheLimit());
    const std::string result = InBoundedChild([] {
        const datagen::Score score = datagen::LoadScore("score.txt");
        const std::vector<datagen::NoteEvent>& notes = score.notes;
        std::ostringstream text;
        text << score.length << " quarter notes, " << notes.size() << " notes";
        if (notes.size() > 3) {
            text << "; the second at " << notes[1].start << " for " << notes[1].length << ", the fourth at "
                 << notes[3].start << " for " << notes[3].length << ", the last at " << notes.back().start;
        }
        return text.str();
    });
    EXPECT_EQ(result,
              "5000 quarter notes, 78032 notes; the second at 4 for 4, the fourth at 8.0625 for 0.0625, the last at "
              "4999");
}

// Sixteen voices through a song of 192 s, a note each and then rests. Every
// voice was rendered whole before any was mixed in: 16 tracks of 69 MB.
TEST(DatagenScore, SixteenLongVoicesRenderWithinBounds)
{
    ScratchDir dir;
    std::string text = "tempo 1000\nbar 4\n";
    for (int i = 0; i < 16; ++i) text += "voice v" + std::to_string(i) + "\n";
    text += "section a\n";
    for (int i = 0; i < 16; ++i) text += "v" + std::to_string(i) + " c4/16 r r/8 r/4 r/2 [r/1]x799\n";
    dir.Write("score.txt", text + "end\nsong a\n");
    const std::string result = InBoundedChild([] {
        const datagen::StereoSamples samples = datagen::RenderScore(datagen::LoadScore("score.txt"));
        return std::to_string(samples.left.size()) + " samples";
    });
    EXPECT_EQ(result, "8467200 samples");
}

// Softened 1200 times, a note's velocity fell below the smallest normal
// double: the song's samples became NaN when scaled to its peak.
TEST(DatagenScore, NoteSoftenedPastSilenceIsScaledToThePeak)
{
    ScratchDir dir;
    dir.Write("score.txt", "tempo 1000\nbar 1\nvoice lead\nsection a\nlead | c4/4" + std::string(1200, '\'') +
                               " |\nend\nsong a\nloop\n");
    const datagen::Score score = datagen::LoadScore("score.txt");
    const datagen::StereoSamples samples = datagen::RenderScore(score);
    ASSERT_FALSE(samples.left.empty());
    size_t notFinite = 0;
    float peak = 0.0f;
    for (const std::vector<float>* side : {&samples.left, &samples.right}) {
        for (float sample : *side) {
            if (!std::isfinite(sample)) ++notFinite;
            peak = std::max(peak, std::abs(sample));
        }
    }
    EXPECT_EQ(notFinite, 0u);
    EXPECT_NEAR(peak, score.peak, 1e-6);
}

}  // namespace
