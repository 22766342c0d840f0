/*
 * Keeps up to 32 message lines in a fixed array. A push first moves all lines up so the lowest
 * sits at y 149, then adds the new line at 160, 11 pixels below. Each update ages lines, frees
 * those past 250 updates or above y -32, and drifts every used line up half a pixel. Drawing puts
 * black one-pixel shadows under all lines before any text, and an optional hook sees each line
 * actually added.
 */
#include "frame/message_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "frame/text.h"

MessageLine MessageLog[MessageLineCount];
MessagePushHookFn MessagePushHook = nullptr;

namespace {

constexpr double MessageNewY = 160.0;
constexpr double MessageLowestKeptY = 149.0;  // 11 pixels above a new line
constexpr int MessageMaxAge = 250;
constexpr double MessageTopLimit = -32.0;
constexpr double MessageDrift = 0.5;
constexpr int MessageFormatBufferSize = 1024;

// The four one-pixel shadow copies: left, right, above, below.
constexpr int LogShadowDx[4] = {-1, 1, 0, 0};
constexpr int LogShadowDy[4] = {0, 0, -1, 1};

// First unused slot, zeroed; null when all 32 are in use.
MessageLine* TakeFreeMessageLine()
{
    for (MessageLine& line : MessageLog) {
        if (line.used == 0) {
            std::memset(&line, 0, sizeof line);
            return &line;
        }
    }
    return nullptr;
}

void ShiftMessages(double d)
{
    for (MessageLine& line : MessageLog) {
        if (line.used != 0) {
            line.y -= d;
        }
    }
}

}  // namespace

void ClearMessages()
{
    std::memset(MessageLog, 0, sizeof MessageLog);
}

// Largest y among used lines, or 0 when none are used, which is below the shift threshold.
double GetLowestMessageY()
{
    double lowest = 0.0;
    for (const MessageLine& line : MessageLog) {
        if (line.used != 0 && line.y > lowest) {
            lowest = line.y;
        }
    }
    return lowest;
}

void PushMessageColored(int color, const char* text)
{
    const double y0 = GetLowestMessageY();
    MessageLine* line = TakeFreeMessageLine();
    // A full log returns before any shift, so it neither moves nor grows.
    if (line == nullptr) {
        return;
    }
    // Example: a line pushed this frame sits at 160, so the next push shifts everything by 11;
    // after one update it sits at 159.5 and the shift is 10.5; at 140 or above, no shift.
    if (y0 >= MessageLowestKeptY) {
        ShiftMessages(y0 - MessageLowestKeptY);
    }
    // An over-long text is cut to the line's buffer.
    std::snprintf(line->text, sizeof line->text, "%s", text);
    line->used = 1;
    line->color = color;
    line->y = MessageNewY;
    // The hook gets the stored text, already cut to the line's buffer.
    if (MessagePushHook != nullptr) {
        MessagePushHook(line->color, line->text);
    }
}

void PushMessage(const char* text)
{
    PushMessageColored(ColorWhite, text);
}

void PushMessageFormat(const char* format, ...)
{
    char buffer[MessageFormatBufferSize];
    va_list args;
    va_start(args, format);
    // The formatted text is cut to 1023 characters here, then again to the line's 259.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    PushMessageColored(ColorWhite, buffer);
}

void UpdateMessages()
{
    for (MessageLine& line : MessageLog) {
        if (line.used == 0) {
            continue;
        }
        ++line.age;
        // With no pushes, a line drifting from 160 needs 384 updates to pass -32, so the age limit
        // frees it first; the top limit matters once pushes have shifted lines up.
        if (line.age > MessageMaxAge) {
            line.used = 0;
        } else if (line.y < MessageTopLimit) {
            line.used = 0;
        }
    }
    // Runs after the freeing, so lines freed this update do not move.
    ShiftMessages(MessageDrift);
}

// All shadows first, so no shadow covers a neighbouring line's text.
void DrawMessages()
{
    // Shadows land at x 0 and 2 on the text's row and at x 1 one row above and below; the text
    // itself is at x 1.
    for (int k = 0; k < 4; ++k) {
        for (const MessageLine& line : MessageLog) {
            if (line.used == 0) {
                continue;
            }
            SelectTextColor(ColorBlack);
            PutText(1 + LogShadowDx[k], static_cast<int>(line.y + LogShadowDy[k]), line.text);
        }
    }
    for (const MessageLine& line : MessageLog) {
        if (line.used == 0) {
            continue;
        }
        SelectTextColor(line.color);
        PutText(1, static_cast<int>(line.y), line.text);
    }
}

// The push hook belongs to whoever installed it (the runner's trace), not
// to the game, so a reset leaves it in place.
void ResetMessageLogState()
{
    ClearMessages();
}
