#pragma once

#include "base/events/VexaEventBuffer.h"
#include "core/processors/Processor.h"

namespace vexa
{
class ModulatorSynth;

/** A module that changes, hides or adds events before its sound generator's voices get them. */
class MidiProcessor : public Processor
{
public:
    MidiProcessor (MainController*, const juce::String& id);

    /** Audio thread. An event that is marked as ignored reaches neither the later processors nor the voices. */
    virtual void processVexaEvent (VexaEvent&) = 0;

    /** A processor that says yes goes to the front of its chain, and sees each block before any event of it is processed. */
    virtual bool wantsBufferPass() const { return false; }
    virtual void preprocessBuffer (VexaEventBuffer&, int /*numSamples*/) {}

    /** Null until the processor is in a sound generator's chain. */
    ModulatorSynth* getOwnerSynth() const noexcept;
    virtual void setOwnerSynth (ModulatorSynth*);

    /** Schedules an event, timed from the start of the current block. It bypasses the chain. Audio thread, or under its lock. */
    virtual void addEventToBuffer (const VexaEvent&);

    /** Reschedules the first waiting event with that id. False if there is none. */
    virtual bool setFutureEventTimestamp (std::uint16_t eventId, int timestamp);

    /** The timer slot of the owner that this processor uses, or -1. */
    int getTimerIndex() const noexcept { return timerIndex; }
    void setTimerIndex (int index) noexcept { timerIndex = index; }

    juce::Colour getColour() const override { return juce::Colour (0xffc65638); }
    juce::Path getSymbol() const override;

private:
    juce::WeakReference<Processor> ownerSynth;
    std::atomic<int> timerIndex { -1 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiProcessor)
};
} // namespace vexa
