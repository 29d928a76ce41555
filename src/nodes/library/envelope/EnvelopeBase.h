#pragma once

#include "nodes/library/control/ControlBase.h"

#include <optional>

namespace nodalis::envelope::pimpl
{
/** What the envelopes share: two outputs, the envelope's value (0) and its gate (1), and the counting of notes with the
    sustain pedal by which a monophonic envelope opens once for overlapping notes.

    ParameterType is the output list: `initialise (NodeContext&)`, `getNumOutputs()`, `setNumOutputs (int, bool useUndo)`
    and `call (int, double)`, as parameter::dynamic_list has them. The audio thread sends through it; nothing is sent to an output that the list does not have.
*/
template <typename ParameterType>
class envelope_base : public control::pimpl::parameter_node_base<ParameterType>, polyphonic_base
{
public:
    static constexpr int valueOutput = 0, gateOutput = 1;

    explicit envelope_base (const char* nodeId)
        : control::pimpl::parameter_node_base<ParameterType> (nodeId),
          polyphonic_base (nodeId),
          eventFlag (nodeId, { PropertyIds::IsProcessingVexaEvent })
    {
    }

    /** Binds the list to the node, which always has two outputs. */
    void initialise (NodeContext& context)
    {
        this->holder.initialise (context);
        this->holder.setNumOutputs (2, false);
    }

protected:
    /** The change of the gate that an event makes, if any. With retrigger, every note-on opens it again. */
    std::optional<bool> countNotes (const vexa::VexaEvent& event, bool retrigger) noexcept
    {
        if (event.isAllNotesOff())
        {
            numActiveNotes = numSustainedNotes = 0;
            return false;
        }

        if (event.isController() && event.getControllerNumber() == 64)
        {
            const auto wasDown = std::exchange (sustainPedalDown, event.getControllerValue() > 64);

            if (wasDown && ! sustainPedalDown)
            {
                numActiveNotes = std::max (0, numActiveNotes - numSustainedNotes);
                numSustainedNotes = 0;

                if (numActiveNotes == 0)
                    return false;
            }

            return {};
        }

        if (event.isNoteOn())
        {
            if (++numActiveNotes == 1 || retrigger)
                return true;

            return {};
        }

        if (event.isNoteOff())
        {
            if (sustainPedalDown)
                ++numSustainedNotes;
            else if (numActiveNotes = std::max (0, numActiveNotes - 1); numActiveNotes == 0)
                return false;
        }

        return {};
    }

    void send (int output, double value) noexcept
    {
        if (output < this->holder.getNumOutputs())
            this->holder.call (output, value);
    }

    /** After a block or frame: the value while the envelope runs, and the change of its gate followed by a 0 value. */
    void sendOutputs (bool wasActive, bool isActive, float value) noexcept
    {
        if (isActive)
            send (valueOutput, std::isnormal (value) ? value : 0.0f);

        if (wasActive != isActive)
        {
            send (gateOutput, isActive ? 1.0 : 0.0);
            send (valueOutput, 0.0);
        }
    }

    void sendClosed() noexcept
    {
        send (gateOutput, 0.0);
        send (valueOutput, 0.0);
    }

    bool sustainPedalDown = false;
    int numActiveNotes = 0, numSustainedNotes = 0;

private:
    flags_base eventFlag;
};
} // namespace nodalis::envelope::pimpl
