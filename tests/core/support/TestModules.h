/*
 * Supplies small modules whose output follows from simple arithmetic, so that a test can work out
 * a rendered block in advance. Plain gives the simpler ones their type and stubs for the rest of
 * the interface, while GateEnvelope and PitchAsLevelSynth supply these themselves.
 * registerTestModules() enters them in a registry under the ids that they report as their type,
 * and addModule() then makes one through the factory of a chain. Tests steer the modules through
 * public fields and read back what they have counted.
 */
#pragma once

#include "core/processors/registry/ModuleRegistry.h"
#include "core/processors/synths/ModulatorSynthChain.h"

/** The simplest module of each family, with sound that can be predicted sample by sample. */
namespace vexa::test
{
/** Gives a family base a type and no attributes. */
template <typename Base>
struct Plain : Base
{
    // The type id comes first so that the remaining arguments can go to the base as they are,
    // whatever its constructor takes. The type member is set only after the base has been
    // constructed, so nothing may rely on it before then.
    template <typename... Arguments>
    explicit Plain (const char* typeId, Arguments&&... arguments) : Base (std::forward<Arguments> (arguments)...), type (typeId)
    {
    }

    juce::Identifier getType() const override { return type; }
    juce::String getDescription() const override { return {}; }
    float getAttribute (int) const override { return 0.0f; }
    void setInternalAttribute (int, float) override {}

    const juce::Identifier type;
};

/** Multiplies by its attribute and its modulation, and then adds an offset. */
struct GainEffect : Plain<MasterEffectProcessor>
{
    GainEffect (MainController* controller, const juce::String& id, float initialGain = 0.5f)
        : Plain ("SimpleGain", controller, id), gain (initialGain)
    {
        addParameterIds ({ "Gain" });
        // The only chain that is added, and so the one at index 0, which applyEffect() and
        // getChain() read. It has to be in place before finaliseModChains().
        modChains.add ({ this, "Gain Modulation" });
        finaliseModChains();
    }

    void applyEffect (juce::AudioSampleBuffer& buffer, int start, int num) override
    {
        ++numCalls;
        numChannelsSeen = buffer.getNumChannels();

        // The modulation is read at the same index as the buffer, not counted from the start of
        // the slice. A sample of 1.0 with a gain of 0.5, a modulation of 0.5 and an offset of 0.25
        // becomes 0.5.
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = start; i < start + num; ++i)
                buffer.setSample (channel, i, buffer.getSample (channel, i) * gain * modChains[0].getValueAt (i) + offset);
    }

    void handleVexaEvent (const VexaEvent& event) override
    {
        // The base handles the event first, and then it is noted for the test to compare.
        MasterEffectProcessor::handleVexaEvent (event);
        events.addEvent (event);
    }

    bool hasTail() const override { return tail; }
    bool isSuspendedOnSilence() const override { return suspends; }
    void voicesKilled() override { ++numKills; }
    float getAttribute (int) const override { return gain; }
    void setInternalAttribute (int, float value) override { gain = value; }
    ModulatorChain& getChain() const { return *modChains.getChain (0); }

    juce::ValueTree exportAsValueTree() const override
    {
        auto tree = MasterEffectProcessor::exportAsValueTree();
        // Index 0 is the gain. restoreFromValueTree() reads the same index, so the two have to
        // change together.
        saveAttribute (tree, 0);
        return tree;
    }

    void restoreFromValueTree (const juce::ValueTree& tree) override
    {
        MasterEffectProcessor::restoreFromValueTree (tree);
        loadAttribute (tree, 0);
    }

    // Atomic, so that it can be set on one thread while another is in applyEffect(). The plain
    // fields below have no such protection.
    std::atomic<float> gain;
    float offset = 0.0f;
    bool tail = false, suspends = false;
    int numCalls = 0, numKills = 0, numChannelsSeen = 0;
    VexaEventBuffer events;
};

/** Halves the sound, and notes the longest slice that it was given. */
struct HalvingMonoEffect : Plain<MonophonicEffectProcessor>
{
    HalvingMonoEffect (MainController* controller, const juce::String& id) : Plain ("HarmonicFilterMono", controller, id) {}

