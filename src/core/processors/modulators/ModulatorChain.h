#pragma once

#include "base/containers/UnorderedStack.h"
#include "core/processors/Chain.h"
#include "core/processors/ProcessorList.h"
#include "core/processors/modulators/EnvelopeModulator.h"
#include "core/processors/modulators/TimeVariantModulator.h"
#include "core/processors/modulators/VoiceStartModulator.h"

namespace vexa
{
/** The modulators that drive one target. It answers as one envelope would; a ModChainEntry renders it. */
class ModulatorChain final : public Chain, public EnvelopeModulator
{
public:
    /** Further modulators of a kind stay in the chain and hear its events, but aren't rendered until one of those
        that joined their list before them leaves it.
    */
    static constexpr int maxActivePerKind = 31;

    template <typename Kind>
    using ActiveList = UnorderedStack<Kind*, maxActivePerKind>;

    /** The modulators that aren't bypassed, in chain order; of each kind the first to become active. They change only
        under the audio lock.
    */
    struct ActiveModulators
    {
        ActiveList<VoiceStartModulator> voiceStart;
        ActiveList<TimeVariantModulator> timeVariant;
        ActiveList<EnvelopeModulator> polyEnvelopes, monoEnvelopes;
        // Room for all that the four lists count: with less, a modulator that plays would be given no events.
        UnorderedStack<Modulator*, 4 * maxActivePerKind> all;
    };

    ModulatorChain (MainController*, const juce::String& id, int numVoices, Mode, Processor* parent);
    ~ModulatorChain() override;

    /** Also changes the modulators' modes, and replaces the factory, whose constrainer is lost. */
    void setMode (Mode, juce::NotificationType) override;

    void setIsVoiceStartChain();
    bool isVoiceStartChain() const noexcept { return voiceStartOnly; }

    /** Shows the values of the tables in this chain in the unit of its target. Set it before modulators are added. */
    void setTableValueConverter (ValueTextConverter converter) { tableValueConverter = std::move (converter); }
    const ValueTextConverter& getTableValueConverter() const noexcept { return tableValueConverter; }

    /** Called on the audio thread each time a modulator has handled an event. Set it before the chain goes on air. */
    std::function<void (Modulator*, const VexaEvent&)> eventCallback;

    //==============================================================================
    const ActiveModulators& getActiveModulators() const noexcept { return active; }

    // All of these are false while the chain is bypassed.
    bool hasActiveModulators() const noexcept { return hasAny (active.all); }
    bool hasActiveVoiceStartMods() const noexcept { return hasAny (active.voiceStart); }
    bool hasActivePolyEnvelopes() const noexcept { return hasAny (active.polyEnvelopes); }
    bool hasActiveEnvelopes() const noexcept { return hasAny (active.polyEnvelopes, active.monoEnvelopes); }
    bool hasActiveVoiceValues() const noexcept { return hasAny (active.voiceStart, active.polyEnvelopes); }
    bool hasMonophonicActivity() const noexcept { return hasAny (active.timeVariant, active.monoEnvelopes); }
    bool isActiveForVoices() const noexcept { return hasAny (active.voiceStart, active.polyEnvelopes, active.monoEnvelopes); }

    /** What the voice-start modulators make of a voice together. */
    float getConstantVoiceValue (int voiceIndex) const;

    /** The monophonic envelopes' first value for the voice that was started last. */
    float getMonophonicStartValue() const noexcept { return monophonicStartValue; }

    float startVoice (int voiceIndex) override;
    void stopVoice (int voiceIndex) override;
    void allNotesOff() override;
    void reset (int voiceIndex) override;
    bool isPlaying (int voiceIndex) const override;
    void handleVexaEvent (const VexaEvent&) override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void calculateBlock (int, int) override {}

    //==============================================================================
    juce::Identifier getType() const override { return "ModulatorChain"; }
    juce::String getName() const override { return "Modulator Chain"; }
    juce::String getDescription() const override { return "chain"; }
    juce::Colour getColour() const override;
    float getAttribute (int) const override { return -1.0f; }
    void setInternalAttribute (int, float) override {}

    Handler* getHandler() override { return &handler; }
    int getNumChildProcessors() const override { return modulators.size(); }
    Processor* getChildProcessor (int index) const override { return modulators[index]; }

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    class ModulatorChainHandler final : public Handler
    {
    public:
        explicit ModulatorChainHandler (ModulatorChain& owner) : chain (owner) {}

        Processor* add (std::unique_ptr<Processor>, Processor* siblingToInsertBefore) override;
        std::unique_ptr<Processor> release (Processor*) override;
        Processor* getProcessor (int index) const override { return chain.modulators[index]; }
        int getNumProcessors() const override { return chain.modulators.size(); }

    private:
        friend class ModulatorChain;

        /** The host's processor is held still meanwhile, so that it doesn't render a chain that is half set up. */
        void addModulator (std::unique_ptr<Modulator>, Processor* sibling);

        ModulatorChain& chain;
    };

    template <typename... Lists>
    bool hasAny (const Lists&... lists) const noexcept
    {
        return ! isBypassed() && (! lists.isEmpty() || ...);
    }

    template <typename Visitor>
    void forEachActiveEnvelope (Visitor&&);

    std::unique_ptr<ModulatorState> createSubclassedState (int) const override { return nullptr; }
    void childActivityChanged (Processor&) override;
    void updateActiveModulators();
    void offerTableValueConverter (Modulator&);

    ModulatorChainHandler handler { *this };
    ProcessorList<Modulator> modulators;
    ActiveModulators active;
    ValueTextConverter tableValueConverter;

    std::uint64_t numActiveListJoins = 0;
    std::bitset<maxNumVoices> startedVoices;
    float monophonicStartValue = 1.0f;
    bool voiceStartOnly = false;
};
} // namespace vexa
