/*
 * Turns a sound's channel count or sample rate into the reason it is refused when past the bound,
 * or into an empty string when within it.
 */
#include "platform/sound_effect_bounds.h"

namespace sdlkit {

std::string ChannelProblem(int channels)
{
    if (channels <= MostSoundChannels) return {};
    return "it has " + std::to_string(channels) + " channels, more than the " + std::to_string(MostSoundChannels) +
           " a sound effect may";
}

std::string RateProblem(unsigned long rate)
{
    if (rate <= static_cast<unsigned long>(HighestSoundRate)) return {};
    return "it is sampled at " + std::to_string(rate) + " Hz, more than the " + std::to_string(HighestSoundRate) +
           " a sound effect may";
}

}  // namespace sdlkit
