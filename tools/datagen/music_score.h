// The music sources: voices with their sound settings, sections written as
// bars of note names and durations, and the order the sections play in.
#pragma once

#include <string>
#include <vector>

#include "tools/datagen/synth.h"

namespace datagen {

enum class Drum { Kick, Snare, HatClosed, HatOpen, Crash, TomLow, TomHigh };

// How long a drum sounds, in seconds: the renderer plays it this long, and
// the score counts it so when it weighs what a song costs to render.
double DrumSeconds(Drum drum);

struct VoiceSettings {
    std::string name;
    bool kit = false;         // a drum kit: notes name drums instead of pitches
    Wave wave = Wave::Pulse;  // never noise; unused by a kit
    double duty = 0.5;
    double detune = 0.0;  // cents of a second oscillator; 0 for none
    double gain = 0.3;
    double pan = 0.0;  // -1 left .. 1 right
    double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.05;
    double gate = 0.9;                                       // part of a note's length held before the release
    double vibrato = 0.0, depth = 0.0, vibratoDelay = 0.15;  // Hz, semitones, seconds
    double echo = 0.0;                                       // send to the echo
    double lowpass = 0.0;                                    // Hz; 0 for none
    int arpRate = 16;                                        // arpeggio notes per whole note
};

struct NoteEvent {
    int voice = 0;
    double start = 0.0;     // quarter notes from the song's start
    double length = 0.0;    // quarter notes, ties included
    std::vector<int> keys;  // MIDI note numbers, or Drum values for a kit
    bool arpeggio = false;  // play keys one after another at the voice's arp rate
    double velocity = 1.0;
};

struct Score {
    std::string title;
    double tempo = 120.0;    // quarter notes a minute
    double barLength = 4.0;  // quarter notes a bar
    bool loop = false;
    double echoTime = 0.75;  // quarter notes
    double echoFeedback = 0.3;
    double peak = 0.89;   // loudest sample of the rendered song, of full scale
    double limit = 0.0;   // dB the loudest peaks are pulled down before that
    double length = 0.0;  // quarter notes
    std::vector<VoiceSettings> voices;
    std::vector<NoteEvent> notes;
};

Score LoadScore(const std::string& path);

}  // namespace datagen
