// The message log: 32 lines at the left edge that drift up and expire.
#pragma once

#include <cstdint>

struct MessageLine {
    int32_t used;
    int32_t color;
    int32_t age;
    char text[260];
    double y;
};

constexpr int MessageLineCount = 32;
extern MessageLine MessageLog[MessageLineCount];

void ClearMessages();
void PushMessageColored(int color, const char* text);
void PushMessage(const char* text);
void PushMessageFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
void UpdateMessages();
void DrawMessages();

double GetLowestMessageY();

// Called for every line that is actually added (the runner's trace).
using MessagePushHookFn = void (*)(int color, const char* text);
extern MessagePushHookFn MessagePushHook;

void ResetMessageLogState();