    void applyEffect (juce::AudioSampleBuffer& buffer, int start, int num) override
    {
        buffer.applyGain (start, num, 0.5f);
        // Slices of 64, 32 and 48 samples leave 64 here, which shows how finely a block was
        // divided.
        longestSlice = std::max (longestSlice, num);
    }

    bool hasTail() const override { return false; }

    int longestSlice = 0;
};

/** Adds an offset to each voice, and has a tail for as long as that isn't 0. */
struct OffsetVoiceEffect : Plain<VoiceEffectProcessor>
{
    OffsetVoiceEffect (MainController* controller, const juce::String& id, int numVoices)
        : Plain ("PolyphonicFilter", controller, id, numVoices)
    {
    }

    void applyEffect (int voice, juce::AudioSampleBuffer& buffer, int start, int num) override
    {
        // One pointer, to channel 0 at the start of the slice. The effect neither reads nor
        // changes a second channel.
        const float* channels[] { buffer.getReadPointer (0, start) };

        // A suspended voice is left as it is, without the offset.
        if (isVoiceSuspended (voice, channels, num))
            return;

        juce::FloatVectorOperations::add (buffer.getWritePointer (0, start), offset, num);
        // The pointer still refers to the memory that was just written, so the tail is judged by
        // the sound after the offset: with an offset other than 0, even silent input leaves
        // something to hear.
        checkVoiceTail (voice, channels, num);
    }

    void renderAllChains (juce::AudioSampleBuffer&, int, int) override {}
    bool hasTail() const override { return true; }
    bool isSuspendedOnSilence() const override { return true; }

    float offset = 0.0f;
};

struct VelocityFollower : Plain<VoiceStartModulator>
{
    VelocityFollower (MainController* controller, const juce::String& id, int numVoices, Mode initialMode)
        : Plain ("Velocity", controller, id, numVoices, initialMode)
    {
    }

    // Velocity 50 gives 0.5 and 100 gives 1.0. The result isn't clipped, so 127 gives 1.27.
    float calculateVoiceStartValue (const VexaEvent& event) override { return (float) event.getVelocity() / 100.0f; }
};

struct SteadyModulator : Plain<TimeVariantModulator>
{
    SteadyModulator (MainController* controller, const juce::String& id, Mode initialMode) : Plain ("LFO", controller, id, initialMode)
    {
        setIntensity (1.0f);
    }

    // Fills only the slice that was asked for, so a value changed between two slices shows from
    // the second one on.
    void calculateBlock (int start, int num) override { std::fill_n (getCalculatedValues() + start, num, value); }
    void handleVexaEvent (const VexaEvent&) override {}

    float value = 0.5f;
};

/** Holds its level from note-on to note-off, and for releaseSamples beyond. */
struct GateEnvelope : EnvelopeModulator
{
    struct State : ModulatorState
    {
        using ModulatorState::ModulatorState;

        bool held = false;
        int releaseLeft = 0;
    };

    GateEnvelope (MainController* controller, const juce::String& id, int numVoices, Mode initialMode)
        : EnvelopeModulator (controller, id, numVoices, initialMode)
    {
        // Called from this constructor because a virtual call made while the base is being
        // constructed would not reach createSubclassedState() below.
        createStates();
    }

    float startVoice (int voice) override
    {
        getState<State> (voice).held = true;
        // Set again at each start, so a voice that is used anew has its full release. A change to
        // releaseSamples reaches a voice only with its next note.
        getState<State> (voice).releaseLeft = releaseSamples;
        return level;
    }

    void calculateBlock (int start, int num) override
    {
        auto& state = getState<State> (getCurrentVoice());

        // While the voice is held, the right side of the "or" isn't evaluated and the release
        // doesn't count down. With releaseSamples at 3, the three samples after note-off have the
        // level and the next one is 0.
        for (int i = start; i < start + num; ++i)
            getCalculatedValues()[i] = state.held || state.releaseLeft-- > 0 ? level : 0.0f;
    }

    void stopVoice (int voice) override { getState<State> (voice).held = false; }
    // The countdown goes on below 0 when further blocks are calculated, hence the test for more
    // than 0 and not for a difference from 0.
    bool isPlaying (int voice) const override { return getState<State> (voice).held || getState<State> (voice).releaseLeft > 0; }
    std::unique_ptr<ModulatorState> createSubclassedState (int voice) const override { return std::make_unique<State> (voice); }
    juce::Identifier getType() const override { return "SimpleEnvelope"; }
    juce::String getDescription() const override { return {}; }

