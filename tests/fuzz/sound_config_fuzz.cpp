#include <cstdlib>
#include <cstring>

#include "frame/sound.h"
#include "fuzz_support.h"
#include "platform/test_backend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    testkit::SetRecording(false);
    ResetSoundState();
    fuzzsupport::WriteFile("asndcnf.txt", data, size);
    LoadSoundConfig();
    for (int id = 0; id < SoundIdCount; ++id) {
        // Every path stays a terminated text inside its buffer.
        if (std::memchr(SoundPaths[id], '\0', sizeof SoundPaths[id]) == nullptr) std::abort();
        // No sound folder here, so nothing can load.
        if (SoundHandles[id] != 0 && SoundHandles[id] != -1) std::abort();
    }
    return 0;
}
