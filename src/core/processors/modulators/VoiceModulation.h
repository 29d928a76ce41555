#pragma once

#include "core/processors/modulators/Modulation.h"

namespace vexa
{
/** Mixed into a modulator that has a value or a state for each voice. Audio thread only. */
class VoiceModulation : public virtual Modulation
{
public:
    explicit VoiceModulation (int numVoices) noexcept : numModulatedVoices (numVoices) {}

    /** Returns the voice's first value. */
    virtual float startVoice (int voiceIndex) = 0;
    virtual void stopVoice (int voiceIndex) = 0;

    virtual void allNotesOff()
    {
        for (int voice = 0; voice < numModulatedVoices; ++voice)
            stopVoice (voice);
    }

    /** The voice that is being rendered, or -1. */
    int getCurrentVoice() const noexcept { return currentVoice; }
    void setCurrentVoice (int voiceIndex) noexcept { currentVoice = voiceIndex; }

    /** The voice that displays follow. Any thread. */
    int getLastStartedVoice() const noexcept { return lastStartedVoice; }
    void setLastStartedVoice (int voiceIndex) noexcept { lastStartedVoice = voiceIndex; }

private:
    const int numModulatedVoices;
    int currentVoice = -1;
    std::atomic<int> lastStartedVoice { 0 };
};
} // namespace vexa
