/*
 * Reads any bytes as the screen configuration file and requires ScreenSetting to stay between 0
 * and 2.
 */
#include <cstdlib>

#include "frame/main_loop.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::WriteFile("zscrcnf.txt", data, size);
    LoadScreenConfig();
    if (ScreenSetting < 0 || ScreenSetting > 2) std::abort();
    return 0;
}
