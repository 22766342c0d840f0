// The kit's picture loading on any bytes, through the real decoders: the
// whole picture, as the particle is loaded, and the tile sheets, cut as the
// game cuts them. The memory limits ./test runs this under catch a picture
// decoded past the bound before it could be looked at here.
#include <cstdlib>

#include "fuzz_support.h"
#include "platform/kit.h"
#include "platform/test_backend.h"

namespace {

constexpr int LargestSide = 2048;

// The game's two sheets: 32-pixel heroes ten across, 64-pixel enemies.
struct Sheet {
    int count, across, down, side;
};
constexpr Sheet Sheets[] = {{14, 10, 2, 32}, {8, 8, 1, 64}};

void Check(bool holds)
{
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::EnterScratchFolder();
    testkit::Reset();
    testkit::SetRecording(false);
    SetTransparentColor(255, 0, 255);
    fuzzsupport::WriteFile("picture", data, size);

    const int picture = LoadGraphFile("picture");
    int width = 0, height = 0;
    Check(picture == -1 || picture > 0);
    if (picture > 0) {
        Check(testkit::ImageSize(picture, width, height));
        Check(width >= 1 && height >= 1 && width <= LargestSide && height <= LargestSide);
    }
    for (const Sheet& sheet : Sheets) {
        int handles[16];
        for (int& handle : handles) handle = 0;
        const int cut =
            LoadDivGraphFile("picture", sheet.count, sheet.across, sheet.down, sheet.side, sheet.side, handles);
        // The same bytes again: a sheet is cut exactly when the picture
        // loaded and holds all its rows of tiles.
        const bool holds = picture > 0 && width >= sheet.across * sheet.side &&
                           height >= ((sheet.count - 1) / sheet.across + 1) * sheet.side;
        Check(cut == (holds ? 0 : -1));
        for (int i = 0; i < 16; ++i) {
            int w = 0, h = 0;
            if (cut == 0 && i < sheet.count)
                Check(testkit::ImageSize(handles[i], w, h) && w == sheet.side && h == sheet.side);
            else
                Check(handles[i] == 0);  // nothing filled past the count, or at all on failure
        }
    }
    return 0;
}
