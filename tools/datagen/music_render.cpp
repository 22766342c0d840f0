#include "tools/datagen/music_render.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "tools/datagen/synth.h"
#include "tools/datagen/text_source.h"

namespace datagen {

namespace {

double KeyFrequency(int key)
{
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

// Adds a value at a sample index; a looping song wraps it round.
struct Track {
    std::vector<double> samples;
    bool wrap = false;
    void Add(size_t index, double value)
    {
        if (wrap) index %= samples.size();
        if (index < samples.size()) samples[index] += value;
    }
};

// ADSR level at time t of a note released at time off.
double NoteEnvelope(const VoiceSettings& v, double t, double off)
{
    auto held = [&](double time) {
        if (time < v.attack) return SmoothRamp(time / v.attack);
        double d = time - v.attack;
        return v.decay > 0.0 ? v.sustain + (1.0 - v.sustain) * std::exp(-d / v.decay) : 1.0;
    };
    if (t < off) return held(t);
    return held(off) * SmoothRamp(1.0 - (t - off) / v.release);
}

void RenderTone(const VoiceSettings& v, double freq, double velocity, size_t start, double holdSeconds, Track& track)
{
    const double total = holdSeconds + v.release;
    const size_t count = size_t(total * SampleRate);
    double phase = 0.0, phase2 = 0.0;
    OnePole filter;
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / SampleRate;
        double f = freq;
        if (v.vibrato > 0.0 && t > v.vibratoDelay) {
            double fadeIn = std::min(1.0, (t - v.vibratoDelay) / 0.2);
            f *= std::pow(2.0, fadeIn * v.depth / 12.0 * std::sin(2.0 * Pi * v.vibrato * (t - v.vibratoDelay)));
        }
        const double step = f / SampleRate;
        double s = OscillatorSample(v.wave, phase, step, v.duty);
        phase += step;
        if (v.detune != 0.0) {
            const double step2 = step * std::pow(2.0, v.detune / 1200.0);
            s = 0.5 * (s + OscillatorSample(v.wave, phase2, step2, v.duty));
            phase2 += step2;
        }
        if (v.lowpass > 0.0) s = filter.LowPass(s, v.lowpass);
        track.Add(start + i, s * velocity * NoteEnvelope(v, t, holdSeconds));
    }
}

void RenderDrum(Drum drum, double velocity, size_t start, uint32_t seed, Track& track)
{
    Noise noise(seed);
    OnePole low, high;
    double phase = 0.0;
    const double seconds = DrumSeconds(drum);
    const size_t count = size_t(seconds * SampleRate);
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / SampleRate;
        const double tail = SmoothRamp((seconds - t) / 0.02);  // always end in silence
        const double attack = SmoothRamp(t / 0.0015);
        double s = 0.0;
        switch (drum) {
        case Drum::Kick: {
            double f = 48.0 + 110.0 * std::exp(-t / 0.035);
            phase += f / SampleRate;
            s = std::sin(2.0 * Pi * phase) * std::exp(-t / 0.16);
            s += 0.25 * low.LowPass(noise.Next(), 3000.0) * std::exp(-t / 0.006);
            break;
        }
        case Drum::Snare: {
            double f = 185.0 + 40.0 * std::exp(-t / 0.02);
            phase += f / SampleRate;
            s = 0.45 * OscillatorSample(Wave::Triangle, phase, 0.0, 0.5) * std::exp(-t / 0.05);
            s += 0.75 * high.HighPass(low.LowPass(noise.Next(), 7000.0), 900.0) * std::exp(-t / 0.075);
            break;
        }
        case Drum::HatClosed:
            s = 0.55 * high.HighPass(noise.Next(), 7500.0) * std::exp(-t / 0.018);
            break;
        case Drum::HatOpen:
            s = 0.45 * high.HighPass(noise.Next(), 6500.0) * std::exp(-t / 0.09);
            break;
        case Drum::Crash:
            s = 0.5 * high.HighPass(low.LowPass(noise.Next(), 11000.0), 3500.0) * std::exp(-t / 0.5);
            break;
        case Drum::TomLow:
        case Drum::TomHigh: {
            double base = drum == Drum::TomLow ? 95.0 : 145.0;
            phase += (base + 60.0 * std::exp(-t / 0.05)) / SampleRate;
            s = 0.8 * std::sin(2.0 * Pi * phase) * std::exp(-t / 0.12);
            break;
        }
        }
        track.Add(start + i, s * velocity * attack * tail);
    }
}

// Pulls the loudest peaks down by the given dB. The gain dips smoothly over a
// few milliseconds ahead of each peak and comes back over a tenth of a second,
// so the limiting neither clicks nor pumps; a loop's gain runs on from its end
// into its start.
void LimitPeaks(std::vector<double>& left, std::vector<double>& right, double decibels, bool loop)
{
    const size_t n = left.size();
    double peak = 0.0;
    for (size_t i = 0; i < n; ++i) peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
    if (peak <= 0.0 || decibels <= 0.0) return;
    const double ceiling = peak * std::pow(10.0, -decibels / 20.0);
    std::vector<double> need(n);  // the gain each sample needs on its own
    for (size_t i = 0; i < n; ++i) {
        const double level = std::max(std::abs(left[i]), std::abs(right[i]));
        need[i] = level > ceiling ? ceiling / level : 1.0;
    }
    auto needAt = [&](long i) {
        if (loop) return need[size_t((i % long(n) + long(n)) % long(n))];
        return i < 0 || i >= long(n) ? 1.0 : need[size_t(i)];
    };
    // The least need within `ahead` of each sample, then the average of that
    // over the same span. Every value the average takes in is at most the need
    // of the sample in the middle, so no sample ends above the ceiling.
    const long ahead = long(0.003 * SampleRate);
    std::vector<double> lowest(n + 2 * size_t(ahead));  // [k] for sample k - ahead
    std::deque<long> window;                            // candidates, needs rising
    for (long j = -2 * ahead; j < long(n) + 2 * ahead; ++j) {
        while (!window.empty() && needAt(window.back()) >= needAt(j)) window.pop_back();
        window.push_back(j);
        if (window.front() < j - 2 * ahead) window.pop_front();
        if (j >= 0) lowest[size_t(j)] = needAt(window.front());
    }
    const size_t span = 2 * size_t(ahead) + 1;
    double sum = 0.0;
    for (size_t k = 0; k < span; ++k) sum += lowest[k];
    std::vector<double> gain(n);
    for (size_t i = 0; i < n; ++i) {
        gain[i] = sum / double(span);
        if (i + span < lowest.size()) sum += lowest[i + span] - lowest[i];
    }
    // The dips are smooth already; the way back up is slow.
    const double recover = 1.0 - std::exp(-1.0 / (0.1 * SampleRate));
    double g = 1.0;
    const int passes = loop ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            g = std::min(gain[i], g + (1.0 - g) * recover);
            if (pass == passes - 1) {
                left[i] *= g;
                right[i] *= g;
            }
        }
    }
}

}  // namespace

