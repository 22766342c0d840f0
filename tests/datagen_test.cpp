// Checks the generated game folder: the tile sheets' layout and transparent
// background, the sound configuration against the files it names, and the
// formats and lengths of the sound and music files.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Set at compile time; every file name below is taken relative to it.
const std::string kGameDir = QUORVANE_GAME_DIR;

// A file that cannot be opened gives an empty string, which the callers' size checks then reject.
std::string ReadGameFile(const std::string& name) {
  std::ifstream in(kGameDir + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Little-endian, as BMP stores its fields. The caller must make sure bytes at+3 exist.
uint32_t Le32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
         uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

// Big-endian, as the PNG and MP3 fields below use.
uint32_t Be32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
         uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
}

struct Sheet {
  int width = 0, height = 0;
  std::string bytes;
  uint32_t dataOffset = 0, rowBytes = 0;
  // The row offset flips y so that y counts from the top: with height 64, y 0 is stored row 63.
  // Each pixel is 3 bytes, and the magenta test checks bytes of 255, 0 and 255.
  bool IsMagenta(int x, int y) const {  // rows are stored bottom-up
    size_t at = dataOffset + size_t(height - 1 - y) * rowBytes + size_t(x) * 3;
    return uint8_t(bytes[at]) == 255 && uint8_t(bytes[at + 1]) == 0 && uint8_t(bytes[at + 2]) == 255;
  }
};

// Checks the BMP header at fixed offsets: 10 for the pixel data offset, 18 and 22 for width and
// height, 28 for bit depth and 30 for compression. A file under 54 bytes returns a sheet of width
// 0, so the callers' width ASSERT stops them.
Sheet LoadSheet(const std::string& name, int width, int height) {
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
  // Rows are padded to a multiple of 4 bytes. For example, width 5 gives 15 bytes, padded to 16;
  // width 320 gives 960, already aligned.
  s.rowBytes = (uint32_t(width) * 3 + 3) & ~3u;
  // Only an EXPECT, so callers check the size again with ASSERT before reading pixels.
  EXPECT_GE(s.bytes.size(), s.dataOffset + s.rowBytes * uint32_t(height)) << name << " is cut short";
  return s;
}

struct TileCase {
  const char* file;
  int width, height, tileSize;
  // Tile numbers, counted row by row from the top left.
  std::set<int> used;
};

// Lets gtest print a case by its file name alone.
void PrintTo(const TileCase& c, std::ostream* os) { *os << c.file; }

class DataFilesSheet : public ::testing::TestWithParam<TileCase> {};

TEST_P(DataFilesSheet, UsedTilesHaveMagentaCornersAndArtUnusedTilesAreBlank) {
  const TileCase& c = GetParam();
  Sheet sheet = LoadSheet(c.file, c.width, c.height);
  ASSERT_EQ(sheet.width, c.width);
  ASSERT_GE(sheet.bytes.size(), sheet.dataOffset + sheet.rowBytes * uint32_t(c.height));
  // For tilebmp, 320/32 gives 10 tiles across and 2 rows, so tile 10 starts at (0, 32).
  const int across = c.width / c.tileSize;
  for (int tile = 0; tile < across * (c.height / c.tileSize); ++tile) {
    const int left = (tile % across) * c.tileSize, top = (tile / across) * c.tileSize;
    int drawn = 0;
    for (int y = 0; y < c.tileSize; ++y) {
      for (int x = 0; x < c.tileSize; ++x) drawn += sheet.IsMagenta(left + x, top + y) ? 0 : 1;
    }
    // An unused tile must be wholly magenta.
    if (c.used.count(tile) == 0) {
      EXPECT_EQ(drawn, 0) << c.file << " tile " << tile << " should be empty";
      continue;
    }
    // A tile with a drawn corner would show a square edge in the game.
    const int far = c.tileSize - 1;
    EXPECT_TRUE(sheet.IsMagenta(left, top) && sheet.IsMagenta(left + far, top) &&
                sheet.IsMagenta(left, top + far) && sheet.IsMagenta(left + far, top + far))
        << c.file << " tile " << tile << " has a drawn corner";
    // More than an eighth of a tile must be drawn: over 128 pixels for a 32-pixel tile, over 512
    // for a 64-pixel tile.
    EXPECT_GT(drawn, c.tileSize * c.tileSize / 8) << c.file << " tile " << tile << " is nearly empty";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, DataFilesSheet,
    ::testing::Values(TileCase{"tilebmp.bmp", 320, 64, 32, {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12}},
                      TileCase{"tileteki.bmp", 512, 64, 64, {0, 1, 2, 3, 4, 5, 6, 7}}),
    [](const ::testing::TestParamInfo<TileCase>& info) {
      // The test name is the file name up to its first dot, for example "tilebmp".
      return std::string(info.param.file).substr(0, std::string(info.param.file).find('.'));
    });

TEST(DataFiles, CursorTileIsCentredOnItsHotspot) {
  // The game draws the cursor tile at the cursor point minus 16, so the
  // aimed-at point is the tile's middle and must be drawn.
  Sheet sheet = LoadSheet("tilebmp.bmp", 320, 64);
  ASSERT_GE(sheet.bytes.size(), sheet.dataOffset + sheet.rowBytes * 64u);
  // Tile 10, the first of the second row, spans (0, 32) to (31, 63), so (16, 48) and (15, 47) are
  // the pixels next to its middle.
  EXPECT_FALSE(sheet.IsMagenta(0 * 32 + 16, 32 + 16));
  EXPECT_FALSE(sheet.IsMagenta(0 * 32 + 15, 32 + 15));
}

TEST(DataFiles, ParticleIsA64SquareRgbPng) {
  std::string png = ReadGameFile("bmpaa.png");
  // 33 bytes is the 8-byte signature plus the IHDR chunk's length, type, 13 data bytes and CRC.
  ASSERT_GE(png.size(), 33u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(Be32(png, 16), 64u);
  EXPECT_EQ(Be32(png, 20), 64u);
  EXPECT_EQ(uint8_t(png[24]), 8);  // bits per channel
  EXPECT_EQ(uint8_t(png[25]), 2);  // RGB, no alpha
}

TEST(DataFiles, SoundConfigNamesEveryEffectOnceWithExistingVorbisFiles) {
  std::istringstream config(ReadGameFile("asndcnf.txt"));
  std::string line;
  std::set<int> ids;
  bool sawComment = false;
  while (std::getline(config, line)) {
    // No trailing space or carriage return is allowed.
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
    // With a first Ogg page of one segment, the page header is 27 bytes plus one lacing byte, so
    // the identification packet starts at 28.
    EXPECT_EQ(ogg.substr(28, 7), std::string("\x01vorbis", 7)) << line;
  }
  EXPECT_TRUE(sawComment);
  // Ids 4 and 9 are not configured.
  EXPECT_EQ(ids, (std::set<int>{0, 1, 2, 3, 5, 6, 7, 8}));
}

TEST(DataFiles, ScreenConfigDefaultsToTheDoubledWindow) {
  std::istringstream config(ReadGameFile("zscrcnf.txt"));
  std::string line, last;
  while (std::getline(config, line)) {
    // Only blank, comment and "S:" lines are allowed, and the last "S:" line is the one checked.
    ASSERT_TRUE(line.empty() || line[0] == '#' || line.compare(0, 2, "S:") == 0) << line;
    if (line.compare(0, 2, "S:") == 0) last = line;
  }
  EXPECT_EQ(last, "S:0");
}

// The encoder's Info frame leads each MP3 and counts its frames; that gives
// the length without decoding.
double Mp3Seconds(const std::string& mp3) {
  // A file under 200 bytes, or one without the 11 set sync bits of an MPEG frame at its start,
  // gives -1, which fails the length checks.
  if (mp3.size() < 200 || uint8_t(mp3[0]) != 0xff || (uint8_t(mp3[1]) & 0xe0) != 0xe0) return -1.0;
  size_t tag = mp3.find("Info");
  // The tag is looked for in the first 64 bytes, first as "Info", then as "Xing".
  if (tag == std::string::npos || tag > 64) tag = mp3.find("Xing");
  if (tag == std::string::npos || tag > 64) return -1.0;
  // Bit 0 of the flags says that a frame count follows.
  if ((Be32(mp3, tag + 4) & 1u) == 0) return -1.0;
  // Assumes 1152 samples per frame at 44,100 Hz. For example, 2000 frames give 2000 × 1152 / 44100
  // ≈ 52.2 seconds.
  return Be32(mp3, tag + 8) * 1152.0 / 44100.0;
}

TEST(DataFiles, MusicFilesAreMp3OfPlayableLength) {
  const double battle = Mp3Seconds(ReadGameFile("mus_d.mp3"));
  EXPECT_GE(battle, 30.0);
  EXPECT_LE(battle, 91.0);
  const double ending = Mp3Seconds(ReadGameFile("musu_hap.mp3"));
  EXPECT_GE(ending, 20.0);
  EXPECT_LE(ending, 120.0);
}

}  // namespace
