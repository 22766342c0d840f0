/*
 * Keeps a fixed pool of rising stars and one shared color. UpdateStars spawns, recolors and moves
 * the stars each frame, DrawStars paints the live ones, and ResetStars clears the pool and
 * pre-runs the field. Spawns and color changes take draws from the Sfmt stream, so the number of
 * updates run shifts every later random result.
 */
#include "frame/stars.h"

#include <cstring>

#include "frame/random.h"
#include "platform/kit.h"

Star StarPool[StarPoolSize];
unsigned int StarColor = 0;
int32_t StarFrames = 0;

namespace {
constexpr double StarSpawnY = 241.0;  // just below the screen
constexpr double StarTopLimit = -16.0;
constexpr int StarWarmUpSteps = 1000;

// Returns the first unused star, marked used and zeroed, or null when all 512 are taken. In that
// case the spawn is dropped, and its x and speed draws are not taken.
Star* TakeFreeStar()
{
    for (Star& star : StarPool) {
        if (star.used == 0) {
            star.used = 1;
            star.x = 0.0;
            star.y = 0.0;
            star.vx = 0.0;
            star.vy = 0.0;
            return &star;
        }
    }
    return nullptr;
}

}  // namespace

// The draws come in a fixed order: spawn test, x, speed, blue, green.
void UpdateStars()
{
    ++StarFrames;

    bool spawn = false;
    // Every fourth frame spawns. Other frames spawn when the low four bits of a draw equal 1, one
    // chance in sixteen.
    if (StarFrames % 4 == 0) {
        spawn = true;
    } else {
        const uint32_t r1 = SfmtNext32();
        spawn = (r1 & 15U) == 1U;
    }
    if (spawn) {
        Star* star = TakeFreeStar();
        if (star != nullptr) {
            const uint32_t r2 = SfmtNext32();
            star->x = static_cast<double>(r2 % 320U);
            star->y = StarSpawnY;
            star->vx = 0.0;
            const double u = RandUnit();
            // Rises at 3 plus 11 times the unit draw; for example, 0.5 gives -8.5 a frame.
            star->vy = -(11.0 * u + 3.0);
        }
    }

    // Frames that are multiples of 30 keep the previous color and take no draws.
    if (StarFrames % 30 != 0) {
        const uint32_t r3 = SfmtNext32();
        const uint32_t r4 = SfmtNext32();
        StarColor = MakeColor(255, static_cast<int>(r4 % 200U + 40U), static_cast<int>(r3 % 200U + 40U));
    }

    for (Star& star : StarPool) {
        if (star.used == 0) {
            continue;
        }
        star.x += star.vx;
        star.y += star.vy;
        if (star.y < StarTopLimit) {
            star.used = 0;
        }
    }
}

// Runs the field for a while so a new game starts with a full sky.
void ResetStars()
{
    std::memset(StarPool, 0, sizeof StarPool);
    for (int i = 0; i < StarWarmUpSteps; ++i) {
        UpdateStars();
    }
    StarColor = MakeColor(255, 240, 240);
    StarFrames = 0;
}

void DrawStars()
{
    const unsigned int color = StarColor;
    for (const Star& star : StarPool) {
        if (star.used != 0) {
            DrawDot(static_cast<int>(star.x), static_cast<int>(star.y), color);
        }
    }
}

void ResetStarsState()
{
    std::memset(StarPool, 0, sizeof StarPool);
    StarColor = 0;
    StarFrames = 0;
}
