#pragma once

#include "base/values/FloatSanitizers.h"
#include "data/ring/ShapeProperties.h"
#include "dsp/envelopes/AttackReleaseState.h"
#include "nodes/library/envelope/EnvelopeBase.h"
#include "nodes/runtime/data/DisplayBufferBase.h"
#include "nodes/runtime/voices/PolyData.h"

namespace nodalis::envelope
{
/** Multiplies the signal by an envelope that rises while its gate is open and falls when it closes, from wherever it is.
    "AttackCurve" blends the exponential follower (0) through the linear ramp (0.5) to the ramp to the power of pi (1).
    Output 0 sends the envelope's value, output 1 its gate; notes gate it as they do the AHDSR envelope.

    Any thread may set the parameters; the rest is for the audio thread.
*/
template <int NumVoices, typename ParameterType>
class simple_ar : public data::display_buffer_base,
                  public pimpl::envelope_base<ParameterType>,
                  public vexa::AttackReleasePropertyObject::Source
{
public:
    using State = vexa::AttackReleaseState;

    static constexpr NodeTraits traits { .id = "simple_ar",
                                         .description = "A simple attack / release envelope",
                                         .numDataObjects = { .displayBuffers = 1 },
                                         .isPoly = NumVoices > 1,
                                         .isProcessingVexaEvent = true,
                                         .hasModulationOutput = true };

    simple_ar() : display_buffer_base (DisplayType::AttackRelease), pimpl::envelope_base<ParameterType> (traits.id) {}

    /** The outputs are a list, which the graph reaches through the node; there is no single holder. */
    parameter::dynamic_base_holder* getParameterHolder() noexcept { return pimpl::envelope_base<ParameterType>::getParameterHolder(); }

    void initialise (NodeContext& context) { pimpl::envelope_base<ParameterType>::initialise (context); }
    void setExternalData (const plyx::ExternalData& data, int slotIndex) { display_buffer_base::setExternalData (data, slotIndex); }

    void createParameters (NodeParameterDataList& list)
    {
        list.add<&simple_ar::setAttack> (this, { .name = "Attack", .max = 1000, .step = 0.1, .centre = 100, .defaultValue = 10 });
        list.add<&simple_ar::setRelease> (this, { .name = "Release", .max = 1000, .step = 0.1, .centre = 100, .defaultValue = 10 });
        list.add<&simple_ar::setGate> (this, { .name = "Gate", .step = 1 });
        list.add<&simple_ar::setAttackCurve> (this, { .name = "AttackCurve" });
    }

    /** A value that is no number, or infinite, counts as 0 here and in the two below. */
    void setAttack (double milliseconds) noexcept
    {
        const auto time = cleaned (milliseconds);
        displayAttack = time;
        setTime (&State::attackMs, 0, time);
    }

    void setRelease (double milliseconds) noexcept
    {
        const auto time = cleaned (milliseconds);
        displayRelease = time;
        setTime (&State::releaseMs, 1, time);
    }

    /** A gate that is already where the value says changes nothing. */
    void setGate (double value) noexcept
    {
        withRingBuffer ([value] (vexa::SimpleRingBuffer& buffer) { buffer.sendDisplayIndexMessage ((float) value); });

        forEachVoice (
            [isOn = value > 0.5] (State& state)
            {
                if (isOn != (state.target == 1.0f))
                    state.setGate (isOn);
            });
    }

    void setAttackCurve (double value) noexcept
    {
        const auto curve = juce::jlimit (0.0f, 1.0f, cleaned (value));
        displayCurve = curve;
        notifyDisplay (2);
        forEachVoice ([curve] (State& state) { state.curve = curve; });
    }

    void prepare (const PrepareSpecs& specs)
    {
        display_buffer_base::prepare (specs);
        voices.prepare (specs);

        forEachVoice (
            [&specs] (State& state)
            {
                state.sampleRate = specs.sampleRate > 0.0 ? specs.sampleRate : -1.0;
                state.calculateCoefficients();
                state.calculateLinearRates();
            });

        reset();
    }

    void reset() noexcept
    {
        this->numActiveNotes = 0;

        forEachVoice (
            [] (State& state)
            {
                state.sounding = state.moving = false;
                state.expValue = state.linValue = 0.0;
                state.target = state.output = 0.0f;
            });

        this->sendClosed();
    }

    void process (const ProcessDataDyn& block) noexcept
    {
        auto& voice = voices.get();
        const auto wasActive = voice.sounding;
        voice.takeProgressOf (voice.curve <= 0.5f ? render<false> (voice, block) : render<true> (voice, block));
        this->sendOutputs (wasActive, voice.sounding, voice.output);
    }

    void processFrame (Frame frame) noexcept
    {
        auto& state = voices.get();
        const auto wasActive = state.sounding;
        state.output = state.tick();

        for (auto& sample : frame.first (std::min (frame.size(), (size_t) 2)))
            sample *= state.output;

        this->sendOutputs (wasActive, state.sounding, state.output);
    }

    void handleVexaEvent (vexa::VexaEvent& event) noexcept
    {
        if constexpr (NumVoices == 1)
        {
            if (const auto gate = this->countNotes (event, false))
                setGate (*gate ? 1.0 : 0.0);
        }
        else if (event.isNoteOn() || event.isNoteOff())
            setGate (event.isNoteOn() ? 1.0 : 0.0);
    }

    vexa::AttackReleasePropertyObject::Settings getDisplaySettings() const override
    {
        return { (float) displayAttack.load(), (float) displayRelease.load(), (float) displayCurve.load() };
    }

    /** The state of the voice in scope, or of the first outside one. For displays and tests. */
    const State& getState() noexcept { return voices.get(); }

private:
    static float cleaned (double value) noexcept
    {
        auto single = (float) value;
        return vexa::FloatSanitizers::sanitizeFloatNumber (single);
    }

    /** Tells the display, and computes each voice's coefficients and steps again. */
    void setTime (float State::*time, int displayIndex, double milliseconds) noexcept
    {
        notifyDisplay (displayIndex);

        forEachVoice (
            [time, milliseconds] (State& state)
            {
                state.*time = (float) milliseconds;
                state.calculateCoefficients();
                state.calculateLinearRates();
            });
    }

    template <bool steep>
    static State render (const State& state, const ProcessDataDyn& block) noexcept
    {
        return state.target == 1.0f ? renderTowards<steep, true> (state, block) : renderTowards<steep, false> (state, block);
    }

    /** On a copy, which no sample that it writes can alias, so that the compiler keeps it in registers. The block keeps
        the gate it began with, and once the envelope settles the rest of it is scaled by the target; what the message
        thread sets meanwhile stays in the voice, which takes only the progress back.
    */
    template <bool steep, bool gateIsOn>
    static State renderTowards (State state, const ProcessDataDyn& block) noexcept
    {
        const auto numChannels = std::min (block.getNumChannels(), 2);
        int i = 0;

        if (numChannels == 1)
        {
            auto* const left = block.channels[0];

            for (; i < block.numSamples && state.moving; ++i)
            {
                state.output = state.template tickTowards<steep, gateIsOn>();
                left[i] *= state.output;
            }

            // A mono block holds the settled value as well; a stereo one keeps the last that the step computed.
            if (i < block.numSamples)
                state.output = state.target;
        }
        else if (numChannels == 2)
        {
            auto* const left = block.channels[0];
            auto* const right = block.channels[1];

            for (; i < block.numSamples && state.moving; ++i)
            {
                const auto value = state.template tickTowards<steep, gateIsOn>();
                left[i] *= value;
                right[i] *= value;
            }
        }

        constexpr auto settled = gateIsOn ? 1.0f : 0.0f;

        for (int c = 0; c < numChannels; ++c)
            for (auto& sample : block[c].subspan ((size_t) i))
                sample *= settled;

        return state;
    }

    void notifyDisplay (int index) noexcept
    {
        withRingBuffer ([index] (vexa::SimpleRingBuffer& buffer)
                        { buffer.getUpdater().sendContentChangeMessage (juce::sendNotificationAsync, index); });
    }

    template <typename Function>
    void forEachVoice (Function&& function) noexcept
    {
        for (auto& voice : voices)
            function (voice);
    }

    std::atomic<double> displayAttack { 10.0 }, displayRelease { 10.0 }, displayCurve { 0.0 };
    PolyData<State, NumVoices> voices;
};
} // namespace nodalis::envelope
