#pragma once

#include "base/events/VexaEvent.h"
#include "nodes/library/control/ControlBase.h"
#include "nodes/runtime/Error.h"
#include "nodes/runtime/voices/PolyHandler.h"

/** Control nodes that send from their parameters or from events, with one output and no state for each voice. */
namespace nodalis::control
{
/** Sends Value1 while "Input" is below 0.5, and Value2 otherwise. */
template <typename ParameterType>
class input_toggle : public VexaDspBase, public mothernode, public pimpl::parameter_node_base<ParameterType>
{
public:
    static constexpr NodeTraits traits { .id = "input_toggle", .description = "Switch between two input values as modulation signal" };

    input_toggle() : pimpl::parameter_node_base<ParameterType> (traits.id) { pimpl::no_mod_normalisation (traits.id, unscaledInputs); }

    using pimpl::parameter_node_base<ParameterType>::getParameterHolder;

    void createParameters (NodeParameterDataList& list)
    {
        list.add<&input_toggle::setInput> (this, { .name = "Input", .step = 1.0 });
        list.add<&input_toggle::setValue1> (this, { .name = "Value1" });
        list.add<&input_toggle::setValue2> (this, { .name = "Value2" });
    }

    /** Sends the selected value, also if the selection stays. */
    void setInput (double input) noexcept
    {
        useValue1 = input < 0.5;
        this->holder.call (useValue1 ? value1.load() : value2.load());
    }

    void setValue1 (double value) noexcept { setAndSendIfSelected (value1, value, true); }
    void setValue2 (double value) noexcept { setAndSendIfSelected (value2, value, false); }

private:
    static constexpr std::array<const char*, 2> unscaledInputs { "Value1", "Value2" };

    void setAndSendIfSelected (std::atomic<double>& field, double value, bool isFirst) noexcept
    {
        field = value;

        if (useValue1 == isFirst)
            this->holder.call (value);
    }

    std::atomic<bool> useValue1 { false };
    std::atomic<double> value1 { 0.0 }, value2 { 0.0 };
};

/** Sends its value as it is, as a position in the targets' ranges. */
template <typename ParameterType>
class normaliser : public VexaDspBase, public mothernode, public pimpl::parameter_node_base<ParameterType>
{
public:
    static constexpr NodeTraits traits { .id = "normaliser", .description = "normalises the input value", .isNormalisedModulation = true };

    normaliser() : pimpl::parameter_node_base<ParameterType> (traits.id) {}

    using pimpl::parameter_node_base<ParameterType>::getParameterHolder;

    void createParameters (NodeParameterDataList& list) { list.add<&normaliser::setValue> (this, { .name = "Value" }); }
    void setValue (double value) noexcept { this->holder.call (value); }
};

/** Sends a new random number in [0, 1) for every write, whatever is written. */
template <typename ParameterType>
class random : public VexaDspBase, public mothernode, public pimpl::parameter_node_base<ParameterType>
{
public:
    static constexpr NodeTraits traits { .id = "random", .description = "creates a random value", .isNormalisedModulation = true };

    random() : pimpl::parameter_node_base<ParameterType> (traits.id) {}

    using pimpl::parameter_node_base<ParameterType>::getParameterHolder;

    void createParameters (NodeParameterDataList& list) { list.add<&random::setValue> (this, { .name = "Value" }); }

    void setValue (double) noexcept
    {
        double next = 0.0;

        {
            const juce::SpinLock::ScopedLockType guard (generatorLock);
            next = generator.nextDouble();
        }

        this->holder.call (next);
    }

private:
    juce::SpinLock generatorLock; // two threads that set the value at once would race on the generator's seed
    juce::Random generator;
};

/** Sends 0 and then 1 for every write, so that a gate sees a falling and a rising edge. */
template <typename ParameterType>
class resetter : public VexaDspBase, public mothernode, public pimpl::parameter_node_base<ParameterType>
{
public:
    static constexpr NodeTraits traits { .id = "resetter",
                                         .description = "Sends an inverted impulse (0,1) to reset gate-like parameters",
                                         .isNormalisedModulation = true };

    resetter() : pimpl::parameter_node_base<ParameterType> (traits.id) {}

    using pimpl::parameter_node_base<ParameterType>::getParameterHolder;

    void createParameters (NodeParameterDataList& list) { list.add<&resetter::setValue> (this, { .name = "Value" }); }

    void setValue (double) noexcept
    {
        ++resetCount;
        this->holder.call (0.0);
        this->holder.call (1.0);
    }

    /** How many impulses it has sent, for its editor. */
    std::atomic<int> resetCount { 0 };
};

/** Sends its value at every note-on, changed or not. Only in a polyphonic network. */
template <typename ParameterType>
class voice_bang : public VexaDspBase, public mothernode, public pimpl::parameter_node_base<ParameterType>
{
public:
    static constexpr NodeTraits traits { .id = "voice_bang",
                                         .description = "sends out the current value when a voice is started (note-on is received)",
                                         .isNormalisedModulation = true };

    voice_bang() : pimpl::parameter_node_base<ParameterType> (traits.id) {}

    using pimpl::parameter_node_base<ParameterType>::getParameterHolder;

    void createParameters (NodeParameterDataList& list) { list.add<&voice_bang::setValue> (this, { .name = "Value" }); }
    void setValue (double newValue) noexcept { value = newValue; }

    void prepare (const PrepareSpecs& specs)
    {
        if (specs.polyHandler == nullptr || ! specs.polyHandler->isEnabled())
            throwNodeError (ErrorCode::MonophonicNotAllowed);
    }

    void handleVexaEvent (vexa::VexaEvent& event) noexcept
    {
        if (event.isNoteOn())
            this->holder.call (value);
    }

private:
    std::atomic<double> value { 0.0 };
};
} // namespace nodalis::control
