#include "frame/sound.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kit.h"

int SoundHandles[SoundIdCount];
char SoundPaths[SoundIdCount][1024];
SoundPlayHookFn SoundPlayHook = nullptr;

namespace {
constexpr int SoundLineBufferSize = 1024;
constexpr int SoundPlaybackBuffers = 3;
}  // namespace

// Lines "S:<id>:<file in the sound folder>"; '#' starts a comment.
void LoadSoundConfig()
{
    std::FILE* file = OpenDataFile("asndcnf.txt");
    if (file == nullptr) {
        return;
    }
    std::memset(SoundPaths, 0, sizeof SoundPaths);

    char line[SoundLineBufferSize];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (line[0] == '#' || line[0] == '\n' || line[0] == '\0') {
            continue;
        }
        // CR LF files read the same as LF ones.
        size_t length = std::strlen(line);
        if (length > 0 && line[length - 1] == '\n') {
            line[--length] = '\0';
            if (length > 0 && line[length - 1] == '\r') {
                line[--length] = '\0';
            }
        }
        if (std::strncmp(line, "S:", 2) != 0) {
            continue;
        }
        const long id = std::strtol(line + 2, nullptr, 10);
        // The name's colon is looked for from the fourth byte on; a bare
        // "S:" has no fourth byte and so no name.
        if (length < 3) {
            continue;
        }
        const char* colon = std::strchr(line + 3, ':');
        if (colon == nullptr || colon[1] == '\0') {
            continue;
        }
        if (id < 0 || id >= SoundIdCount) {
            continue;
        }
        // A name too long for the path buffer is cut; the load then fails.
        char path[sizeof SoundPaths[id]];
        if (std::snprintf(path, sizeof path, "sound\\%s", colon + 1) < 0) {
            path[0] = '\0';
        }
        // An id holds one sound, whatever the file's length: a line naming
        // the sound it already holds keeps it, and any other line frees it
        // before its own sound is loaded.
        if (SoundHandles[id] > 0) {
            if (std::strcmp(path, SoundPaths[id]) == 0) {
                continue;
            }
            DeleteSoundHandle(SoundHandles[id]);
        }
        std::memcpy(SoundPaths[id], path, sizeof path);
        SoundHandles[id] = LoadSoundFile(SoundPaths[id], SoundPlaybackBuffers);
        if (SoundHandles[id] == -1) {
            char consequence[48];
            std::snprintf(consequence, sizeof consequence, "sound effect %ld will be silent", id);
            ReportUnusableFile(SoundPaths[id], consequence);
        }
    }
    std::fclose(file);
}

// Handle 0 (never configured) goes to the kit, which ignores it.
void PlaySoundId(int id)
{
    if (id < 0 || id >= SoundIdCount) {
        return;
    }
    if (SoundHandles[id] == -1) {
        return;
    }
    if (SoundPlayHook != nullptr) {
        SoundPlayHook(id);
    }
    PlaySoundHandle(SoundHandles[id], PlayBackground, 1);
}

void ResetSoundState()
{
    std::memset(SoundHandles, 0, sizeof SoundHandles);
    std::memset(SoundPaths, 0, sizeof SoundPaths);
}
