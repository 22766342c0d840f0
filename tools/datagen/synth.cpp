/*
 * Names the oscillator waves and computes single oscillator samples, plus the raised-cosine ramp
 * used by the envelopes; saw and pulse waves have a PolyBLEP correction applied at each jump.
 */
#include "tools/datagen/synth.h"

#include <cmath>

namespace datagen {

bool ParseWave(const std::string& name, Wave* wave)
{
    if (name == "sine")
        *wave = Wave::Sine;
    else if (name == "triangle")
        *wave = Wave::Triangle;
    else if (name == "square")
        *wave = Wave::Square;
    else if (name == "pulse")
        *wave = Wave::Pulse;
    else if (name == "saw")
        *wave = Wave::Saw;
    else if (name == "noise")
        *wave = Wave::Noise;
    else
        return false;
    return true;
}

namespace {

// Polynomial correction around a jump of the naive wave (PolyBLEP).
double Blep(double t, double dt)
{
    // Within one step after a jump the correction runs from -1 to 0, and within one step before it
    // from 0 to 1; everywhere else it is 0.
    if (dt <= 0.0) return 0.0;
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double Wrap(double phase)
{
    // Maps any phase into 0..1, negative ones too: -0.25 becomes 0.75.
    return phase - std::floor(phase);
}

}  // namespace

double OscillatorSample(Wave wave, double phase, double step, double duty)
{
    phase = Wrap(phase);
    switch (wave) {
    case Wave::Sine:
        return std::sin(2.0 * Pi * phase);
    case Wave::Triangle:
        return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
    case Wave::Saw:
        return (2.0 * phase - 1.0) - Blep(phase, step);
    case Wave::Square:
        duty = 0.5;
        [[fallthrough]];
    case Wave::Pulse: {
        // The raw pulse averages 2*duty - 1: duty 0.25 gives -0.5, which the return removes.
        double v = phase < duty ? 1.0 : -1.0;
        v += Blep(phase, step);
        // The falling edge sits at duty, so its correction is measured from there.
        v -= Blep(Wrap(phase - duty), step);
        // Remove the DC offset of narrow pulses.
        return v - (2.0 * duty - 1.0);
    }
    case Wave::Noise:
        return 0.0;  // noise is drawn by the caller from its own Noise source
    }
    return 0.0;
}

double SmoothRamp(double x)
{
    // Clamped at both ends, so callers may pass ratios outside 0..1.
    if (x <= 0.0) return 0.0;
    if (x >= 1.0) return 1.0;
    return 0.5 - 0.5 * std::cos(Pi * x);
}

}  // namespace datagen