StereoSamples RenderScore(const Score& score)
{
    const double secondsPerBeat = 60.0 / score.tempo;
    const size_t loopSamples = size_t(std::lround(score.length * secondsPerBeat * SampleRate));
    size_t totalSamples = loopSamples;
    if (!score.loop) totalSamples += size_t(3 * SampleRate);  // room for the last tails
    auto at = [&](double beats) { return size_t(std::lround(beats * secondsPerBeat * SampleRate)); };

    // One voice at a time is rendered whole, then mixed in with equal-power
    // panning and fed to the echo bus in the same pass: the memory a song
    // takes does not grow with its voices. A drum's noise is seeded by its
    // place among all the song's drum hits, whichever voice plays it.
    std::vector<double> left(totalSamples, 0.0), right(totalSamples, 0.0);
    std::vector<double> sendL(totalSamples, 0.0), sendR(totalSamples, 0.0);
    Track track;
    track.wrap = score.loop;
    for (size_t voice = 0; voice < score.voices.size(); ++voice) {
        const VoiceSettings& v = score.voices[voice];
        track.samples.assign(totalSamples, 0.0);
        uint32_t seed = 12345;
        for (const NoteEvent& note : score.notes) {
            if (size_t(note.voice) != voice) {
                if (score.voices[size_t(note.voice)].kit) seed += uint32_t(note.keys.size());
                continue;
            }
            if (v.kit) {
                for (int key : note.keys) RenderDrum(Drum(key), note.velocity, at(note.start), seed++, track);
                continue;
            }
            if (note.arpeggio) {
                const double step = 4.0 / v.arpRate;
                int index = 0;
                for (double t = 0.0; t < note.length - 1e-9; t += step, ++index) {
                    double len = std::min(step, note.length - t);
                    int key = note.keys[size_t(index) % note.keys.size()];
                    RenderTone(v, KeyFrequency(key), note.velocity, at(note.start + t), len * v.gate * secondsPerBeat,
                               track);
                }
            } else {
                for (int key : note.keys) {
                    RenderTone(v, KeyFrequency(key), note.velocity / std::sqrt(double(note.keys.size())),
                               at(note.start), note.length * v.gate * secondsPerBeat, track);
                }
            }
        }
        const double angle = (std::clamp(v.pan, -1.0, 1.0) + 1.0) * Pi / 4.0;
        const double gl = std::cos(angle) * v.gain * std::sqrt(2.0);
        const double gr = std::sin(angle) * v.gain * std::sqrt(2.0);
        for (size_t i = 0; i < totalSamples; ++i) {
            double s = track.samples[i];
            left[i] += s * gl;
            right[i] += s * gr;
            sendL[i] += s * gl * v.echo;
            sendR[i] += s * gr * v.echo;
        }
    }
    std::vector<double>().swap(track.samples);
    // Ping-pong echo. A loop runs it twice round so the echoes from the end
    // are already sounding at the start.
    const size_t delay = std::max<size_t>(1, at(score.echoTime));
    std::vector<double> lineL(delay, 0.0), lineR(delay, 0.0);
    size_t cursor = 0;
    const int passes = score.loop ? 2 : 1;
    OnePole dampL, dampR;
    for (int pass = 0; pass < passes; ++pass) {
        for (size_t i = 0; i < totalSamples; ++i) {
            double outL = lineL[cursor], outR = lineR[cursor];
            lineL[cursor] = sendL[i] + dampR.LowPass(outR, 5000.0) * score.echoFeedback;
            lineR[cursor] = sendR[i] + dampL.LowPass(outL, 5000.0) * score.echoFeedback;
            cursor = (cursor + 1) % delay;
            if (pass == passes - 1) {
                left[i] += outL;
                right[i] += outR;
            }
        }
    }
    std::vector<double>().swap(sendL);
    std::vector<double>().swap(sendR);

    LimitPeaks(left, right, score.limit, score.loop);
    double peak = 0.0;
    for (size_t i = 0; i < totalSamples; ++i) peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
    const double scale = peak > 0.0 ? score.peak / peak : 1.0;
    StereoSamples out;
    out.left.resize(totalSamples);
    out.right.resize(totalSamples);
    for (size_t i = 0; i < totalSamples; ++i) {
        out.left[i] = float(left[i] * scale);
        out.right[i] = float(right[i] * scale);
    }
    if (!score.loop) {
        // Trim the silent end of a song that plays once.
        size_t end = totalSamples;
        while (end > loopSamples && std::abs(out.left[end - 1]) < 1e-4 && std::abs(out.right[end - 1]) < 1e-4) --end;
        out.left.resize(end);
        out.right.resize(end);
    }
    return out;
}

}  // namespace datagen
