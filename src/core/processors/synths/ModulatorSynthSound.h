#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vexa
{
/** Something that a sound generator can play. Unless a subclass says otherwise, every note plays it. */
class ModulatorSynthSound : public juce::SynthesiserSound
{
public:
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
    virtual bool appliesToVelocity (int) { return true; }
};
} // namespace vexa
