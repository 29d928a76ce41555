#include "nodes/runtime/voices/VoiceDataTable.h"

namespace plyx::Types
{
bool VoiceDataTable::isChannelMessage (const vexa::VexaEvent& event) noexcept
{
    return event.isController() || event.isPitchWheel() || event.isAftertouch();
}

std::optional<vexa::VexaEvent> VoiceDataTable::translate (const vexa::VexaEvent& event, vexa::VexaEvent noteOn) noexcept
{
    if (event.isAllNotesOff())
    {
        noteOn.setType (vexa::VexaEvent::Type::NoteOff);
        noteOn.setVelocity (0);
        return noteOn;
    }

    const auto isForThisVoice = event.isNoteOff()          ? event.getEventId() == noteOn.getEventId()
                                : isChannelMessage (event) ? event.getChannel() == noteOn.getChannel()
                                                           : ! event.isNoteOn();

    return isForThisVoice ? std::optional (event) : std::nullopt;
}
} // namespace plyx::Types
