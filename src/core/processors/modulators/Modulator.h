#pragma once

#include "base/events/VexaEvent.h"
#include "core/processors/Processor.h"
#include "core/processors/modulators/Modulation.h"

namespace vexa
{
/** A module that makes a control signal. Concrete ones derive from VoiceStartModulator, TimeVariantModulator or EnvelopeModulator. */
class Modulator : public Processor, public virtual Modulation
{
public:
    Modulator (MainController*, const juce::String& id, int numVoices, Mode);

    /** Gets every event of the owning sound generator, on the audio thread, unless it is bypassed. */
    virtual void handleVexaEvent (const VexaEvent&) = 0;

    /** Its internal chains get a fainter shade. */
    virtual void setColour (juce::Colour);
    juce::Colour getColour() const override { return colour; }

    Processor* getProcessor() final { return this; }

protected:
    void saveIntensity (juce::ValueTree&) const;
    void loadIntensity (const juce::ValueTree&);

    /** Gain has no polarity, so nothing is stored for it. */
    void saveBipolar (juce::ValueTree&) const;
    void loadBipolar (const juce::ValueTree&);

private:
    friend class ModulatorChain;

    /** Kept by the owning chain: the active list that the modulator is in, and when it joined that list. */
    struct ActiveEntry
    {
        int list = -1;
        std::uint64_t joined = 0;
    };

    juce::Colour colour;
    ActiveEntry activeEntry;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Modulator)
};
} // namespace vexa
