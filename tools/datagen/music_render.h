// Renders a score to stereo samples: each voice's notes through its
// oscillator and envelope, the drum kit, panning, a shared echo and a peak
// limiter, scaled to the score's peak.
#pragma once

#include <vector>

#include "tools/datagen/music_score.h"

namespace datagen {

struct StereoSamples {
    std::vector<float> left, right;
};

// A looping score comes out exactly one loop long, with the tails of notes
// and echoes that run past the end folded back onto the start, so the last
// sample flows into the first.
StereoSamples RenderScore(const Score& score);

}  // namespace datagen
