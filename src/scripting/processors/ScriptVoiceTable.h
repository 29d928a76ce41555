#pragma once

#include "nodes/runtime/voices/VoiceDataTable.h"

namespace nodalis
{
class DspNetwork;
}

namespace vexa
{
/** The voices that a polyphonic script module has told its network of, each with its note-on, so that the network hears
    each voice's start and then only the events of that voice. Audio thread.
*/
class ScriptVoiceTable
{
public:
    /** Resets the voice's state in the network, and gives the network its note-on, with the voice selected. */
    void startVoice (nodalis::DspNetwork&, int voiceIndex, const VexaEvent& noteOn);

    /** Note-ons are left out: they come through startVoice(). */
    void handleVexaEvent (nodalis::DspNetwork&, const VexaEvent&);

    void removeVoice (int voiceIndex) noexcept { table.removeVoice (voiceIndex); }
    void clear() noexcept { table.clear(); }
    bool contains (int voiceIndex) const noexcept { return table.contains (voiceIndex); }
    int size() const noexcept { return table.size(); }

    /** Renders one channel of modulation values for the voice (-1 for none) through the network's root, over zeros. A
        network that another thread rebuilds, or that has errors, leaves the zeros.
    */
    static void renderModulation (nodalis::DspNetwork&, int voiceIndex, float* values, int numSamples) noexcept;

private:
    plyx::Types::VoiceDataTable table;
};
} // namespace vexa
