#pragma once

#include "nodes/library/control/ControlBase.h"
#include "nodes/library/control/MidiLogic.h"
#include "nodes/runtime/voices/PolyHandler.h"

namespace nodalis::control
{
/** Gives a note event's value, as its mode makes it, as its modulation. Outside a polyphonic network it needs a
    "midichain" container around it.
*/
template <typename MidiType>
class midi : public VexaDspBase, public mothernode, pimpl::templated_mode, flags_base
{
public:
    static constexpr NodeTraits traits { .id = "midi",
                                         .description = "Create a modulation signal from MIDI input",
                                         .isProcessingVexaEvent = true,
                                         .hasModulationOutput = true,
                                         .isNormalisedModulation = true };

    midi()
        : templated_mode (traits.id, "midi_logic"),
          flags_base (traits.id, { PropertyIds::IsProcessingVexaEvent, PropertyIds::TemplateArgumentIsPolyphonic })
    {
    }

    void initialise (NodeContext& context) { logic.initialise (context); }

    void prepare (const PrepareSpecs& specs) { logic.checkMidiChainParent (specs.polyHandler != nullptr && specs.polyHandler->isEnabled()); }

    /** Withdraws a value that waits. */
    void reset() noexcept { output.withdraw(); }

    void handleVexaEvent (vexa::VexaEvent& event) noexcept
    {
        const auto value = logic.getMidiValue (event);

        if (! value.has_value())
            return;

        const auto v = (float) *value;

        if (v != displayValue.load())
        {
            displayValue = v;
            displayChanged = true;
        }

        output.setIfDifferent (v);
    }

    bool handleModulation (double& value) noexcept { return output.take (value); }

    MidiType logic;
    std::atomic<float> displayValue { 0.0f };
    std::atomic<bool> displayChanged { false }; ///< An editor clears it.

private:
    pimpl::mod_value output;
};

/** Sends the value of one controller, of pitch bend, of aftertouch or of note velocities. */
template <typename ParameterType>
class midi_cc : public VexaDspBase, public mothernode, public pimpl::parameter_node_base<ParameterType>
{
public:
    static constexpr NodeTraits traits { .id = "midi_cc",
                                         .description = "sends a MIDI cc value",
                                         .isNormalisedModulation = true };

    /** "CC " and the number, but for the controllers that have a name and the four other kinds of event. */
    static juce::StringArray getControllerNames();

    midi_cc() : pimpl::parameter_node_base<ParameterType> (traits.id) {}

    using pimpl::parameter_node_base<ParameterType>::getParameterHolder;

    void createParameters (NodeParameterDataList& list)
    {
        list.add<&midi_cc::setCCNumber> (this, { .name = "CCNumber", .max = 131.0, .step = 1.0, .defaultValue = 1.0, .valueNames = getControllerNames() });
        list.add<&midi_cc::setEnableMPE> (this, { .name = "EnableMPE", .step = 1.0, .valueNames = { "On", "Off" } });
        list.add<&midi_cc::setDefaultValue> (this, { .name = "DefaultValue" });
    }

    void setCCNumber (double value) noexcept;

    /** Stored; nothing reads it yet. */
    void setEnableMPE (double value) noexcept { enableMPE = value != 0.0; }

    void setDefaultValue (double value) noexcept
    {
        defaultValue = value;
        this->holder.call (value);
    }

    void handleVexaEvent (vexa::VexaEvent&) noexcept;

    std::atomic<bool> enableMPE { false };

private:
    std::atomic<double> defaultValue { 1.0 };
    std::atomic<int> ccNumber { 1 };
    std::atomic<vexa::VexaEvent::Type> eventType { vexa::VexaEvent::Type::Controller };
};

extern template class midi_cc<parameter::dynamic_base_holder>;
} // namespace nodalis::control
