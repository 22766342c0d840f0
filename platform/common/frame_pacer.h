// When ProcessMessage may sleep. The game draws the next frame as soon as it
// has flipped, then polls until its clock shows the frame interval has passed
// since the flip, and flips. Only that second wait may sleep, and only until
// the flip falls due. The pacer learns the game's flip time and interval from
// the kit calls it sees; both backends ask it how long to wait.
#pragma once

namespace kitcore {

class FramePacer {
public:
    // Events, as the kit sees them.
    void OnClockRead(int ms);  // every value GetMilliseconds returns
    void OnDraw();             // ClearDrawTarget: a frame is being drawn
    void OnFlip();             // FlipScreen

    // ProcessMessage with the clock at `now`: how many milliseconds to sleep
    // before returning (0: return at once). The sleep ends when the clock
    // reads now + the result.
    int Poll(int now);

private:
    bool flipKnown = false;  // a flip time has been read
    bool awaitingFlipTime = false;
    int flipTime = 0;            // the first clock value read after FlipScreen
    bool frameDrawn = false;     // ClearDrawTarget since the last FlipScreen
    bool readSinceDraw = false;  // a clock value read since then ...
    int lastRead = 0;            // ... and the last one
    int longestDeclined = -1;    // longest time after a flip the game has read and not flipped
    int shortestFlipped = -1;    // shortest time after a flip the game has flipped at
};

}  // namespace kitcore
