#include "tools/datagen/music_score.h"

#include <cmath>
#include <map>

#include "tools/datagen/text_source.h"

namespace datagen {

namespace {

struct SectionVoice {
    std::vector<std::string> tokens;
    int line = 0;
};

using Section = std::map<std::string, SectionVoice>;

// Expands "[ ... ]xN" groups (nesting allowed) into plain tokens.
std::vector<std::string> ExpandRepeats(const std::vector<std::string>& tokens, size_t& index, bool nested,
                                       const std::string& where)
{
    std::vector<std::string> out;
    while (index < tokens.size()) {
        const std::string& token = tokens[index++];
        if (token == "[") {
            std::vector<std::string> inner = ExpandRepeats(tokens, index, true, where);
            if (index >= tokens.size() || tokens[index][0] != ']') {
                throw SourceError(where + ": '[' without ']xN'");
            }
            const std::string& close = tokens[index++];
            int count = close.size() > 2 && close[1] == 'x' ? int(ParseNumber(close.substr(2), where)) : 0;
            if (count < 1) throw SourceError(where + ": repeat needs ]xN");
            for (int i = 0; i < count; ++i) out.insert(out.end(), inner.begin(), inner.end());
        } else if (token[0] == ']') {
            if (!nested) throw SourceError(where + ": ']' without '['");
            --index;
            return out;
        } else {
            out.push_back(token);
        }
    }
    return out;
}

// "[[h/16" becomes "[", "[", "h/16"; "h']x4]x8" becomes "h'", "]x4", "]x8".
void SplitBrackets(const std::string& word, std::vector<std::string>& tokens)
{
    size_t begin = 0;
    while (begin < word.size() && word[begin] == '[') {
        tokens.push_back("[");
        ++begin;
    }
    size_t close = word.find(']', begin);
    if (begin < word.size() && close != begin) tokens.push_back(word.substr(begin, close - begin));
    while (close != std::string::npos) {
        size_t next = word.find(']', close + 1);
        tokens.push_back(word.substr(close, next == std::string::npos ? next : next - close));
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
    int octave = int(ParseNumber(text.substr(i), where));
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
    v.wave = kv.Text("wave", v.wave);
    v.duty = kv.Number("duty", v.duty);
    v.detune = kv.Number("detune", v.detune);
    v.gain = kv.Number("gain", v.gain);
    v.pan = kv.Number("pan", v.pan);
    v.attack = kv.Number("attack", v.attack);
    v.decay = kv.Number("decay", v.decay);
    v.sustain = kv.Number("sustain", v.sustain);
    v.release = kv.Number("release", v.release);
    v.gate = kv.Number("gate", v.gate);
    v.vibrato = kv.Number("vibrato", v.vibrato);
    v.depth = kv.Number("depth", v.depth);
    v.vibratoDelay = kv.Number("vibrato_delay", v.vibratoDelay);
    v.echo = kv.Number("echo", v.echo);
    v.lowpass = kv.Number("lowpass", v.lowpass);
    v.arpRate = int(kv.Number("arp", v.arpRate));
    if (v.attack <= 0 || v.release <= 0 || v.arpRate <= 0) {
        throw SourceError(where + ": attack, release and arp must be above 0");
    }
    return v;
}

// Turns one voice's tokens in one section into notes; returns its length.
double ParseVoiceLine(const Score& score, int voiceIndex, const std::vector<std::string>& tokens, double sectionStart,
                      const std::string& where, std::vector<NoteEvent>& notes)
{
    const VoiceSettings& voice = score.voices[size_t(voiceIndex)];
    double position = 0.0, barStart = 0.0, length = 1.0;
    size_t lastIndex = 0;
    bool lastValid = false;
    for (const std::string& raw : tokens) {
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
            double denominator = ParseNumber(durationText, where);
            if (denominator <= 0) throw SourceError(where + ": bad duration in " + raw);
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
        throw SourceError(where + ": last bar of voice " + voice.name + " is not whole");
    }
    return position;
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
    for (const SourceLine& line : lines) {
        std::string where = path + ":" + std::to_string(line.number);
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
            for (size_t i = 1; i < words.size(); ++i) SplitBrackets(words[i], part.tokens);
            continue;
        }
        if (words[0] == "title" && words.size() >= 2) {
            score.title = line.text.substr(6);
        } else if (words[0] == "tempo" && words.size() == 2) {
            score.tempo = ParseNumber(words[1], where);
        } else if (words[0] == "bar" && words.size() == 2) {
            score.barLength = ParseNumber(words[1], where);
        } else if (words[0] == "loop" && words.size() == 1) {
            score.loop = true;
        } else if (words[0] == "echo" && words.size() == 3) {
            score.echoTime = ParseNumber(words[1], where);
            score.echoFeedback = ParseNumber(words[2], where);
        } else if (words[0] == "peak" && words.size() == 2) {
            score.peak = ParseNumber(words[1], where);
            if (score.peak <= 0.0 || score.peak > 1.0) Fail(path, line.number, "peak must be in 0..1");
        } else if (words[0] == "limit" && words.size() == 2) {
            score.limit = ParseNumber(words[1], where);
            if (score.limit < 0.0 || score.limit > 12.0) Fail(path, line.number, "limit must be 0..12 dB");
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
        } else {
            Fail(path, line.number, "unknown line: " + line.text);
        }
    }
    if (!current.empty()) Fail(path, 0, "section " + current + " has no end");
    if (order.empty()) Fail(path, 0, "no song line");
    double position = 0.0;
    for (const std::string& name : order) {
        auto section = sections.find(name);
        if (section == sections.end()) Fail(path, 0, "song names unknown section " + name);
        double sectionLength = -1.0;
        for (const auto& [voiceName, part] : section->second) {
            std::string where = path + ":" + std::to_string(part.line);
            size_t index = 0;
            std::vector<std::string> tokens = ExpandRepeats(part.tokens, index, false, where);
            double length = ParseVoiceLine(score, voiceIndex[voiceName], tokens, position, where, score.notes);
            if (sectionLength >= 0.0 && std::abs(length - sectionLength) > 1e-9) {
                Fail(path, part.line, "voice " + voiceName + " of section " + name + " differs in length");
            }
            sectionLength = length;
        }
        position += std::max(0.0, sectionLength);
    }
    score.length = position;
    if (score.length <= 0.0) Fail(path, 0, "song is empty");
    return score;
}

}  // namespace datagen
