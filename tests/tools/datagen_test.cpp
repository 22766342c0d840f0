// Checks the generated game folder: the tile sheets' layout and transparent
// background, the sound configuration against the files it names, the
// formats and lengths of the sound and music files, and how the sounds mix.

#include <gtest/gtest.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kGameDir = QUORVANE_GAME_DIR;

std::string ReadGameFile(const std::string& name)
{
    std::ifstream in(kGameDir + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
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
    s.bytes = ReadGameFile(name);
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
    std::string png = ReadGameFile("bmpaa.png");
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
    std::istringstream config(ReadGameFile("asndcnf.txt"));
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
        std::string ogg = ReadGameFile("sound/" + line.substr(4));
        ASSERT_GE(ogg.size(), 64u) << line;
        EXPECT_EQ(ogg.substr(0, 4), "OggS") << line;
        EXPECT_EQ(ogg.substr(28, 7), std::string("\x01vorbis", 7)) << line;
    }
    EXPECT_TRUE(sawComment);
    EXPECT_EQ(ids, (std::set<int>{0, 1, 2, 3, 5, 6, 7, 8}));
}

TEST(DataFiles, ScreenConfigDefaultsToTheDoubledWindow)
{
    std::istringstream config(ReadGameFile("zscrcnf.txt"));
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
    const double battle = Mp3Seconds(ReadGameFile("mus_d.mp3"));
    EXPECT_GE(battle, 30.0);
    EXPECT_LE(battle, 91.0);
    const double ending = Mp3Seconds(ReadGameFile("musu_hap.mp3"));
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
    if (ov_fopen((kGameDir + "/" + name).c_str(), &file) != 0) return out;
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
    if (mpg123_open(mp3, (kGameDir + "/" + name).c_str()) == MPG123_OK) {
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

const Stereo& BattleTheme()
{
    static const Stereo theme = DecodeMp3("mus_d.mp3");
    return theme;
}

// Every effect the sound configuration names, by id, decoded.
const std::map<int, std::vector<float>>& EffectsById()
{
    static const std::map<int, std::vector<float>> effects = [] {
        std::map<int, std::vector<float>> byId;
        std::istringstream config(ReadGameFile("asndcnf.txt"));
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
    const Stereo music = DecodeMp3(c.file);
    ASSERT_GT(music.left.size(), size_t(10 * kRate)) << c.file << " does not decode";
    double startsAt = 0.0;
    const double stretch = LongestQuietStretch(music, &startsAt);
    EXPECT_LT(stretch, 0.150) << c.file << " stays below -30 dBFS for " << stretch * 1000 << " ms from " << startsAt
                              << " s";
}

INSTANTIATE_TEST_SUITE_P(Themes, DataFilesTheme,
                         ::testing::Values(ThemeCase{"mus_d.mp3", "battle"}, ThemeCase{"musu_hap.mp3", "ending"}),
                         [](const ::testing::TestParamInfo<ThemeCase>& info) { return std::string(info.param.name); });

}  // namespace
