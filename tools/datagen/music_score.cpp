#include "tools/datagen/music_score.h"

#include <algorithm>
#include <cmath>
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

std::string Where(const std::string& path, int line)
{
    return path + ":" + std::to_string(line);
}

constexpr double kLongestSongSeconds = 300.0;

// Nested repeats multiply, so it is their product that is bounded.
constexpr size_t kMostExpandedTokens = 100000;

// Expands "[ ... ]xN" groups (nesting allowed) into plain tokens.
std::vector<Token> ExpandRepeats(const std::vector<Token>& tokens, size_t& index, bool nested, const std::string& path)
{
    std::vector<Token> out;
    while (index < tokens.size()) {
        const Token& token = tokens[index++];
        if (token.text == "[") {
            std::vector<Token> inner = ExpandRepeats(tokens, index, true, path);
            if (index >= tokens.size() || tokens[index].text[0] != ']') {
                throw SourceError(Where(path, token.line) + ": '[' without ']xN'");
            }
            const Token& close = tokens[index++];
            const std::string where = Where(path, close.line);
            if (close.text.size() <= 2 || close.text[1] != 'x') throw SourceError(where + ": repeat needs ]xN");
            const int count = ParseIntegerIn(close.text.substr(2), 1, 1000, where, "repeat");
            if (out.size() + inner.size() * size_t(count) > kMostExpandedTokens) {
                throw SourceError(where + ": repeats expand to more than " + std::to_string(kMostExpandedTokens) +
                                  " notes");
            }
            for (int i = 0; i < count; ++i) out.insert(out.end(), inner.begin(), inner.end());
        } else if (token.text[0] == ']') {
            if (!nested) throw SourceError(Where(path, token.line) + ": ']' without '['");
            --index;
            return out;
        } else {
            out.push_back(token);
        }
    }
    return out;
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
        throw SourceError(where + ": bad note " + text);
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
    if (it == names.end()) throw SourceError(where + ": unknown drum " + text);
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
        throw SourceError(where + ": unknown wave " + wave);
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

// Turns one voice's tokens in one section into notes; returns its length.
double ParseVoiceLine(const Score& score, int voiceIndex, const std::vector<Token>& tokens, double sectionStart,
                      const std::string& path, std::vector<NoteEvent>& notes)
{
    const VoiceSettings& voice = score.voices[size_t(voiceIndex)];
    double position = 0.0, barStart = 0.0, length = 1.0;
    size_t lastIndex = 0;
    bool lastValid = false;
    for (const Token& written : tokens) {
        const std::string& raw = written.text;
        const std::string where = Where(path, written.line);
        if (raw == "|") {
            // What lies between two bar lines must fill whole bars; a repeat group
            // may hold several. Back-to-back bar lines mark nothing.
            double bars = (position - barStart) / score.barLength;
            if (position != barStart && std::abs(bars - std::round(bars)) > 1e-9) {
                throw SourceError(where + ": voice " + voice.name + " has a bar of " +
                                  std::to_string(position - barStart) + " quarter notes, in bar " +
                                  std::to_string(int(std::lround(barStart / score.barLength)) + 1) + "");
            }
            barStart = position;
            continue;
        }
        std::string token = raw;
        double velocity = 1.0;
        while (!token.empty() && (token.back() == '!' || token.back() == '\'')) {
            velocity *= token.back() == '!' ? 1.3 : 0.55;
            token.pop_back();
        }
        size_t slash = token.find('/');
        std::string pitchText = token.substr(0, slash);
        if (slash != std::string::npos) {
            std::string durationText = token.substr(slash + 1);
            bool dotted = !durationText.empty() && durationText.back() == '.';
            if (dotted) durationText.pop_back();
            // A whole note down to a 256th; longer notes are tied with '-'.
            const double denominator = ParseNumberIn(durationText, 1.0, 256.0, where, raw);
            length = 4.0 / denominator * (dotted ? 1.5 : 1.0);
        }
        if (pitchText == "r") {
            lastValid = false;
        } else if (pitchText == "-") {
            if (!lastValid) throw SourceError(where + ": '-' continues no note");
            notes[lastIndex].length += length;
        } else {
            NoteEvent note;
            note.voice = voiceIndex;
            note.start = sectionStart + position;
            note.length = length;
            note.velocity = velocity;
            char joiner = pitchText.find(',') != std::string::npos ? ',' : '+';
            note.arpeggio = joiner == ',';
            size_t begin = 0;
            while (begin <= pitchText.size()) {
                size_t end = pitchText.find(joiner, begin);
                if (end == std::string::npos) end = pitchText.size();
                std::string one = pitchText.substr(begin, end - begin);
                note.keys.push_back(voice.kit ? ParseDrum(one, where) : ParsePitch(one, where));
                begin = end + 1;
            }
            notes.push_back(note);
            lastIndex = notes.size() - 1;
            lastValid = true;
        }
        position += length;
    }
    double bars = (position - barStart) / score.barLength;
    if (std::abs(bars - std::round(bars)) > 1e-9) {
        throw SourceError(Where(path, tokens.empty() ? 0 : tokens.back().line) + ": last bar of voice " + voice.name +
                          " is not whole");
    }
    return position;
}

// Lays out every voice of a section from `start` on; its length, which all
// its voices must share (-1 for a section without voices).
double LaySection(const Score& score, const std::string& name, const Section& section,
                  const std::map<std::string, int>& voiceIndex, double start, const std::string& path,
                  std::vector<NoteEvent>& notes)
{
    double sectionLength = -1.0;
    for (const auto& [voiceName, part] : section) {
        size_t index = 0;
        std::vector<Token> tokens = ExpandRepeats(part.tokens, index, false, path);
        double length = ParseVoiceLine(score, voiceIndex.at(voiceName), tokens, start, path, notes);
        if (sectionLength >= 0.0 && std::abs(length - sectionLength) > 1e-9) {
            Fail(path, part.line, "voice " + voiceName + " of section " + name + " differs in length");
        }
        sectionLength = length;
    }
    return sectionLength;
}

}  // namespace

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
            if (voice == voiceIndex.end()) Fail(path, line.number, "no voice named " + words[0]);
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
            Fail(path, line.number, "unknown line: " + line.text);
        }
    }
    if (!current.empty()) Fail(path, 0, "section " + current + " has no end");
    if (order.empty()) Fail(path, 0, "no song line");
    // Each section is measured once, from one expansion of it, and the song
    // refused before its notes are laid out: a song line that names a section
    // thousands of times would otherwise fill the memory first.
    std::vector<NoteEvent> measured;
    std::map<std::string, double> sectionLengths;
    for (const std::string& name : order) {
        auto section = sections.find(name);
        if (section == sections.end()) Fail(path, 0, "song names unknown section " + name);
        if (sectionLengths.count(name) == 0) {
            sectionLengths[name] = LaySection(score, name, section->second, voiceIndex, 0.0, path, measured);
            measured.clear();
        }
        score.length += std::max(0.0, sectionLengths[name]);
    }
    if (score.length <= 0.0) Fail(path, 0, "song is empty");
    // Every voice is rendered whole in memory; a song this long is a slip of
    // the tempo or a repeat count rather than a wish.
    const double seconds = score.length * 60.0 / score.tempo;
    if (seconds > kLongestSongSeconds) {
        Fail(path, songLine,
             "song lasts " + std::to_string(static_cast<long long>(seconds)) + " s, more than " +
                 std::to_string(static_cast<long long>(kLongestSongSeconds)) + " s");
    }
    double position = 0.0;
    for (const std::string& name : order) {
        LaySection(score, name, sections[name], voiceIndex, position, path, score.notes);
        position += std::max(0.0, sectionLengths[name]);
    }
    return score;
}

}  // namespace datagen
