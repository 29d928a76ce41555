#pragma once

#include "core/processors/Chain.h"
#include "core/processors/ProcessorList.h"
#include "core/processors/midi/AttachedNotes.h"
#include "core/processors/midi/MidiProcessor.h"

namespace vexa
{
/** The first stage of a sound generator's events. It also keeps those that its processors schedule until their block comes. */
class MidiProcessorChain final : public MidiProcessor, public Chain
{
public:
    MidiProcessorChain (MainController*, const juce::String& id, Processor* owner);
    ~MidiProcessorChain() override;

    /** Leaves the buffer holding the events that lie within this block. Audio thread. */
    void renderNextBuffer (VexaEventBuffer&, int numSamples);

    /** The length of the block being rendered, or of the last one. Audio thread. */
    int getCurrentBlockSize() const noexcept { return currentBlockSize; }

    /** The next block holds nothing but an all-notes-off. Any thread. */
    void sendAllNotesOff() noexcept { allNotesOffPending = true; }

    /** While on, a note-off cancels its own note-on if that is still waiting, and notes can be attached.
        Either way the attachments are dropped. Any thread.
    */
    void setFixNoteOnAfterNoteOff (bool shouldFix) noexcept;
    bool isFixingNoteOnAfterNoteOff() const noexcept { return fixNoteOnAfterNoteOff; }

    /** Makes the second note end with the first. False if there is no room, or the fix is off. Audio thread, or under its lock. */
    bool attachNote (std::uint16_t anchorId, std::uint16_t attachedId) noexcept;

    void processVexaEvent (VexaEvent&) override;
    void addEventToBuffer (const VexaEvent&) override;
    bool setFutureEventTimestamp (std::uint16_t eventId, int timestamp) override;

    juce::Identifier getType() const override { return "MidiProcessorChain"; }
    juce::String getName() const override { return "Midi Processor Chain"; }
    juce::String getDescription() const override { return "chain"; }
    float getAttribute (int) const override { return 1.0f; }
    void setInternalAttribute (int, float) override {}
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    Handler* getHandler() override { return &handler; }
    int getNumChildProcessors() const override { return processors.size(); }
    Processor* getChildProcessor (int index) const override { return processors[index]; }

private:
    class MidiProcessorChainHandler final : public Handler
    {
    public:
        explicit MidiProcessorChainHandler (MidiProcessorChain& owner) : chain (owner) {}

        Processor* add (std::unique_ptr<Processor>, Processor* siblingToInsertBefore) override;
        std::unique_ptr<Processor> release (Processor*) override;
        Processor* getProcessor (int index) const override { return chain.processors[index]; }
        int getNumProcessors() const override { return chain.processors.size(); }

    private:
        friend class MidiProcessorChain;
        MidiProcessorChain& chain;
    };

    bool cancelWaitingNoteOn (const VexaEvent& noteOff) noexcept;
    AttachedNotes& getAttachedNotes() noexcept;

    MidiProcessorChainHandler handler { *this };
    ProcessorList<MidiProcessor> processors;
    juce::Array<MidiProcessor*> bufferPassList;

    VexaEventBuffer futureEvents;
    int currentBlockSize = 0;
    AttachedNotes attachedNotes;
    std::atomic<bool> fixNoteOnAfterNoteOff { false }, attachmentsAreStale { false }, allNotesOffPending { false };
};
} // namespace vexa
