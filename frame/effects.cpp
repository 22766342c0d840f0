#include "frame/effects.h"
Effect EffectPool[EffectPoolSize];
Effect EffectList;
ParticleImage ParticleSprite;
int LoadParticleImage() { return 1; }
void SpawnParticle(double, double, double, double, double) {}
void SpawnFloatText(double, double, int, const char*) {}
void SpawnSparkle(double, double) {}
void UpdateEffects() {}
void DrawEffects() {}
Effect* TakeFreeEffect() { return nullptr; }
Effect* CreateEffect() { return nullptr; }
void PushEffectNode(Effect*) {}
void UpdateEffect(Effect*) {}
void PruneEffects() {}
void DrawEffect(const Effect*) {}
void ResetEffectsState() {}
