// Sound effects synthesised from the layer descriptions in the effects file,
// written as Ogg Vorbis into the game's "sound" folder, plus the sound
// configuration that names them by id.
#pragma once

#include <string>
#include <vector>

namespace datagen {

struct SoundEffect {
    int id = 0;
    std::string fileName;
    std::vector<float> samples;  // mono, 44.1 kHz
};

std::vector<SoundEffect> RenderSoundEffects(const std::string& effectsPath);

// Writes sound/<file> for each effect and the "asndcnf.txt" that lists them.
void WriteSoundEffects(const std::vector<SoundEffect>& effects, const std::string& outDir);

}  // namespace datagen
