// Shared fixture: every test starts from a fresh game and a fresh backend.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "frame/buttons.h"
#include "frame/game_state.h"
#include "frame/main_loop.h"
#include "frame/message_log.h"
#include "frame/sfmt.h"
#include "platform/test_backend.h"

namespace keys {
constexpr int Esc = 1, A = 30, D = 32, Z = 44, X = 45, C = 46;
constexpr int Up = 200, Left = 203, Right = 205, Down = 208;
}  // namespace keys

// Lines added to the message log, in order, as (colour, UTF-8 text).
class PushedLines {
public:
    PushedLines() { active = this; MessagePushHook = &Record; }
    ~PushedLines() { if (active == this) { MessagePushHook = nullptr; active = nullptr; } }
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
    static void Record(int colour, const char* text)
    {
        if (active) active->recorded.emplace_back(colour, testkit::SjisToUtf8(text));
    }
    static inline PushedLines* active = nullptr;
    std::vector<std::pair<int, std::string>> recorded;
};

class GameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testkit::Reset();
        ResetGameState();
        SfmtSeed(1234);
    }

    // Holds exactly these keys for the following polls.
    static void Hold(std::initializer_list<int> scanCodes)
    {
        testkit::ReleaseAllKeys();
        for (int code : scanCodes) testkit::SetKeyDown(code, true);
    }
    static void ReleaseAll() { testkit::ReleaseAllKeys(); }

    // Draws frames as the loop would: clear, poll, update, draw.
    static void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i) DrawOneFrame();
    }
    // One frame with the keys held, then they are let go.
    static void Tap(std::initializer_list<int> scanCodes)
    {
        Hold(scanCodes);
        DrawOneFrame();
        ReleaseAll();
    }
};
