#include "tools/datagen/music_score.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "tools/datagen/synth.h"
#include "tools/datagen/text_source.h"

namespace datagen {

namespace {

// A voice may take several lines of a section; each token keeps its own so
// that an error names the line it is on.
struct Token {
    std::string text;
    int line = 0;
};

struct SectionVoice {
    std::vector<Token> tokens;
    int line = 0;
};

using Section = std::map<std::string, SectionVoice>;

// A token read once, however often its repeats play it: a part is measured
// and laid out from these, never from copies of the written text.
struct Step {
    enum class Kind { Note, Rest, Tie, Bar, Open, Close };
    Kind kind = Kind::Note;
    int line = 0;
    bool timed = false;   // the token gives its own length
    double length = 0.0;  // quarter notes, when timed
    double velocity = 1.0;
    bool arpeggio = false;
    std::vector<int> keys;
    size_t match = 0;   // an Open's Close, and a Close's Open
    int count = 1;      // how often a Close's group plays
    bool once = false;  // an Open whose group holds bar lines only: a second round marks nothing
};

// One voice's steps in one section.
struct Part {
    std::string voiceName;
    int voice = 0;
    int line = 0;
    std::vector<Step> steps;
};

std::string Where(const std::string& path, int line)
{
    return path + ":" + std::to_string(line);
}

constexpr double kLongestSongSeconds = 300.0;

// Nested repeats multiply, so it is their product that is bounded.
constexpr size_t kMostExpandedTokens = 100000;

// Every voice is rendered whole in memory, and every key of a chord is a tone
// of its own: these two bound what a song may cost once it fits in time.
constexpr size_t kMostVoices = 16;
constexpr size_t kMostKeys = 16;

// Each accent multiplies a note's velocity by 1.3: past a few thousand the
// samples overflow, and the encoder cannot take what comes out.
constexpr int kMostAccents = 16;

// Softening only brings a note towards silence, but a velocity under the
// smallest normal double makes each of its samples many times slower to
// compute, and a song of such notes cannot be scaled to its peak. -600 dB is
// silence all the same.
constexpr double kSoftestVelocity = 1e-30;

// What rendering costs grows with the seconds of sound it synthesises, which
// the song's length does not bound: short notes with long releases overlap.
// The real songs synthesise about 520 and 450 s; two hours leaves room for a
// song of the longest length as dense as the battle theme, twice over.
constexpr double kMostSynthesisedSeconds = 24 * kLongestSongSeconds;

// Checks the "[ ... ]xN" groups as written (nesting allowed) and that what
// they expand to stays within kMostExpandedTokens; counted, not expanded.
// Returns each group's count at the index of its closing token.
std::vector<int> CheckRepeats(const std::vector<Token>& tokens, const std::string& path)
{
    struct Open {
        size_t token;
        size_t before;  // tokens the enclosing group plays before this one
    };
    std::vector<int> counts(tokens.size(), 0);
    std::vector<Open> open;
    size_t played = 0;  // by the innermost open group, or the part, so far
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (token.text == "[") {
            open.push_back({i, played});
            played = 0;
        } else if (token.text[0] == ']') {
            const std::string where = Where(path, token.line);
            if (open.empty()) throw SourceError(where + ": ']' without '['");
            if (token.text.size() <= 2 || token.text[1] != 'x') throw SourceError(where + ": repeat needs ]xN");
            const int count = ParseIntegerIn(token.text.substr(2), 1, 1000, where, "repeat");
            // What the group plays is at most the limit plus the part's own
            // tokens, and the count at most 1000: the product cannot overflow.
            if (open.back().before + played * size_t(count) > kMostExpandedTokens) {
                throw SourceError(where + ": repeats expand to more than " + std::to_string(kMostExpandedTokens) +
                                  " notes");
            }
            played = open.back().before + played * size_t(count);
            counts[i] = count;
            open.pop_back();
        } else {
            ++played;
        }
    }
    if (!open.empty()) throw SourceError(Where(path, tokens[open.back().token].line) + ": '[' without ']xN'");
    return counts;
}

// "[[h/16" becomes "[", "[", "h/16"; "h']x4]x8" becomes "h'", "]x4", "]x8".
void SplitBrackets(const std::string& word, int line, std::vector<Token>& tokens)
{
    size_t begin = 0;
    while (begin < word.size() && word[begin] == '[') {
        tokens.push_back({"[", line});
        ++begin;
    }
    size_t close = word.find(']', begin);
    if (begin < word.size() && close != begin) tokens.push_back({word.substr(begin, close - begin), line});
    while (close != std::string::npos) {
        size_t next = word.find(']', close + 1);
        tokens.push_back({word.substr(close, next == std::string::npos ? next : next - close), line});
        close = next;
    }
}

int ParsePitch(const std::string& text, const std::string& where)
{
    static const int semitones[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (text.size() < 2 || text[0] < 'a' || text[0] > 'g') {
        throw SourceError(where + ": bad note " + Quoted(text));
    }
    int key = semitones[text[0] - 'a'];
    size_t i = 1;
    if (text[i] == '#') {
        ++key;
        ++i;
    } else if (text[i] == 'b' && i + 1 < text.size()) {
        --key;
        ++i;
    }
    const int octave = ParseIntegerIn(text.substr(i), 0, 9, where, text);
    return 12 * (octave + 1) + key;  // a4 = 69 = 440 Hz
}

int ParseDrum(const std::string& text, const std::string& where)
{
    static const std::map<std::string, Drum> names = {{"k", Drum::Kick},    {"s", Drum::Snare}, {"h", Drum::HatClosed},
                                                      {"o", Drum::HatOpen}, {"c", Drum::Crash}, {"t", Drum::TomLow},
                                                      {"m", Drum::TomHigh}};
    auto it = names.find(text);
    if (it == names.end()) throw SourceError(where + ": unknown drum " + Quoted(text));
    return int(it->second);
}

VoiceSettings ParseVoice(const std::vector<std::string>& words, const std::string& where)
{
    VoiceSettings v;
    v.name = words[1];
    size_t first = 2;
    if (words.size() > 2 && words[2] == "kit") {
        v.kit = true;
        first = 3;
    }
    KeyValues kv(words, first, where);
    kv.CheckAllowed({"wave", "duty", "detune", "gain", "pan", "attack", "decay", "sustain", "release", "gate",
                     "vibrato", "depth", "vibrato_delay", "echo", "lowpass", "arp"});
    const std::string wave = kv.Text("wave", "pulse");
    if (!v.kit && (!ParseWave(wave, &v.wave) || v.wave == Wave::Noise)) {
        throw SourceError(where + ": unknown wave " + Quoted(wave));
    }
    // Times in seconds, cutoffs in Hz. The envelope divides by attack and
    // release, so they stay above 0.
    v.duty = kv.Number("duty", v.duty, 0.0, 1.0);
    v.detune = kv.Number("detune", v.detune, -1200.0, 1200.0);
    v.gain = kv.Number("gain", v.gain, 0.0, 10.0);
    v.pan = kv.Number("pan", v.pan, -1.0, 1.0);
    v.attack = kv.Number("attack", v.attack, 0.0001, 10.0);
    v.decay = kv.Number("decay", v.decay, 0.0, 60.0);
    v.sustain = kv.Number("sustain", v.sustain, 0.0, 1.0);
    v.release = kv.Number("release", v.release, 0.0001, 10.0);
    v.gate = kv.Number("gate", v.gate, 0.0, 1.0);
    v.vibrato = kv.Number("vibrato", v.vibrato, 0.0, 100.0);
    v.depth = kv.Number("depth", v.depth, 0.0, 12.0);
    v.vibratoDelay = kv.Number("vibrato_delay", v.vibratoDelay, 0.0, 60.0);
    v.echo = kv.Number("echo", v.echo, 0.0, 1.0);
    v.lowpass = kv.Number("lowpass", v.lowpass, 0.0, SampleRate / 2.0);
    v.arpRate = kv.Integer("arp", v.arpRate, 1, 256);
    return v;
}

// Reads one written token other than a bracket.
Step ReadStep(const VoiceSettings& voice, const Token& written, const std::string& path)
{
    const std::string& raw = written.text;
    const std::string where = Where(path, written.line);
    Step step;
    step.line = written.line;
    if (raw == "|") {
        step.kind = Step::Kind::Bar;
        return step;
    }
    std::string token = raw;
    int accents = 0;
    while (!token.empty() && (token.back() == '!' || token.back() == '\'')) {
        if (token.back() == '!' && ++accents > kMostAccents) {
            throw SourceError(where + ": a note has more than " + std::to_string(kMostAccents) + " accents");
        }
        step.velocity *= token.back() == '!' ? 1.3 : 0.55;
        token.pop_back();
    }
    step.velocity = std::max(step.velocity, kSoftestVelocity);
    size_t slash = token.find('/');
    std::string pitchText = token.substr(0, slash);
    if (slash != std::string::npos) {
        std::string durationText = token.substr(slash + 1);
        bool dotted = !durationText.empty() && durationText.back() == '.';
        if (dotted) durationText.pop_back();
        // A whole note down to a 256th; longer notes are tied with '-'.
        const double denominator = ParseNumberIn(durationText, 1.0, 256.0, where, raw);
        step.timed = true;
        step.length = 4.0 / denominator * (dotted ? 1.5 : 1.0);
    }
    if (pitchText == "r") {
        step.kind = Step::Kind::Rest;
    } else if (pitchText == "-") {
        step.kind = Step::Kind::Tie;
    } else {
        char joiner = pitchText.find(',') != std::string::npos ? ',' : '+';
        step.arpeggio = joiner == ',';
        size_t begin = 0;
        while (begin <= pitchText.size()) {
            if (step.keys.size() == kMostKeys) {
                throw SourceError(where + ": a note has more than " + std::to_string(kMostKeys) + " keys");
            }
            size_t end = pitchText.find(joiner, begin);
            if (end == std::string::npos) end = pitchText.size();
            std::string one = pitchText.substr(begin, end - begin);
            step.keys.push_back(voice.kit ? ParseDrum(one, where) : ParsePitch(one, where));
            begin = end + 1;
        }
    }
    return step;
}

// Reads one voice's tokens in one section: the repeats first, as written,
// then each token once.
std::vector<Step> ReadPart(const VoiceSettings& voice, const std::vector<Token>& tokens, const std::string& path)
{
    const std::vector<int> counts = CheckRepeats(tokens, path);
    std::vector<Step> steps;
    struct Open {
        size_t step;
        size_t sounding;  // notes, rests and ties before it
    };
    std::vector<Open> open;
    size_t sounding = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        Step step;
        step.line = token.line;
        if (token.text == "[") {
            step.kind = Step::Kind::Open;
            open.push_back({steps.size(), sounding});
        } else if (token.text[0] == ']') {
            step.kind = Step::Kind::Close;
            step.count = counts[i];
            step.match = open.back().step;
            steps[step.match].match = steps.size();
            steps[step.match].once = sounding == open.back().sounding;
            open.pop_back();
        } else {
            step = ReadStep(voice, token, path);
            if (step.kind != Step::Kind::Bar) ++sounding;
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

// What a run of steps adds to a voice's length, given the length in force
// before it: fixed + free * that length.
struct Span {
    double fixed = 0.0;  // from lengths set within the run
    double free = 0.0;   // steps that take the length in force before it
    bool sets = false;   // whether it sets a length
    double last = 0.0;   // the length in force after it, when it sets one
};

void Append(Span& span, const Span& next)
{
    span.fixed += next.fixed + (span.sets ? next.free * span.last : 0.0);
    if (!span.sets) span.free += next.free;
    if (next.sets) {
        span.sets = true;
        span.last = next.last;
    }
}

// A group played `count` times: its later rounds start from the length its
// first one leaves in force.
Span Repeated(const Span& body, int count)
{
    Span later = body;
    if (body.sets) {
        later.fixed = body.fixed + body.free * body.last;
        later.free = 0.0;
    }
    Span span = body;
    span.fixed += later.fixed * (count - 1);
    span.free += later.free * (count - 1);
    return span;
}

// A part's length from its steps as written, each group taken once and
// multiplied by its count: the time a part costs to measure does not grow
// with its repeats. Close to the length the notes add up to, not equal to it
// to the last bit.
double EstimateLength(const std::vector<Step>& steps)
{
    std::vector<Span> open(1);
    for (const Step& step : steps) {
        switch (step.kind) {
        case Step::Kind::Open:
            open.emplace_back();
            break;
        case Step::Kind::Close: {
            const Span body = open.back();
            open.pop_back();
            Append(open.back(), Repeated(body, step.count));
            break;
        }
        case Step::Kind::Bar:
            break;
        default:
            Append(open.back(), step.timed ? Span{step.length, 0.0, true, step.length} : Span{0.0, 1.0, false, 0.0});
            break;
        }
    }
    return open.back().fixed + open.back().free * 1.0;  // a part starts with quarter notes
}

// Plays one voice's steps in one section from sectionStart, adding its notes
// when `notes` is given, and checks its bars; returns its length.
double PlayPart(const Score& score, const Part& part, double sectionStart, const std::string& path,
                std::vector<NoteEvent>* notes)
{
    const VoiceSettings& voice = score.voices[size_t(part.voice)];
    const std::vector<Step>& steps = part.steps;
    double position = 0.0, barStart = 0.0, length = 1.0;
    size_t lastIndex = 0;
    bool lastValid = false;
    int lastLine = 0;
    std::vector<int> roundsLeft;  // of each open group, the innermost last
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        if (step.kind == Step::Kind::Open) {
            roundsLeft.push_back(step.once ? 1 : steps[step.match].count);
            continue;
        }
        if (step.kind == Step::Kind::Close) {
            if (--roundsLeft.back() > 0) {
                i = step.match;
            } else {
                roundsLeft.pop_back();
            }
            continue;
        }
        lastLine = step.line;
        if (step.kind == Step::Kind::Bar) {
            // What lies between two bar lines must fill whole bars; a repeat group
            // may hold several. Back-to-back bar lines mark nothing.
            double bars = (position - barStart) / score.barLength;
            if (position != barStart && std::abs(bars - std::round(bars)) > 1e-9) {
                throw SourceError(Where(path, step.line) + ": voice " + Quoted(voice.name) + " has a bar of " +
                                  std::to_string(position - barStart) + " quarter notes, in bar " +
                                  std::to_string(int(std::lround(barStart / score.barLength)) + 1) + "");
            }
            barStart = position;
            continue;
        }
        if (step.timed) length = step.length;
        if (step.kind == Step::Kind::Rest) {
            lastValid = false;
        } else if (step.kind == Step::Kind::Tie) {
            if (!lastValid) throw SourceError(Where(path, step.line) + ": '-' continues no note");
            if (notes != nullptr) (*notes)[lastIndex].length += length;
        } else {
            if (notes != nullptr) {
                NoteEvent note;
                note.voice = part.voice;
                note.start = sectionStart + position;
                note.length = length;
                note.velocity = step.velocity;
                note.arpeggio = step.arpeggio;
                note.keys = step.keys;
                notes->push_back(std::move(note));
                lastIndex = notes->size() - 1;
            }
            lastValid = true;
        }
        position += length;
    }
    double bars = (position - barStart) / score.barLength;
    if (std::abs(bars - std::round(bars)) > 1e-9) {
        throw SourceError(Where(path, lastLine) + ": last bar of voice " + Quoted(voice.name) + " is not whole");
    }
    return position;
}

// The song's length in seconds, as its message gives it.
std::string SongRefusal(double seconds)
{
    char text[64];
    std::snprintf(text, sizeof text, "song lasts %.0f s, more than %.0f s", std::floor(seconds), kLongestSongSeconds);
    return text;
}

// The seconds of sound the renderer synthesises for a note: each key of a
// chord, each tone of an arpeggio and each oscillator of a detuned voice,
// held and then released. The echo and the mix cost by the song's length.
double SynthesisedSeconds(const VoiceSettings& voice, const NoteEvent& note, double secondsPerBeat)
{
    double seconds = 0.0;
    if (voice.kit) {
        for (int key : note.keys) seconds += DrumSeconds(Drum(key));
        return seconds;
    }
    const double held = note.length * voice.gate * secondsPerBeat;
    if (note.arpeggio) {
        // A tone a step, the last one cut short: at most one more than fit.
        const double tones = std::floor(note.length * voice.arpRate / 4.0) + 1.0;
        seconds = held + tones * voice.release;
    } else {
        seconds = double(note.keys.size()) * (held + voice.release);
    }
    return voice.detune != 0.0 ? 2.0 * seconds : seconds;
}

std::string SynthesisRefusal(double seconds)
{
    char text[80];
    std::snprintf(text, sizeof text, "song sounds %.0f s of notes, more than %.0f s", std::floor(seconds),
                  kMostSynthesisedSeconds);
    return text;
}

}  // namespace

double DrumSeconds(Drum drum)
{
    switch (drum) {
    case Drum::Kick:
        return 0.32;
    case Drum::Snare:
        return 0.22;
    case Drum::HatClosed:
        return 0.06;
    case Drum::HatOpen:
        return 0.28;
    case Drum::Crash:
        return 1.6;
    case Drum::TomLow:
    case Drum::TomHigh:
        return 0.3;
    }
    return 0.0;
}

Score LoadScore(const std::string& path)
{
    std::vector<SourceLine> lines = ReadSourceLines(path);
    Score score;
    std::map<std::string, Section> sections;
    std::string current;
    std::map<std::string, int> voiceIndex;
    std::vector<std::string> order;
    int songLine = 0;
    for (const SourceLine& line : lines) {
        const std::string where = Where(path, line.number);
        std::vector<std::string> words = SplitWords(line.text);
        if (!current.empty()) {
            if (words[0] == "end" && words.size() == 1) {
                current.clear();
                continue;
            }
            auto voice = voiceIndex.find(words[0]);
            if (voice == voiceIndex.end()) Fail(path, line.number, "no voice named " + Quoted(words[0]));
            SectionVoice& part = sections[current][words[0]];
            if (part.line == 0) part.line = line.number;
            for (size_t i = 1; i < words.size(); ++i) SplitBrackets(words[i], line.number, part.tokens);
            continue;
        }
        if (words[0] == "title" && words.size() >= 2) {
            score.title = line.text.substr(6);
        } else if (words[0] == "tempo" && words.size() == 2) {
            score.tempo = ParseNumberIn(words[1], 10.0, 1000.0, where, "tempo");
        } else if (words[0] == "bar" && words.size() == 2) {
            score.barLength = ParseNumberIn(words[1], 0.25, 64.0, where, "bar");
        } else if (words[0] == "loop" && words.size() == 1) {
            score.loop = true;
        } else if (words[0] == "echo" && words.size() == 3) {
            // Quarter notes, then a feedback kept below 1 so the echo dies away.
            score.echoTime = ParseNumberIn(words[1], 0.0, 16.0, where, "echo time");
            score.echoFeedback = ParseNumberIn(words[2], 0.0, 0.99, where, "echo feedback");
        } else if (words[0] == "peak" && words.size() == 2) {
            score.peak = ParseNumberIn(words[1], 0.001, 1.0, where, "peak");
        } else if (words[0] == "limit" && words.size() == 2) {
            score.limit = ParseNumberIn(words[1], 0.0, 12.0, where, "limit");
        } else if (words[0] == "voice" && words.size() >= 2) {
            if (voiceIndex.count(words[1])) Fail(path, line.number, "voice defined twice");
            if (score.voices.size() == kMostVoices) {
                Fail(path, line.number, "more than " + std::to_string(kMostVoices) + " voices");
            }
            voiceIndex[words[1]] = int(score.voices.size());
            score.voices.push_back(ParseVoice(words, where));
        } else if (words[0] == "section" && words.size() == 2) {
            if (sections.count(words[1])) Fail(path, line.number, "section defined twice");
            current = words[1];
            sections[current];
        } else if (words[0] == "song" && words.size() >= 2) {
            order.insert(order.end(), words.begin() + 1, words.end());
            songLine = line.number;
        } else {
            Fail(path, line.number, "unknown line: " + Quoted(line.text));
        }
    }
    if (!current.empty()) Fail(path, 0, "section " + Quoted(current) + " has no end");
    if (order.empty()) Fail(path, 0, "no song line");
    // Each section the song names is read once, and the song's length first
    // estimated from the repeats as written: a song far too long is refused
    // in the time its score takes to read, however far its repeats expand.
    std::map<std::string, std::vector<Part>> parts;
    std::map<std::string, double> estimates;
    double estimate = 0.0;
    for (const std::string& name : order) {
        auto section = sections.find(name);
        if (section == sections.end()) Fail(path, 0, "song names unknown section " + Quoted(name));
        if (parts.count(name) == 0) {
            std::vector<Part>& read = parts[name];
            // A section whose voices differ is refused below; until then the
            // shortest of them stands for it.
            double shortest = 0.0;
            for (const auto& [voiceName, written] : section->second) {
                const int voice = voiceIndex.at(voiceName);
                read.push_back(
                    {voiceName, voice, written.line, ReadPart(score.voices[size_t(voice)], written.tokens, path)});
                const double length = EstimateLength(read.back().steps);
                shortest = read.size() == 1 ? length : std::min(shortest, length);
            }
            estimates[name] = shortest;
        }
        estimate += estimates[name];
    }
    // Every voice is rendered whole in memory; a song this long is a slip of
    // the tempo or a repeat count rather than a wish. The estimate may be off
    // in its last bits, so one near the limit is decided by the walk below.
    const double estimatedSeconds = estimate * 60.0 / score.tempo;
    if (estimatedSeconds > kLongestSongSeconds * (1.0 + 1e-6)) Fail(path, songLine, SongRefusal(estimatedSeconds));

    // Then each section is measured once by playing it, which checks its
    // bars, and the song refused on that length before its notes are laid
    // out. Within the limit, what is played is bounded by the limit too.
    std::map<std::string, double> sectionLengths;
    for (const std::string& name : order) {
        if (sectionLengths.count(name) == 0) {
            double sectionLength = -1.0;  // for a section without voices
            for (const Part& part : parts[name]) {
                const double length = PlayPart(score, part, 0.0, path, nullptr);
                if (sectionLength >= 0.0 && std::abs(length - sectionLength) > 1e-9) {
                    Fail(path, part.line,
                         "voice " + Quoted(part.voiceName) + " of section " + Quoted(name) + " differs in length");
                }
                sectionLength = length;
            }
            sectionLengths[name] = sectionLength;
        }
        score.length += std::max(0.0, sectionLengths[name]);
    }
    if (score.length <= 0.0) Fail(path, 0, "song is empty");
    const double seconds = score.length * 60.0 / score.tempo;
    if (seconds > kLongestSongSeconds) Fail(path, songLine, SongRefusal(seconds));
    double position = 0.0;
    for (const std::string& name : order) {
        for (const Part& part : parts[name]) PlayPart(score, part, position, path, &score.notes);
        position += std::max(0.0, sectionLengths[name]);
    }
    // Weighed from the notes as laid out, before any is rendered.
    double synthesised = 0.0;
    for (const NoteEvent& note : score.notes) {
        synthesised += SynthesisedSeconds(score.voices[size_t(note.voice)], note, 60.0 / score.tempo);
    }
    if (synthesised > kMostSynthesisedSeconds) Fail(path, songLine, SynthesisRefusal(synthesised));
    return score;
}

}  // namespace datagen
