#include "scripting/processors/ScriptVoiceTable.h"

#include "nodes/graph/network/DspNetwork.h"

namespace vexa
{
namespace
{
/** What the table needs of a network. */
struct NetworkVoices
{
    void reset() { network.resetNetwork(); }

    void handleVexaEvent (VexaEvent event) { network.handleEvent (event); }

    nodalis::DspNetwork& network;
};
} // namespace

void ScriptVoiceTable::startVoice (nodalis::DspNetwork& network, int voiceIndex, const VexaEvent& noteOn)
{
    if (auto* handler = network.getRootPolyHandler())
    {
        NetworkVoices voices { network };
        table.startVoice (voices, *handler, voiceIndex, noteOn);
    }
}

void ScriptVoiceTable::handleVexaEvent (nodalis::DspNetwork& network, const VexaEvent& event)
{
    if (event.isNoteOn())
        return;

    if (auto* handler = network.getRootPolyHandler())
    {
        NetworkVoices voices { network };
        table.handleVexaEvent (voices, *handler, event);
    }
}

void ScriptVoiceTable::renderModulation (nodalis::DspNetwork& network, int voiceIndex, float* values, int numSamples) noexcept
{
    juce::FloatVectorOperations::clear (values, numSamples);
    float* channels[] { values };
    // Through the network's own render, so that a frozen network is heard from the compiled code its attributes reach.
    const auto render = [&] { network.renderBlock ({ { channels, 1 }, numSamples, {} }); };

    if (auto* handler = network.getRootPolyHandler(); handler != nullptr && voiceIndex >= 0)
    {
        const plyx::Types::PolyHandler::VoiceScope scope (*handler, voiceIndex);
        render();
    }
    else
        render();
}
} // namespace vexa
