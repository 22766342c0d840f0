// Particles and floating texts, in a fixed pool linked newest first.
#pragma once

#include <cstdint>

enum EffectKind { EffectParticle = 0, EffectText = 2 };

struct Effect {
    int32_t used;
    int32_t alive;
    int32_t kind;
    char text[64];
    int32_t color;
    double x, y;
    double vx, vy;
    double speed;
    double angle;
    int32_t age;
    double size;
    Effect* next;
};

struct ParticleImage {
    int handle;
};

constexpr int EffectPoolSize = 4000;
extern Effect EffectPool[EffectPoolSize];
extern Effect EffectList;  // only its link is used: the head
extern ParticleImage ParticleSprite;

int LoadParticleImage();  // 1 on success, 0 on failure
void SpawnParticle(double x, double y, double speed, double angle, double size);
void SpawnFloatText(double x, double y, int color, const char* text);
void SpawnSparkle(double x, double y);
void UpdateEffects();
void DrawEffects();

void DrawEffect(const Effect* effect);

void ResetEffectsState();
