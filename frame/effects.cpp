/*
 * Keeps particles and floating texts in a fixed pool of 4000 records, threaded newest first into a
 * singly linked list headed by EffectList's link. A spawn takes the first unused record, zeroes it
 * and pushes it at the head, or is dropped when the pool is full. UpdateEffects moves each live
 * record, marks it dead at the end of its life, then unlinks and frees the dead. DrawEffects draws
 * up to 1024 live records oldest first, particles additively before texts.
 */
#include "frame/effects.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/random.h"
#include "frame/text.h"
#include "platform/kit.h"

Effect EffectPool[EffectPoolSize];
Effect EffectList;
ParticleImage ParticleSprite;

namespace {

constexpr int EffectDrawListSize = 1024;
constexpr int ParticleLife = 32;
constexpr int TextLife = 40;
constexpr double ParticleDrag = 0.96;
constexpr double TextDrag = 0.91;
constexpr double TextRiseSpeed = -4.0;
constexpr double TwoPi = 6.283185307179586;

// Linear scan from the pool's start; null once all 4000 records are in use.
Effect* TakeFreeEffect()
{
    for (Effect& effect : EffectPool) {
        if (effect.used == 0) {
            // Zeroing keeps a reused record's age, speed, text or link from carrying into the new
            // effect.
            std::memset(&effect, 0, sizeof effect);
            return &effect;
        }
    }
    return nullptr;
}

void PushEffectNode(Effect* effect)
{
    effect->next = EffectList.next;
    EffectList.next = effect;
}

// used ties a record to the pool and the list, alive to the simulation; from its death until the
// prune in the same update, a record is used but not alive.
Effect* CreateEffect()
{
    Effect* effect = TakeFreeEffect();
    if (effect == nullptr) {
        return nullptr;
    }
    effect->used = 1;
    effect->alive = 1;
    PushEffectNode(effect);
    return effect;
}

void UpdateEffect(Effect* effect)
{
    if (effect->kind == EffectText) {
        // Text starts at vy -4 and loses 9% a frame, so over its 40 frames it climbs about 39.5
        // pixels in all.
        effect->vy = effect->vy * TextDrag;
        effect->x += effect->vx;
        effect->y += effect->vy;
        ++effect->age;
        if (effect->age >= TextLife) {
            effect->alive = 0;
        }
    } else {
        // Speed loses 4% a frame and the velocity is rebuilt from the fixed angle: a particle
        // starting at 8 moves about 5.3 a frame after ten updates.
        effect->speed = effect->speed * ParticleDrag;
        effect->vx = std::cos(effect->angle) * effect->speed;
        effect->vy = std::sin(effect->angle) * effect->speed;
        effect->x += effect->vx;
        effect->y += effect->vy;
        ++effect->age;
        if (effect->age >= ParticleLife) {
            effect->alive = 0;
        }
    }
}

void PruneEffects()
{
    // Starting at the head record lets the first node be unlinked like any other; next is read
    // before the unlink.
    Effect* before = &EffectList;
    Effect* effect = EffectList.next;
    while (effect != nullptr) {
        Effect* next = effect->next;
        if (effect->alive == 0) {
            before->next = next;
            // A record returns to the pool only once unlinked, so a reused record is never still
            // in the list.
            effect->used = 0;
        } else {
            before = effect;
        }
        effect = next;
    }
}

}  // namespace

int LoadParticleImage()
{
    ParticleSprite = ParticleImage{};
    ParticleSprite.handle = LoadGraphFile("bmpaa.png");
    return ParticleSprite.handle == -1 ? 0 : 1;
}

void SpawnParticle(double x, double y, double speed, double angle, double size)
{
    Effect* effect = CreateEffect();
    if (effect == nullptr) {
        return;
    }
    effect->kind = EffectParticle;
    effect->x = x;
    effect->y = y;
    effect->speed = speed;
    effect->angle = angle;
    effect->size = size;
    effect->vx = std::cos(angle) * speed;
    effect->vy = std::sin(angle) * speed;
}

void SpawnFloatText(double x, double y, int color, const char* text)
{
    Effect* effect = CreateEffect();
    if (effect == nullptr) {
        return;
    }
    effect->kind = EffectText;
    // An over-long text is cut to the record's buffer.
    std::snprintf(effect->text, sizeof effect->text, "%s", text);
    effect->color = color;
    effect->x = x;
    effect->y = y;
    effect->vx = 0.0;
    effect->vy = TextRiseSpeed;
}

// The three draws come before the pool is asked, so a full pool leaves the
// random sequence where it would have been.
void SpawnSparkle(double x, double y)
{
    const double u1 = RandUnit();
    const double u2 = RandUnit();
    const double u3 = RandUnit();
    // Speed falls in 1..8, size in 10..13, and the angle covers the full circle.
    const double speed = 7.0 * u1 + 1.0;
    const double angle = TwoPi * u2;
    const double size = 3.0 * u3 + 10.0;
    SpawnParticle(x, y, speed, angle, size);
}

void UpdateEffects()
{
    for (Effect* effect = EffectList.next; effect != nullptr; effect = effect->next) {
        if (effect->alive != 0) {
            UpdateEffect(effect);
        }
    }
    // Records that died in the loop above are unlinked in this same call.
    PruneEffects();
}

void DrawEffect(const Effect* effect)
{
    const int x = static_cast<int>(effect->x);
    const int y = static_cast<int>(effect->y);
    if (effect->kind == EffectText) {
        SelectTextColor(effect->color);
        PutTextCentered(x, y, effect->text);
        return;
    }
    // Fades from 255 at age 0 to 127 at age 16 and 7 at age 31, with integer division.
    int alpha = (ParticleLife - effect->age) * 255 / ParticleLife;
    if (alpha < 0) {
        alpha = 1;
    }
    if (alpha > 255) {
        alpha = 255;
    }
    SetBlendMode(BlendAdd, alpha);
    // f = (28 - age) / 32 and scale = f squared times size / 64: a size-12 particle starts near
    // 0.14, and at age 28 nothing is drawn.
    const double f = static_cast<double>(ParticleLife - (effect->age + 4)) / 32.0;
    const double scale = f * f * effect->size * 0.015625;
    if (scale > 0.0) {
        DrawGraphRotated(x, y, scale, effect->angle, ParticleSprite.handle, 0, 0);
    }
}

// With more live effects than the draw list holds, only the newest
// EffectDrawListSize are drawn.
void DrawEffects()
{
    // Filled in list order, so index 0 holds the newest live effect.
    const Effect* drawList[EffectDrawListSize];
    int count = 0;
    for (const Effect* effect = EffectList.next; effect != nullptr && count < EffectDrawListSize;
         effect = effect->next) {
        if (effect->alive != 0) {
            drawList[count++] = effect;
        }
    }
    // Oldest first, so newer effects lie on top.
    for (int i = count - 1; i >= 0; --i) {
        if (drawList[i]->kind != EffectText) {
            DrawEffect(drawList[i]);
        }
    }
    SetBlendMode(BlendNormal, 0);
    for (int i = count - 1; i >= 0; --i) {
        if (drawList[i]->kind == EffectText) {
            DrawEffect(drawList[i]);
        }
    }
    // Leaves white text and normal blending for whatever draws next.
    SelectTextColor(ColorWhite);
    SetBlendMode(BlendNormal, 0);
}

void ResetEffectsState()
{
    std::memset(EffectPool, 0, sizeof EffectPool);
    std::memset(&EffectList, 0, sizeof EffectList);
    ParticleSprite = ParticleImage{};
}
