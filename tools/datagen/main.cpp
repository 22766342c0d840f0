// Builds every data file of the game folder from the readable sources in
// data/: the tile sheets, the particle picture, the sound effects and their
// configuration, the two music tracks and the screen configuration.
//
//   quorvane-datagen <data folder> <game folder>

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
        WriteWholeFile(out + "/" + music.output, EncodeMp3(samples.left, samples.right));
        CheckPrinted(std::printf("  music %-13s %.2f s, %s\n", music.output, double(samples.left.size()) / SampleRate,
                                 score.loop ? "looping" : "once"));
    }

    // The screen configuration is plain text already; it is copied as written.
    WriteWholeFile(out + "/zscrcnf.txt", ReadWholeFile(data + "/config/zscrcnf.txt"));

    // Whatever the summary left in the buffer goes out here or fails here.
    if (std::fflush(stdout) != 0) FailSystem("standard output", "cannot write", errno);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <data folder> <game folder>\n", argv[0]);
        return 2;
    }
    // Past a file-size limit a write then fails with its reason, and the
    // partial file is removed, instead of the process dying halfway.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        Run(argv[1], argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quorvane-datagen: %s\n", error.what());
        return 1;
    }
    return 0;
}
