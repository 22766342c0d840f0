/*
 * Synthesises short mono sound effects from a text file and writes them out along with a
 * configuration listing. RenderSoundEffects reads blocks made of a sound line, any number of tone
 * or noise layers, and an end line. Each layer is rendered by RenderLayer and added into a shared
 * mix buffer, which at the end line is scaled so its loudest sample equals the sound's peak.
 * WriteSoundEffects then encodes each effect to Ogg Vorbis in the sound folder and lists it by id
 * in asndcnf.txt.
 */
#include "tools/datagen/sound_effects.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "tools/datagen/audio_encoders.h"
#include "tools/datagen/synth.h"
#include "tools/datagen/text_source.h"

namespace datagen {

namespace {

// A sound effect is a moment of the game; one this long is a slip.
constexpr double kLongestSoundSeconds = 30.0;

// Level of a layer at time t into it: a smooth attack, an optional
// exponential decay, and a smooth release that reaches silence at the end.
double LayerEnvelope(double t, double length, double attack, double decay, double release)
{
    // Times are in seconds from the layer's start. With attack 0 the layer starts at full level;
    // otherwise it rises from 0 at t=0.
    double level = attack > 0.0 ? SmoothRamp(t / attack) : 1.0;
    // decay is a time constant: one decay after the attack, the level is e^-1, about 0.37.
    if (decay > 0.0 && t > attack) level *= std::exp(-(t - attack) / decay);
    // The release ramp works on the time left: with len 0.1 and release 0.02, at t=0.09 it is
    // SmoothRamp(0.5) = 0.5.
    if (release > 0.0) level *= SmoothRamp((length - t) / release);
    return level;
}

// Adds one layer into out and grows out as needed; overlapping layers and repeats sum rather than
// replace each other.
void RenderLayer(const std::vector<std::string>& words, const std::string& where, std::vector<double>& out,
                 uint32_t seed)
{
    KeyValues kv(words, 1, where);
    const bool isNoise = words[0] == "noise";
    kv.CheckAllowed({"wave",    "duty",       "from",     "to",      "curve",   "at",    "len",
                     "gain",    "attack",     "decay",    "release", "vibrato", "depth", "detune",
                     "lowpass", "lowpass_to", "highpass", "repeat",  "every",   "fade",  "step"});
    Wave wave = Wave::Noise;
    // A noise layer skips the wave lookup, so a wave setting on it has no effect.
    if (!isNoise && !ParseWave(kv.Text("wave", "sine"), &wave)) {
        throw SourceError(where + ": unknown wave " + Quoted(kv.Text("wave", "")));
    }
    // Times in seconds, pitches and cutoffs in Hz up to half the sample rate.
    // The glide divides by from, so it stays above 0.
    const double nyquist = SampleRate / 2.0;
    const double duty = kv.Number("duty", 0.5, 0.0, 1.0);
    // to defaults to from, which gives a steady pitch.
    const double from = kv.Number("from", 440, 1.0, nyquist), to = kv.Number("to", from, 1.0, nyquist);
    const double curve = kv.Number("curve", 1.0, 0.01, 100.0);
    const double at = kv.Number("at", 0.0, 0.0, kLongestSoundSeconds);
    const double length = kv.Number("len", 0.1, 0.001, kLongestSoundSeconds), gain = kv.Number("gain", 1.0, 0.0, 10.0);
    const double attack = kv.Number("attack", 0.005, 0.0, length), decay = kv.Number("decay", 0.0, 0.0, 60.0);
    // Release defaults to 20 ms but never more than half the layer.
    const double release = kv.Number("release", std::min(0.02, length / 2), 0.0, length);
    const double vibrato = kv.Number("vibrato", 0.0, 0.0, 100.0), depth = kv.Number("depth", 0.0, 0.0, 12.0);
    const double detune = kv.Number("detune", 0.0, -1200.0, 1200.0);
    const double lowFrom = kv.Number("lowpass", 0.0, 0.0, nyquist);
    const double lowTo = kv.Number("lowpass_to", lowFrom, 0.0, nyquist);
    const double high = kv.Number("highpass", 0.0, 0.0, nyquist);
    const int repeat = kv.Integer("repeat", 1, 1, 100);
    // every defaults to len, so repeats follow each other without a gap.
    const double every = kv.Number("every", length, 0.0, kLongestSoundSeconds);
    const double fade = kv.Number("fade", 1.0, 0.0, 2.0);
    const double step = kv.Number("step", 0.0, -24.0, 24.0);
    // attack and release may each be up to len, so their sum is checked here; the 1e-9 allows for
    // rounding when the two exactly fill the layer.
    if (attack + release > length + 1e-9) {
        throw SourceError(where + ": layer length too short for its attack and release");
    }
    // The last repeat must end by 30 s: at=0.1, repeat=3, every=0.2 and len=0.15 end at 0.65 s.
    if (at + (repeat - 1) * every + length > kLongestSoundSeconds) {
        throw SourceError(where + ": layer ends after " + std::to_string(int(kLongestSoundSeconds)) + " s");
    }
    // One noise source serves all repeats, so each repeat gets different noise while the layer as
    // a whole stays the same for its seed.
    Noise noise(seed);
    for (int r = 0; r < repeat; ++r) {
        const double start = at + r * every;
        // step is in semitones per repeat: with step=2, the fourth repeat (r=3) plays at 2^0.5,
        // about 1.41 times the pitch.
        const double shift = std::pow(2.0, r * step / 12.0);
        // fade multiplies once per repeat: fade=0.5 gives 1, 0.5 and 0.25 times gain.
        const double repeatGain = gain * std::pow(fade, r);
        const size_t first = size_t(std::lround(start * SampleRate));
        const size_t count = size_t(std::lround(length * SampleRate));
        if (out.size() < first + count) out.resize(first + count, 0.0);
        // Oscillator phases and filter states restart for each repeat.
        double phase = 0.0, phase2 = 0.0;
        OnePole low, highFilter;
        for (size_t i = 0; i < count; ++i) {
            const double t = double(i) / SampleRate;
            // curve bends the glide: above 1 the pitch lingers near from, and below 1 it moves
            // away sooner.
            const double progress = std::pow(t / length, curve);
            // The glide is exponential, so it is even in pitch: from 880 to 220, halfway through
            // gives 880 * 0.25^0.5 = 440 Hz.
            double freq = from * std::pow(to / from, progress) * shift;
            // Vibrato swings the pitch by up to depth semitones either way, vibrato times a
            // second.
            if (vibrato > 0.0) freq *= std::pow(2.0, depth / 12.0 * std::sin(2.0 * Pi * vibrato * t));
            double v;
            if (isNoise) {
                v = noise.Next();
            } else {
                const double stepCycles = freq / SampleRate;
                v = OscillatorSample(wave, phase, stepCycles, duty);
                // Phase keeps growing here; OscillatorSample wraps it into 0..1.
                phase += stepCycles;
                if (detune != 0.0) {
                    const double step2 = stepCycles * std::pow(2.0, detune / 1200.0);
                    // The copy detuned by detune cents is averaged with the first, so the level
                    // does not double.
                    v = 0.5 * (v + OscillatorSample(wave, phase2, step2, duty));
                    phase2 += step2;
                }
            }
            // The low-pass cutoff glides exponentially from lowpass to lowpass_to over plain time,
            // not along curve; a lowpass of 0 turns the filter off.
            if (lowFrom > 0.0) v = low.LowPass(v, lowFrom * std::pow(lowTo / lowFrom, t / length));
            if (high > 0.0) v = highFilter.HighPass(v, high);
            out[first + i] += repeatGain * v * LayerEnvelope(t, length, attack, decay, release);
        }
    }
}

}  // namespace

// Only one sound is open at a time. A sound line while one is open, or a layer or end line outside
// one, falls through to the unknown-line error.
std::vector<SoundEffect> RenderSoundEffects(const std::string& effectsPath)
{
    std::vector<SourceLine> lines = ReadSourceLines(effectsPath);
    std::vector<SoundEffect> effects;
    std::vector<double> mix;
    double peak = 0.8;
    bool open = false;
    std::set<int> ids;
    // Layer seeds count up across the whole file, so adding or removing a layer changes the noise
    // of every later noise layer.
    uint32_t seed = 1;
    for (const SourceLine& line : lines) {
        std::string where = effectsPath + ":" + std::to_string(line.number);
        std::vector<std::string> words = SplitWords(line.text);
        if (words[0] == "sound" && words.size() >= 3 && !open) {
            SoundEffect effect;
            // Ids run from 0 to 9, and the set below rejects any id used twice.
            effect.id = ParseIntegerIn(words[1], 0, 9, where, "sound id");
            effect.fileName = words[2];
            if (!ids.insert(effect.id).second) Fail(effectsPath, line.number, "sound id used twice");
            if (effect.fileName.find('/') != std::string::npos) Fail(effectsPath, line.number, "bad name");
            KeyValues kv(words, 3, where);
            kv.CheckAllowed({"peak"});
            peak = kv.Number("peak", 0.8, 0.001, 1.0);
            // The effect is stored now, and its samples are filled in at its end line through
            // effects.back().
            effects.push_back(effect);
            mix.clear();
            open = true;
        } else if ((words[0] == "tone" || words[0] == "noise") && open) {
            RenderLayer(words, where, mix, seed++ * 2654435761u);
        } else if (words[0] == "end" && open) {
            if (mix.empty()) Fail(effectsPath, line.number, "sound has no layers");
            double loudest = 0.0;
            for (double v : mix) loudest = std::max(loudest, std::abs(v));
            // Scaled to its peak below: a silent sound would divide by zero.
            if (loudest <= 0.0) Fail(effectsPath, line.number, "sound is silent");
            // A few milliseconds of silence in front keep the codec's start-up
            // ringing off the first sound.
            const size_t lead = 128;
            std::vector<float>& samples = effects.back().samples;
            // At 44.1 kHz, 128 samples last about 2.9 ms.
            samples.assign(lead + mix.size(), 0.0f);
            // Scaling by peak / loudest makes the loudest sample equal peak: a mix peaking at 2.0
            // with peak 0.8 is multiplied by 0.4.
            for (size_t i = 0; i < mix.size(); ++i) samples[lead + i] = float(mix[i] * peak / loudest);
            open = false;
        } else {
            Fail(effectsPath, line.number, "unknown line: " + Quoted(line.text));
        }
    }
    if (open) Fail(effectsPath, 0, "last sound has no end");
    return effects;
}

// Effects are written in id order whatever their order in the effects file, so the configuration
// lists ids in ascending order.
void WriteSoundEffects(const std::vector<SoundEffect>& effects, const std::string& outDir)
{
    // WriteWholeFile creates its temporary file beside the target, so the folder must exist first.
    MakeDirectories(outDir + "/sound");
    std::string config =
        "# Sound effects: one line S:<id>:<file> per sound id; the files lie in the\n"
        "# folder \"sound\". Ids without a line stay silent.\n";
    std::vector<const SoundEffect*> byId;
    for (const SoundEffect& effect : effects) byId.push_back(&effect);
    std::sort(byId.begin(), byId.end(), [](auto* a, auto* b) { return a->id < b->id; });
    for (const SoundEffect* effect : byId) {
        const std::string output = outDir + "/sound/" + effect->fileName;
        WriteWholeFile(output, EncodeOggVorbis(effect->samples, 0x51560000 + effect->id, output));
        config += "S:" + std::to_string(effect->id) + ":" + effect->fileName + "\n";
    }
    WriteWholeFile(outDir + "/asndcnf.txt", config);
}

}  // namespace datagen
