#include "platform/common/frame_pacer.h"

#include <cstdint>

namespace kitcore {

namespace {

// Milliseconds from `since` to `now`; the clock may wrap.
int Since(int now, int since)
{
    return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(since));
}

constexpr int LongestSleep = 16;  // so that window events are seen promptly

// The interval learnt so far: the least time after its flip time at which
// the game may flip again (0 while nothing is known). Learnt from what the
// game declined, not from the gaps between flips: those include the flip's
// own time and our wake-up, so sleeping for the shortest gap would feed
// every late flip back into the next one.
int LearntInterval(int longestDeclined, int shortestFlipped)
{
    int interval = longestDeclined + 1;
    if (shortestFlipped >= 0 && shortestFlipped < interval) interval = shortestFlipped;
    return interval;
}

}  // namespace

void FramePacer::OnClockRead(int ms)
{
    if (awaitingFlipTime) {
        flipTime = ms;
        flipKnown = true;
        awaitingFlipTime = false;
    } else if (frameDrawn) {
        lastRead = ms;
        readSinceDraw = true;
    }
}

void FramePacer::OnDraw()
{
    frameDrawn = true;
    readSinceDraw = false;
}

void FramePacer::OnFlip()
{
    // The clock read just before the flip was the game's reason to flip.
    if (flipKnown && frameDrawn && readSinceDraw) {
        const int waited = Since(lastRead, flipTime);
        if (waited >= 0 && (shortestFlipped < 0 || waited < shortestFlipped)) shortestFlipped = waited;
    }
    frameDrawn = false;
    readSinceDraw = false;
    awaitingFlipTime = true;
}

int FramePacer::Poll(int now)
{
    if (flipKnown && frameDrawn && readSinceDraw) {
        // The game read the clock with a frame drawn and did not flip: its
        // interval is longer than that.
        const int waited = Since(lastRead, flipTime);
        if (waited > longestDeclined) longestDeclined = waited;
        readSinceDraw = false;
    }
    if (!frameDrawn) return 0;  // just flipped: the next frame is drawn at once
    if (!flipKnown) return 1;   // no flip time yet: short sleeps
    const int left = LearntInterval(longestDeclined, shortestFlipped) - Since(now, flipTime);
    if (left <= 0) return 0;  // due, or late: flip at once
    return left < LongestSleep ? left : LongestSleep;
}

}  // namespace kitcore
