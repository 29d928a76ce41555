#pragma once

#include "core/processors/modulators/Modulator.h"
#include "core/processors/modulators/VoiceModulation.h"

namespace vexa
{
/** Gives each voice one value, fixed when its note starts. */
class VoiceStartModulator : public Modulator, public VoiceModulation
{
public:
    VoiceStartModulator (MainController*, const juce::String& id, int numVoices, Mode);

    /** The raw value, from 0 to 1, for a note-on. */
    virtual float calculateVoiceStartValue (const VexaEvent&) = 0;

    /** -1 once the voice has been stopped. */
    virtual float getVoiceStartValue (int voiceIndex) const { return voiceValues[(size_t) voiceIndex]; }

    /** The value of the last note-on, which the next voice to start will get. */
    float getUnsavedValue() const noexcept { return unsavedValue; }

    /** For a value that a second voice of the same note must not get too: that one gets -1. */
    void setResetUnsavedValue (bool shouldReset = true) noexcept { resetUnsavedValue = shouldReset; }

    void handleVexaEvent (const VexaEvent&) override;
    float startVoice (int voiceIndex) override;
    void stopVoice (int voiceIndex) override { voiceValues[(size_t) voiceIndex] = -1.0f; }

    juce::Path getSymbol() const override;
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

protected:
    void setUnsavedValue (float value) noexcept { unsavedValue = value; }

private:
    bool resetUnsavedValue = false;
    float unsavedValue = 1.0f;
    std::array<float, maxNumVoices> voiceValues;
};
} // namespace vexa
