#pragma once

#include "base/containers/UnorderedStack.h"
#include "base/events/VexaEvent.h"
#include "nodes/runtime/voices/PolyData.h"

namespace plyx::Types
{
/** The voices that a polyphonic module is playing, by which it hands each event to the voices that it concerns.

    A Network is anything with reset() and handleVexaEvent(). Audio thread only.
*/
class VoiceDataTable
{
public:
    /** Resets the voice's state, and gives it its note-on. */
    template <typename Network>
    void startVoice (Network& network, PolyHandler& handler, int voiceIndex, vexa::VexaEvent noteOn)
    {
        // A restarted voice keeps one entry: with two, it would hear each event twice.
        removeVoice (voiceIndex);
        voices.insert ({ voiceIndex, noteOn });

        const PolyHandler::VoiceScope scope (handler, voiceIndex);

        {
            const juce::ScopedValueSetter starting (handler.startingVoice, voiceIndex);
            network.reset();
        }

        network.handleVexaEvent (noteOn);
    }

    /** Note-ons are left out, since they come through startVoice(). */
    template <typename Network>
    void handleVexaEvent (Network& network, PolyHandler& handler, vexa::VexaEvent event)
    {
        if (voices.isEmpty() && isChannelMessage (event))
            return network.handleVexaEvent (event);

        // A copy, because the network may end voices as it hears the event.
        for (const auto playing = voices; const auto& voice : playing)
        {
            if (auto translated = translate (event, voice.noteOn))
            {
                const PolyHandler::VoiceScope scope (handler, voice.index);
                network.handleVexaEvent (*translated);
            }
        }
    }

    void removeVoice (int voiceIndex) noexcept { voices.remove ({ voiceIndex, {} }); }
    // The count goes to 0 with the entries: a cleared table that still counted them would send events to voice 0.
    void clear() noexcept { voices.clear(); }

    bool contains (int voiceIndex) const noexcept { return voices.contains ({ voiceIndex, {} }); }
    int size() const noexcept { return voices.size(); }

private:
    struct Voice
    {
        bool operator== (const Voice& other) const noexcept { return index == other.index; }

        int index = 0;
        vexa::VexaEvent noteOn;
    };

    static bool isChannelMessage (const vexa::VexaEvent&) noexcept;

    /** What the voice that this note-on started hears of the event, if anything. */
    static std::optional<vexa::VexaEvent> translate (const vexa::VexaEvent&, vexa::VexaEvent noteOn) noexcept;

    // The count stops one short of the voices there are: a voice started while 255 are recorded is not recorded, and
    // hears nothing through the table but its own note-on.
    vexa::UnorderedStack<Voice, nodalis::numPolyphonicVoices - 1> voices;
};
} // namespace plyx::Types
