#pragma once

#include "data/ring/ShapeProperties.h"
#include "dsp/envelopes/AhdsrBase.h"
#include "nodes/library/envelope/EnvelopeBase.h"
#include "nodes/runtime/data/DisplayBufferBase.h"
#include "nodes/runtime/voices/PolyData.h"

namespace nodalis::envelope
{
/** Shapes the signal with an attack, hold, decay, sustain, release envelope, which note events or "Gate" open and close.
    Output 0 sends the envelope's value, output 1 its gate. A monophonic one counts notes and follows the sustain pedal; a
    polyphonic one opens and closes the voice's own envelope on its note-on and note-off.

    Each voice's state takes twice the time of a parameter, and halves it by its factor of 0.5. The display shows the
    parameters and where the envelope is. Any thread may set the parameters; the rest is for the audio thread.
*/
template <int NumVoices, typename ParameterType>
class ahdsr : public data::display_buffer_base,
              public pimpl::envelope_base<ParameterType>,
              public pimpl::ahdsr_base,
              public vexa::AhdsrRingBufferProperties::Source
{
public:
    using State = ahdsr_base::AhdsrState;
    using Stage = ahdsr_base::Stage;

    static constexpr NodeTraits traits { .id = "ahdsr",
                                         .description = "The AHDSR envelope from Vexa",
                                         .numDataObjects = { .displayBuffers = 1 },
                                         .isPoly = NumVoices > 1,
                                         .isProcessingVexaEvent = true,
                                         .hasModulationOutput = true };

    enum Parameter
    {
        Attack,
        AttackLevel,
        Hold,
        Decay,
        Sustain,
        Release,
        AttackCurve,
        Retrigger,
        Gate
    };

    ahdsr();

    /** The outputs are a list, which the graph reaches through the node; there is no single holder. */
    parameter::dynamic_base_holder* getParameterHolder() noexcept { return pimpl::envelope_base<ParameterType>::getParameterHolder(); }

    void initialise (NodeContext& context) { pimpl::envelope_base<ParameterType>::initialise (context); }
    void setExternalData (const plyx::ExternalData& data, int slotIndex) { display_buffer_base::setExternalData (data, slotIndex); }

    void createParameters (NodeParameterDataList&);
    void setAttack (double milliseconds) noexcept;
    void setAttackLevel (double gain) noexcept;
    void setHold (double milliseconds) noexcept;
    void setDecay (double milliseconds) noexcept;
    void setSustain (double gain) noexcept;
    void setRelease (double milliseconds) noexcept;
    void setAttackCurve (double curve) noexcept;
    void setRetrigger (double value) noexcept;

    /** Above 0.5 starts the attack, or restarts it from where the envelope is; otherwise starts the release. */
    void setGate (double value) noexcept;

    /** Computes the rates again for the new sample rate, the hold length among them. */
    void prepare (const PrepareSpecs&);

    /** Ends every envelope in scope at once. A monophonic one sends its closed gate. */
    void reset() noexcept;

    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;
    void handleVexaEvent (vexa::VexaEvent&) noexcept;

    std::array<float, numDisplayValues> getDisplayValues() const override { return ahdsr_base::getDisplayValues(); }

    /** The state of the voice in scope, or of the first outside one. For displays and tests. */
    const State& getState() noexcept { return voices.get(); }

private:
    /** A state that knows its envelope only once the node has bound it. */
    struct Voice : State
    {
        Voice() noexcept : State (unbound()) {}

        static const ahdsr_base& unbound() noexcept
        {
            static const ahdsr_base settings;
            return settings;
        }
    };

    /** Cleans the value, tells the display, and keeps its display value. */
    float takeValue (Parameter, double value) noexcept;

    template <typename Function>
    void forEachVoice (Function&& function) noexcept
    {
        for (auto& voice : voices)
            function (static_cast<State&> (voice));
    }

    void afterProcessing (State&, bool wasActive, int numSamples) noexcept;

    static constexpr double displayRate = 30.0;

    std::atomic<bool> retrigger { false };
    int displayInterval = 1, displayCounter = 0, samplesInStage = 0;
    Stage lastDisplayStage = Stage::Idle;
    PolyData<Voice, NumVoices> voices;
};

//==============================================================================
template <int NumVoices, typename ParameterType>
ahdsr<NumVoices, ParameterType>::ahdsr() : display_buffer_base (DisplayType::Ahdsr), pimpl::envelope_base<ParameterType> (traits.id)
{
    forEachVoice (
        [this] (State& state)
        {
            state.envelope = this;
            state.attackTimeFactor = state.decayTimeFactor = state.releaseTimeFactor = 0.5f;
        });
}

template <int NumVoices, typename ParameterType>
void ahdsr<NumVoices, ParameterType>::createParameters (NodeParameterDataList& list)
{
    using Node = ahdsr;
    const auto timeCentre = 300.0; // log (0.5) / log (0.03) over 0 to 10000

    list.add<&Node::setAttack> (this, { .name = "Attack", .max = 10000, .step = 0.1, .centre = timeCentre, .defaultValue = 10 });
    list.add<&Node::setAttackLevel> (this, { .name = "AttackLevel", .defaultValue = 1 });
    list.add<&Node::setHold> (this, { .name = "Hold", .max = 10000, .step = 0.1, .centre = timeCentre, .defaultValue = 20 });
    list.add<&Node::setDecay> (this, { .name = "Decay", .max = 10000, .step = 0.1, .centre = timeCentre, .defaultValue = 300 });
    list.add<&Node::setSustain> (this, { .name = "Sustain", .defaultValue = 0.5 });
    list.add<&Node::setRelease> (this, { .name = "Release", .max = 10000, .step = 0.1, .centre = timeCentre, .defaultValue = 20 });
    list.add<&Node::setAttackCurve> (this, { .name = "AttackCurve", .defaultValue = 0.5 });
    list.add<&Node::setRetrigger> (this, { .name = "Retrigger", .step = 1 });
    list.add<&Node::setGate> (this, { .name = "Gate", .step = 1 });
}

template <int NumVoices, typename ParameterType>
float ahdsr<NumVoices, ParameterType>::takeValue (Parameter parameter, double value) noexcept
{
    const auto cleaned = sanitise ((float) value);

    withRingBuffer ([parameter] (vexa::SimpleRingBuffer& buffer)
                    { buffer.getUpdater().sendContentChangeMessage (juce::sendNotificationAsync, (int) parameter); });

    setDisplayValue ((int) parameter, cleaned, true);
    return cleaned;
}

template <int NumVoices, typename ParameterType>
void ahdsr<NumVoices, ParameterType>::setAttack (double milliseconds) noexcept
{
    // The voices' own times only: the envelope's, which all voices share, would make every attack instant at 0 when one
    // voice alone was given it. A voice's time below a millisecond reaches its level in one sample.
    const auto value = takeValue (Attack, milliseconds);
    forEachVoice ([value] (State& state) { state.setAttackTime (2.0f * value); });
}

template <int NumVoices, typename ParameterType>
void ahdsr<NumVoices, ParameterType>::setAttackLevel (double gain) noexcept
{
    const auto value = takeValue (AttackLevel, gain);
    ahdsr_base::setAttackLevel (value);

    forEachVoice (
        [value] (State& state)
        {
            state.attackLevel = value;
            state.calculateStageCoefficient();
        });
}

template <int NumVoices, typename ParameterType>
void ahdsr<NumVoices, ParameterType>::setHold (double milliseconds) noexcept
{
    setHoldTime (takeValue (Hold, milliseconds));
}

template <int NumVoices, typename ParameterType>
void ahdsr<NumVoices, ParameterType>::setDecay (double milliseconds) noexcept
{
    const auto value = takeValue (Decay, milliseconds);
    setDecayTime (value);
    forEachVoice ([value] (State& state) { state.setDecayTime (2.0f * value); });
}

template <int NumVoices, typename ParameterType>
void ahdsr<NumVoices, ParameterType>::setSustain (double gain) noexcept
{
    // Kept in each voice as its share of the envelope's sustain, which stays at 1, so that a level given while one voice
    // renders is that voice's alone.
    const auto value = takeValue (Sustain, gain);

    forEachVoice (
        [value] (State& state)
        {
            state.sustainFactor = value;
            state.calculateDecayCoefficient();
            state.calculateReleaseCoefficient();
        });
}

template <int NumVoices, typename ParameterType>
void ahdsr<NumVoices, ParameterType>::setRelease (double milliseconds) noexcept
{
    const auto value = takeValue (Release, milliseconds);
    setReleaseTime (value);
    forEachVoice ([value] (State& state) { state.setReleaseTime (2.0f * value); });
}

template <int NumVoices, typename ParameterType>
void ahdsr<NumVoices, ParameterType>::setAttackCurve (double curve) noexcept
{
    ahdsr_base::setAttackCurve (takeValue (AttackCurve, curve));
    forEachVoice ([] (State& state) { state.calculateStageCoefficient(); });
}

template <int NumVoices, typename ParameterType>
void ahdsr<NumVoices, ParameterType>::setRetrigger (double value) noexcept
{
    retrigger = takeValue (Retrigger, value) > 0.5f;
}

template <int NumVoices, typename ParameterType>
void ahdsr<NumVoices, ParameterType>::setGate (double value) noexcept
{
    const auto isOn = takeValue (Gate, value) > 0.5f;

    forEachVoice (
        [isOn] (State& state)
        {
            if (isOn)
                state.stage = state.stage == Stage::Idle ? Stage::Attack : Stage::Retrigger;
            else if (state.stage != Stage::Idle)
                state.stage = Stage::Release;
        });
}

template <int NumVoices, typename ParameterType>
void ahdsr<NumVoices, ParameterType>::prepare (const PrepareSpecs& specs)
{
    display_buffer_base::prepare (specs);
    voices.prepare (specs);
    setSampleRate (specs.sampleRate);

    if (specs.blockSize > 0)
    {
        displayInterval = std::max (1, juce::roundToInt (specs.sampleRate / specs.blockSize / displayRate));
        displayCounter = 0;
    }

    forEachVoice (
        [] (State& state)
        {
            state.calculateStageCoefficient();
            state.calculateDecayCoefficient();
            state.calculateReleaseCoefficient();
        });
}

template <int NumVoices, typename ParameterType>
void ahdsr<NumVoices, ParameterType>::reset() noexcept
{
    this->numActiveNotes = 0;

    forEachVoice (
        [] (State& state)
        {
            state.stage = Stage::Idle;

            // One voice tells its outputs here, so the next block that opens it announces it again. A voice of many
            // keeps its flag, and its next block tells them that it closed.
            if constexpr (NumVoices == 1)
                state.active = false;
        });

    if constexpr (NumVoices == 1)
        this->sendClosed();
}

template <int NumVoices, typename ParameterType>
void ahdsr<NumVoices, ParameterType>::process (const ProcessDataDyn& block) noexcept
{
    auto& state = static_cast<State&> (voices.get());
    const auto wasActive = state.active;

    if (block.getNumChannels() == 1)
    {
        for (auto& sample : block[0])
            sample *= state.tick();
    }
    else if (block.getNumChannels() > 1)
    {
        for (int i = 0; i < block.numSamples; ++i)
        {
            const auto value = state.tick();
            block.channels[0][i] *= value;
            block.channels[1][i] *= value;
        }
    }

    afterProcessing (state, wasActive, block.numSamples);
}

template <int NumVoices, typename ParameterType>
void ahdsr<NumVoices, ParameterType>::processFrame (Frame frame) noexcept
{
    auto& state = static_cast<State&> (voices.get());
    const auto wasActive = state.active;

    for (const auto value = state.tick(); auto& sample : frame.first (std::min (frame.size(), (size_t) 2)))
        sample *= value;

    afterProcessing (state, wasActive, 1);
}

template <int NumVoices, typename ParameterType>
void ahdsr<NumVoices, ParameterType>::afterProcessing (State& state, bool wasActive, int numSamples) noexcept
{
    this->sendOutputs (wasActive, state.active, (float) state.value);

    if ((displayCounter += numSamples) >= displayInterval)
    {
        displayCounter %= displayInterval;

        withRingBuffer (
            [&] (vexa::SimpleRingBuffer& buffer)
            {
                if (state.stage != lastDisplayStage)
                {
                    samplesInStage = 0;
                    lastDisplayStage = state.stage;
                }

                buffer.sendDisplayIndexMessage (state.getUIPosition ((double) samplesInStage * 1000.0 / getSampleRate()));
            });
    }

    samplesInStage += numSamples;
}

template <int NumVoices, typename ParameterType>
void ahdsr<NumVoices, ParameterType>::handleVexaEvent (vexa::VexaEvent& event) noexcept
{
    if constexpr (NumVoices == 1)
    {
        const auto isRetrigger = event.isNoteOn() && retrigger;

        if (const auto gate = this->countNotes (event, isRetrigger))
            setGate (*gate ? 1.0 : 0.0);
    }
    else
    {
        if (event.isNoteOn() || event.isNoteOff())
            setGate (event.isNoteOn() ? 1.0 : 0.0);
    }
}
} // namespace nodalis::envelope
