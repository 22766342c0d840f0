// The frame's tests start from fresh services and a fresh backend; helpers
// to read back what the kit was asked to do.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "frame/buttons.h"
#include "frame/effects.h"
#include "frame/frame_state.h"
#include "frame/main_loop.h"
#include "frame/message_log.h"
#include "frame/sfmt.h"
#include "frame/sound.h"
#include "frame/text.h"
#include "platform/kit.h"
#include "platform/test_backend.h"
#include "support/texts.h"

// Sound handles 100 + id, so that the ids played can be read back.
constexpr int FakeSoundHandleBase = 100;
inline void UseFakeSoundHandles()
{
    for (int i = 0; i < SoundIdCount; ++i) SoundHandles[i] = FakeSoundHandleBase + i;
}
// Sound ids played so far, in order (needs UseFakeSoundHandles).
inline std::vector<int> PlayedSounds()
{
    std::vector<int> out;
    for (const auto& call : testkit::CallsNamed("PlaySoundHandle"))
        out.push_back(static_cast<int>(call.args.at(0)) - FakeSoundHandleBase);
    return out;
}
// How many times the kit was asked for `op` since the calls were cleared.
inline int CountCalls(const char* op)
{
    return static_cast<int>(testkit::CallsNamed(op).size());
}

inline int TimesPlayed(int soundId)
{
    const std::vector<int> played = PlayedSounds();
    return static_cast<int>(std::count(played.begin(), played.end(), soundId));
}

// Live effects in the order they were spawned (the list runs newest first).
inline std::vector<const Effect*> LiveEffects()
{
    std::vector<const Effect*> out;
    for (const Effect* e = EffectList.next; e != nullptr; e = e->next) {
        if (e->alive) out.push_back(e);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

struct SeenText {
    double x, y;
    int color;
    std::string text;  // UTF-8
};
// The floating texts among the live effects, in spawn order.
inline std::vector<SeenText> FloatTexts()
{
    std::vector<SeenText> out;
    for (const Effect* e : LiveEffects()) {
        if (e->kind == EffectText) out.push_back({e->x, e->y, e->color, testkit::SjisToUtf8(e->text)});
    }
    return out;
}

// The button states of a frame in which exactly these were newly pressed.
inline void PressOnly(std::initializer_list<ButtonId> pressed)
{
    for (ButtonState& b : Buttons) b = ButtonState{};
    for (ButtonId id : pressed) {
        Buttons[id].down = 1;
        Buttons[id].pressed = 1;
    }
}

// Lines added to the message log, in order, as (color, UTF-8 text).
class PushedLines {
public:
    PushedLines()
    {
        active = this;
        MessagePushHook = &Record;
    }
    ~PushedLines()
    {
        if (active == this) {
            MessagePushHook = nullptr;
            active = nullptr;
        }
    }
    PushedLines(const PushedLines&) = delete;
    PushedLines& operator=(const PushedLines&) = delete;

    const std::vector<std::pair<int, std::string>>& lines() const { return recorded; }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const auto& line : recorded) out.push_back(line.second);
        return out;
    }
    void clear() { recorded.clear(); }

private:
    static void Record(int color, const char* text)
    {
        if (active) active->recorded.emplace_back(color, testkit::SjisToUtf8(text));
    }
    static inline PushedLines* active = nullptr;
    std::vector<std::pair<int, std::string>> recorded;
};

// Values the kit would give, asked without leaving a recorded call.
inline unsigned ColorValue(int red, int green, int blue)
{
    testkit::SetRecording(false);
    const unsigned value = MakeColor(red, green, blue);
    testkit::SetRecording(true);
    return value;
}
inline unsigned PaletteValue(int index)
{
    const RgbColor& c = TextPalette[index];
    return ColorValue(c.red, c.green, c.blue);
}
inline int TextWidthOf(const char* text)
{
    testkit::SetRecording(false);
    const int width = GetTextWidth(text, static_cast<int>(std::strlen(text)));
    testkit::SetRecording(true);
    return width;
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override { StartFresh(); }

    // Fresh services with no game above the loop, as at program start; also
    // for tables of cases in one test.
    static void StartFresh()
    {
        testkit::Reset();
        ResetFrameState();
        SetGameHooks(GameHooks{});
        SfmtSeed(1234);
    }

    // Holds exactly these keys for the following polls.
    static void Hold(std::initializer_list<int> scanCodes)
    {
        testkit::ReleaseAllKeys();
        for (int code : scanCodes) testkit::SetKeyDown(code, true);
    }
    static void ReleaseAll() { testkit::ReleaseAllKeys(); }
};
