// Small building blocks shared by the sound effects and the music: band-
// limited oscillators, a repeatable noise source, one-pole filters and the
// envelope shapes that keep every sound free of clicks.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace datagen {

constexpr int SampleRate = 44100;
constexpr double Pi = 3.14159265358979323846;

enum class Wave { Sine, Triangle, Square, Pulse, Saw, Noise };

// Returns false when the name is not a wave.
bool ParseWave(const std::string& name, Wave* wave);

// One oscillator sample at phase (0..1) advancing by step cycles a sample.
// Square, pulse and saw are smoothed at their jumps to keep them from aliasing.
double OscillatorSample(Wave wave, double phase, double step, double duty);

// xorshift noise; the same seed always gives the same sound.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    double Next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return (state_ / 4294967295.0) * 2.0 - 1.0;
    }

private:
    uint32_t state_;
};

class OnePole {
public:
    double LowPass(double input, double cutoffHz)
    {
        double a = 1.0 - std::exp(-2.0 * Pi * cutoffHz / SampleRate);
        state_ += a * (input - state_);
        return state_;
    }
    double HighPass(double input, double cutoffHz) { return input - LowPass(input, cutoffHz); }

private:
    double state_ = 0.0;
};

// A smooth 0..1 ramp (raised cosine) used for attacks and releases.
double SmoothRamp(double x);

}  // namespace datagen
