/*
 * Picks one kind of MIDI event by a single number and sends its value scaled by a fixed divisor.
 * setCCNumber() turns the number into an event type, and handleVexaEvent() filters by that type,
 * and for controllers by the number as well.
 */
#include "nodes/library/control/MidiNodes.h"

namespace nodalis::control
{
template <typename ParameterType>
juce::StringArray midi_cc<ParameterType>::getControllerNames()
{
    juce::StringArray names;

    // The position in this list is the value of CCNumber: 0 to 127 are controllers, 128 to 131 the
    // other event kinds that setCCNumber() tells apart.
    for (int i = 0; i < 132; ++i)
        names.add ("CC " + juce::String (i));

    for (const auto& [index, name] : { std::pair { 1, "Modwheel" },
                                       { 2, "Breath Control" },
                                       { 7, "Volume" },
                                       { 11, "Expression" },
                                       { 64, "Sustain" },
                                       { 128, "Pitchbend" },
                                       { 129, "Aftertouch" },
                                       { 130, "Stroke" },
                                       { 131, "Release" } })
        names.set (index, name);

    return names;
}

template <typename ParameterType>
void midi_cc<ParameterType>::setCCNumber (double value) noexcept
{
    using Type = vexa::VexaEvent::Type;
    const auto number = (int) std::lround (value);
    ccNumber = number;
    eventType = number == 128 ? Type::PitchBend : number == 129 ? Type::Aftertouch : number == 130 ? Type::NoteOn : number == 131 ? Type::NoteOff : Type::Controller;
}

template <typename ParameterType>
void midi_cc<ParameterType>::handleVexaEvent (vexa::VexaEvent& event) noexcept
{
    using Type = vexa::VexaEvent::Type;
    // Loaded once, so that the filter and the switch agree if the number changes meanwhile.
    const auto type = eventType.load();

    if (event.getType() != type || (type == Type::Controller && event.getControllerNumber() != ccNumber))
        return;

    switch (type)
    {
        // A wheel value of 8192 gives 0.5.
        case Type::PitchBend: this->holder.call ((double) event.getPitchWheelValue() / 16384.0); break;
        case Type::Aftertouch: this->holder.call ((double) event.getNoteNumber() / 127.0); break;
        default: this->holder.call ((double) event.getVelocity() / 127.0); break;
    }
}

// The member bodies are in this source file, so a holder type other than this one needs its own
// instantiation here to link.
template class midi_cc<parameter::dynamic_base_holder>;
} // namespace nodalis::control
