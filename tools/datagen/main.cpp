// Builds every data file of the game folder from the readable sources in
// data/: the tile sheets, the particle picture, the sound effects and their
// configuration, the two music tracks and the screen configuration.
//
//   quorvane-datagen <data folder> <game folder>
//   quorvane-datagen --copy <from folder> <to folder> <file>...
//
// The second form copies files it made into another folder, each written
// whole beside its name and renamed into place, as the first form writes.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include "tools/datagen/audio_encoders.h"
#include "tools/datagen/music_render.h"
#include "tools/datagen/music_score.h"
#include "tools/datagen/particle_glow.h"
#include "tools/datagen/pixel_image.h"
#include "tools/datagen/sound_effects.h"
#include "tools/datagen/synth.h"
#include "tools/datagen/text_source.h"

namespace {

struct MusicFile {
    const char* source;  // under data/music
    const char* output;
};

constexpr MusicFile kMusic[] = {
    {"battle.txt", "mus_d.mp3"},
    {"ending.txt", "musu_hap.mp3"},
};

// The summary on stdout is part of the run: a line that cannot be written
// fails it, as a file would.
void CheckPrinted(int printed)
{
    if (printed < 0) datagen::FailSystem("standard output", "cannot write", errno);
}

void Run(const std::string& data, const std::string& out)
{
    using namespace datagen;
    MakeDirectories(out);
    BuildSheets(data + "/sprites/sheets.txt", data + "/sprites", out);
    WriteWholeFile(out + "/bmpaa.png", EncodePngRgb(MakeParticleGlow(64)));

    std::vector<SoundEffect> effects = RenderSoundEffects(data + "/sound/effects.txt");
    WriteSoundEffects(effects, out);
    for (const SoundEffect& effect : effects) {
        CheckPrinted(std::printf("  sound %d %-14s %.2f s\n", effect.id, effect.fileName.c_str(),
                                 double(effect.samples.size()) / SampleRate));
    }

    for (const MusicFile& music : kMusic) {
        Score score = LoadScore(data + "/music/" + music.source);
        StereoSamples samples = RenderScore(score);
        const std::string output = out + "/" + music.output;
        WriteWholeFile(output, EncodeMp3(samples.left, samples.right, output));
        CheckPrinted(std::printf("  music %-13s %.2f s, %s\n", music.output, double(samples.left.size()) / SampleRate,
                                 score.loop ? "looping" : "once"));
    }

    // The screen configuration is plain text already; it is copied as written.
    WriteWholeFile(out + "/zscrcnf.txt", ReadWholeFile(data + "/config/zscrcnf.txt"));

    // Whatever the summary left in the buffer goes out here or fails here.
    if (std::fflush(stdout) != 0) FailSystem("standard output", "cannot write", errno);
}

void Copy(const std::string& from, const std::string& to, char** files, int count)
{
    using namespace datagen;
    for (int i = 0; i < count; ++i) {
        const std::string file = files[i];
        const size_t slash = file.rfind('/');
        MakeDirectories(slash == std::string::npos ? to : to + "/" + file.substr(0, slash));
        WriteWholeFile(to + "/" + file, ReadWholeFile(from + "/" + file));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const bool copy = argc >= 4 && std::string(argv[1]) == "--copy";
    if (argc != 3 && !copy) {
        std::fprintf(stderr,
                     "usage: %s <data folder> <game folder>\n"
                     "       %s --copy <from folder> <to folder> <file>...\n",
                     argv[0], argv[0]);
        return 2;
    }
    // Past a file-size limit a write then fails with its reason, and the
    // partial file is removed, instead of the process dying halfway.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        if (copy)
            Copy(argv[2], argv[3], argv + 4, argc - 4);
        else
            Run(argv[1], argv[2]);
    } catch (const std::exception& error) {
        // A path may hold control bytes too.
        std::fprintf(stderr, "quorvane-datagen: %s\n", datagen::Printable(error.what()).c_str());
        return 1;
    }
    return 0;
}
