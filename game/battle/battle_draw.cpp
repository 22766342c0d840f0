/*
 * Draws the battle screen each frame in layers: the flash fill, stars, heroes, enemies, effects,
 * the command or target panel, messages, the clock and the game-over box. Drawing also moves state
 * along. Each shaking hero or standing enemy takes one random draw and one timer tick per frame
 * drawn, and enemy act flashes count down here. FlashTimer is only read here; the battle update
 * counts it down.
 */
#include "game/battle/battle_draw.h"

#include <cstdio>

#include "frame/effects.h"
#include "frame/message_log.h"
#include "frame/sfmt.h"
#include "frame/stars.h"
#include "frame/text.h"
#include "game/battle/combatant.h"
#include "game/battle/command_input.h"
#include "game/battle/phases.h"
#include "game/battle/tables.h"
#include "game/battle/target_choice.h"
#include "game/game.h"
#include "game/tiles.h"
#include "platform/kit.h"

int32_t FlashColor[3];
int32_t FlashTimer = 0;

namespace {

constexpr int FlashLength = 10;
constexpr int GameOverBoxFrom = 50;  // the box shows once the counter is past this

struct ShakeOffset {
    int dx;
    int dy;
};

// Takes one step of a running shake: one random draw and one tick of the timer.
ShakeOffset TakeShake(Combatant& c, bool enemy)
{
    // Strength s grows with the time left and is larger for enemies. A hero at t = 9 gets s = 3,
    // dx -3 (odd t) and dy from -1 to 1; an enemy at t = 16 gets s = 5, dx 5 and dy from -2 to 2.
    const int t = c.shakeTimer;
    if (t <= 0) return {0, 0};
    const int s = enemy ? 2 + (t > 6) + (t > 10) + (t > 15) : 1 + (t > 4) + (t > 8) + (t > 12);
    ShakeOffset o;
    o.dx = (t % 2 == 0) ? s : -s;
    const uint32_t r = SfmtNext32();
    o.dy = static_cast<int>(r % static_cast<uint32_t>(s)) - s / 2;
    --c.shakeTimer;
    return o;
}

const char* CommandEchoName(const CommandSlot& slot)
{
    if (slot.commandCursor == CommandSkill) {
        // A skill name needs a member index in range. Other commands must be Attack through Guard,
        // or there is no echo.
        if (slot.member < 0 || slot.member >= PartySize) return nullptr;
        return GetSlotSkill(Party[slot.member], slot.skillCursor).name;
    }
    if (slot.commandCursor < CommandAttack || slot.commandCursor > CommandGuard) return nullptr;
    return CommandNames[slot.commandCursor];
}

void DrawHeroes()
{
    char text[256];
    for (int i = 0; i < PartySize; ++i) {
        Combatant& m = Party[i];
        if (!IsPresent(m)) continue;
        // Fallen but present heroes stay on screen with the fallen picture and can still shake.
        const int picture = Stands(m) ? PartyTiles[m.tile] : PartyTiles[FallenHeroTile];
        const ShakeOffset o = TakeShake(m, false);
        DrawGraphAt(static_cast<int>(m.x + o.dx), static_cast<int>(m.y + o.dy), picture, 1);

        // The numbers stay at home while the picture walks or jumps.
        const int tx = static_cast<int>(m.homeX + 32);
        const int ty = static_cast<int>(m.homeY);
        SelectTextColor(ColorWhite);
        std::snprintf(text, sizeof text, "HP:%d/%d", m.hp, m.maxHp);
        PutText(tx, ty, text);

        const CommandSlot& slot = CommandSlots[i];
        // The chosen command shows under the HP only while command input runs and the slot is
        // confirmed.
        if (Phases[PhaseCommandInput].enabled != 0 && slot.confirmed != 0) {
            const char* name = CommandEchoName(slot);
            if (name != nullptr) {
                std::snprintf(text, sizeof text, " %s", name);
                PutText(tx, static_cast<int>(m.homeY + 11), text);
            }
        }
    }
}

void DrawEnemies()
{
    for (Combatant& e : Enemies) {
        // Fallen enemies vanish at once; their timers stand still.
        if (!Stands(e)) continue;
        const ShakeOffset o = TakeShake(e, true);
        const int x = static_cast<int>(e.x + o.dx);
        const int y = static_cast<int>(e.y + o.dy);
        // Each enemy resets to normal blending, because the previous enemy's flash leaves additive
        // blending on.
        SetBlendMode(BlendNormal, 0);
        DrawGraphAt(x, y, EnemyTiles[e.tile], 1);
        if (e.actFlashTimer > 0) {
            // The red flash fades with its timer: 18 gives 256, clamped to 255, and 9 gives 128.
            int alpha = e.actFlashTimer * 256 / 18;
            --e.actFlashTimer;
            if (alpha > 255) alpha = 255;
            SetBlendMode(BlendAdd, alpha);
            DrawRectBox(x, y, static_cast<int>(e.x + o.dx + 64), static_cast<int>(e.y + o.dy + 64),
                        MakeColor(255, 40, 40), 1);
        }
    }
}

}  // namespace

void StartFlash(int red, int green, int blue)
{
    FlashColor[0] = red;
    FlashColor[1] = green;
    FlashColor[2] = blue;
    FlashTimer = FlashLength;
}

unsigned int GetFlashColor()
{
    // Ramps up over the first half of the flash and down over the second.
    int a = FlashTimer;
    // Timer 8 gives a = 2 and timer 3 gives 3, so full strength comes at timer 5.
    if (a > 5) a = FlashLength - a;
    if (a < 0) a = 0;
    return MakeColor(FlashColor[0] * a / 5, FlashColor[1] * a / 5, FlashColor[2] * a / 5);
}

void DrawBattleClock()
{
    char clock[32];
    // At 50 frames a second, 1234 frames show as " 24.68".
    std::snprintf(clock, sizeof clock, "%3d.%02d", FrameCount / 50, (FrameCount % 50) * 2);
    SelectTextColor(ColorWhite);
    PutText(1, 1, clock);
}

void DrawGameOverBox()
{
    SetBlendMode(BlendAlpha, 128);
    DrawRectBox(32, 70, 288, 170, MakeColor(245, 64, 64), 1);
    SetBlendMode(BlendNormal, 0);
    SelectTextColor(ColorBlack);
    PutTextCentered(160, 80, "* Game Over *");
    PutTextCentered(160, 130, "press X to return");
}

void DrawBattle()
{
    // Drawn first so that everything else lies over the flash.
    if (FlashTimer > 0) DrawRectBox(0, 0, 320, 240, GetFlashColor(), 1);
    DrawStars();
    DrawHeroes();
    DrawEnemies();
    SetBlendMode(BlendNormal, 0);
    DrawEffects();

    // The target panel takes the command window's place while both phases are on.
    if (Phases[PhaseTargetChoice].enabled != 0) {
        DrawTargetPanel();
    } else if (Phases[PhaseCommandInput].enabled != 0) {
        DrawCommandWindow();
    }

    DrawMessages();
    DrawBattleClock();

    const PhaseState& gameOver = Phases[PhaseGameOver];
    // Shown past 50 frames, the same point at which the game-over phase starts to accept a button.
    if (gameOver.enabled != 0 && gameOver.frameCounter > GameOverBoxFrom) DrawGameOverBox();
}

void ResetBattleDrawState()
{
    FlashColor[0] = FlashColor[1] = FlashColor[2] = 0;
    FlashTimer = 0;
}