    float level = 1.0f;
    int releaseSamples = 0;
};

struct LambdaMidiProcessor : Plain<MidiProcessor>
{
    LambdaMidiProcessor (MainController* controller, const juce::String& id, bool bufferPass = false)
        : Plain ("Transposer", controller, id), wantsPass (bufferPass)
    {
    }

    void processVexaEvent (VexaEvent& event) override { onEvent (event); }
    bool wantsBufferPass() const override { return wantsPass; }

    // Does nothing until a test replaces it. It must not be left empty, since processVexaEvent()
    // calls it unchecked.
    std::function<void (VexaEvent&)> onEvent = [] (VexaEvent&) {};
    const bool wantsPass;
};

/** Each voice plays its pitch factor as a constant, so a plain note is a run of ones. */
struct PitchAsLevelSynth : ModulatorSynth
{
    struct Voice : ModulatorSynthVoice
    {
        using ModulatorSynthVoice::ModulatorSynthVoice;

        void startNote (int note, float velocity, juce::SynthesiserSound* sound, int pitchWheel) override
        {
            ModulatorSynthVoice::startNote (note, velocity, sound, pitchWheel);
            // Set after the base has started the note, so that this value is the one that stays.
            // At 1.0 the voice's level is the pitch factor alone.
            uptimeDelta = 1.0;
        }

        void calculateBlock (int start, int num) override
        {
            // Null when there are no pitch values, which counts as a factor of 1. A pitch value of
            // 2.0 gives samples of 2.0 on both channels.
            const auto* pitch = getOwnerSynth()->getPitchValues();

            for (int channel = 0; channel < 2; ++channel)
                for (int i = start; i < start + num; ++i)
                    voiceBuffer.setSample (channel, i, (float) uptimeDelta * (pitch != nullptr ? pitch[i] : 1.0f));

            // The gain modulation comes before the voice effects, so OffsetVoiceEffect adds its
            // offset to a level that has already been modulated.
            applyGainModulation (start, num);
            getOwnerSynth()->getEffectChain().renderVoice (getVoiceIndex(), voiceBuffer, start, num);
        }
    };

    PitchAsLevelSynth (MainController* controller, const juce::String& id, int numVoices) : ModulatorSynth (controller, id, numVoices)
    {
        for (int i = 0; i < numVoices; ++i)
            addVoice (new Voice (this));

        addSound (new ModulatorSynthSound);
        finaliseModChains();
    }

    juce::Identifier getType() const override { return "SineSynth"; }
    juce::String getDescription() const override { return {}; }
};

inline void registerTestModules (ModuleRegistry& registry)
{
    // These two lambdas pass only the controller and the id, so the further arguments keep their
    // defaults: a gain of 0.5, and no buffer pass.
    registry.add ("SimpleGain", [] (const auto& arguments) { return std::make_unique<GainEffect> (arguments.controller, arguments.id); });
    registry.add ("Transposer",
                  [] (const auto& arguments) { return std::make_unique<LambdaMidiProcessor> (arguments.controller, arguments.id); });
    registry.add<HalvingMonoEffect> ("HarmonicFilterMono");
    registry.add<OffsetVoiceEffect> ("PolyphonicFilter");
    registry.add<VelocityFollower> ("Velocity");
    registry.add<SteadyModulator> ("LFO");
    registry.add<GateEnvelope> ("SimpleEnvelope");
    registry.add<PitchAsLevelSynth> ("SineSynth");
}

/** Appends a module of a registered type, made by the chain's own factory. */
template <typename Module = Processor>
Module& addModule (Chain& chain, const juce::Identifier& type, const juce::String& id, Processor* sibling = nullptr)
{
    // The type has to be known to the factory of this chain. The cast is to a reference, so a
    // Module that doesn't fit what was made throws std::bad_cast and doesn't return null.
    auto& factory = *chain.getFactoryType();
    return dynamic_cast<Module&> (*chain.getHandler()->add (factory.createProcessor (factory.getProcessorTypeIndex (type), id), sibling));
}
} // namespace vexa::test
