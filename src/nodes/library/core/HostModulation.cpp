#include "nodes/library/core/HostModulation.h"

#include "nodes/runtime/NodeContext.h"
#include "nodes/runtime/NodeErrorList.h"

namespace nodalis::core
{
void vexa_mod_base::setHostSource (HostModulationSource* newSource) noexcept { source = newSource; }

void vexa_mod_base::setHostSource (std::unique_ptr<HostModulationSource> newSource)
{
    source = newSource.get();
    ownedSource = std::move (newSource);
}

void vexa_mod_base::initialise (NodeContext& nodeContext) { context = &nodeContext; }

bool vexa_mod_base::sourceHas (int index) const noexcept
{
    const auto* host = source.load();
    return host == nullptr || ! host->isAlive() || host->hasSource (index);
}

void vexa_mod_base::hostBlockLengthChanged (int numSamples) noexcept
{
    step = 0.0;
    wrapLength = std::max (0, numSamples);
}

void vexa_mod_base::hostSourcesMoved (std::span<const int> newIndexOf) noexcept
{
    // An index set meanwhile already names a source of the new places.
    if (auto index = sourceIndex.load(); juce::isPositiveAndBelow (index, (int) newIndexOf.size()))
        sourceIndex.compare_exchange_strong (index, newIndexOf[(size_t) index]);
}

void vexa_mod_base::prepare (const PrepareSpecs& specs)
{
    display_buffer_base::prepare (specs);
    voices.prepare (specs);
    polyHandler = specs.polyHandler != nullptr && specs.polyHandler->isEnabled() ? specs.polyHandler : nullptr;

    for (auto& voice : voices)
        voice.position = 0.0;

    auto* host = source.load();

    if (host == nullptr || ! host->isAlive())
    {
        // In a compiled network there is nobody to tell, and the node reads 0.
        if (auto* c = context.get())
            c->getErrorList().recordError (*c, { ErrorCode::HostModulationMissing }, missingSourceMessage);

        return;
    }

    if (specs.sampleRate > 0.0)
    {
        wrapLength = host->getBlockSize();
        step = host->getSampleRate() / specs.sampleRate;
    }
}

double vexa_mod_base::read (const Voice& voice, int position) const noexcept
{
    const auto* host = source.load();
    const auto index = sourceIndex.load();

    if (host == nullptr || index < 0 || wrapLength <= 0.0 || ! host->isAlive())
        return 0.0;

    // A rounded position can meet the end of the host's block: it reads the last value there, where the pitch chain
    // would give its constant and jump for a sample.
    const auto clamped = position < 0 ? -1 : std::min (position, (int) wrapLength - 1);
    return host->getValue (index, clamped, voice.noteNumber);
}

void vexa_mod_base::advance (int numSamples) noexcept
{
    auto& voice = voices.get();

    if (wrapLength > 0.0)
        voice.position = std::fmod (voice.position + numSamples * step, wrapLength);

    // The nearest place, a half going to the even one.
    const auto value = (float) read (voice, (int) std::nearbyint (voice.position));

    if (value != voice.output.value)
        voice.output = { value, true };

    // Only the first slot shows: voice 0, or every voice at once outside a voice.
    if (polyHandler == nullptr || polyHandler->getVoiceIndex() <= 0)
        show (value, numSamples);
}

void vexa_mod_base::show (float value, int numSamples) noexcept
{
    if (showsPitch)
    {
        if (value != lastShownInput)
        {
            lastShownInput = value;
            // A factor that is no positive number has no pitch, and would draw as no number: it shows at the bottom.
            lastShownValue = value > 0.0f ? (std::log2 (value) + 1.0f) * 0.5f : 0.0f;
        }

        value = lastShownValue;
    }

    writeDisplayValue (value, numSamples);
}

void vexa_mod_base::reset() noexcept
{
    for (auto& voice : voices)
        voice.output = { (float) read (voice, -1), true };
}

void vexa_mod_base::handleVexaEvent (vexa::VexaEvent& event) noexcept
{
    if (! event.isNoteOn())
        return;

    auto& voice = voices.get();
    voice.position = event.getTimestamp() * step;
    voice.noteNumber = event.getNoteNumber() + event.getTransposeAmount();
}

bool vexa_mod_base::handleModulation (double& value) noexcept
{
    auto& output = voices.get().output;

    if (! std::exchange (output.changed, false))
        return false;

    value = output.value;
    return true;
}

void extra_mod::createParameters (NodeParameterDataList& list)
{
    list.add<&extra_mod::setIndex> (this, { .name = "Index", .step = 1, .valueNames = { "Extra 1", "Extra 2" } });
}

void extra_mod::setIndex (double value) noexcept
{
    if (const auto index = (int) std::nearbyint (value); index == 0 || index == 1)
        sourceIndex = index + 2;
}

pitch_mod::pitch_mod() : vexa_mod_base (traits.id, "the pitch_mod node must only be used in a sound generator with a pitch chain")
{
    // The pitch chain's place among a sound generator's chains, after the gain chain at 0.
    sourceIndex = 1;
    showsPitch = true;
}

void global_mod::createParameters (NodeParameterDataList& list)
{
    list.add<&global_mod::setIndex> (this, { .name = "Index", .max = 16, .step = 1 });
}

void global_mod::setIndex (double value) noexcept
{
    // The parameter may be set before the node is bound to its container: that index is kept until the next. A half goes
    // to the even neighbour, as the other readers take it.
    if (const auto index = (int) std::nearbyint (value); sourceHas (index))
        sourceIndex = index;
}
} // namespace nodalis::core
