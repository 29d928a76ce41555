/*
 * Renders an effect through the active network or, when there is none, through the script's
 * processBlock. connectionChanged turns the routing matrix into a list of source channels with one
 * script buffer for each, and the render methods read that list. With two connected channels the
 * base class drives the rendering; for any other count renderWholeBuffer gathers the channels
 * itself. The script buffers own no audio: they point at the block just before the callback and
 * are detached right after it.
 */
#include "scripting/processors/JavascriptMasterEffect.h"

#include "core/controller/MainController.h"
#include "core/services/log/DebugLogger.h"
#include "nodes/graph/network/DspNetwork.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/processors/ScriptModuleObjects.h"

#include <cmath>

namespace vexa
{
namespace
{
// Replaces NaN and infinity in place, so that one bad result in a script, such as 0.0 / 0.0, does
// not travel on to later processors, where anything with feedback could hold on to it.
void zeroNonFinite (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        if (! std::isfinite (samples[i]))
            samples[i] = 0.0f;
}
} // namespace

JavascriptMasterEffect::JavascriptMasterEffect (MainController* controller, const juce::String& initialId)
    : ScriptModule (controller, initialId)
{
    // The order must match the Callback enum, whose values serve as callback indexes: processBlock
    // is 2, so it has to be the third snippet.
    addSnippet ("onInit");
    addSnippet ("prepareToPlay", "sampleRate blockSize");
    addSnippet ("processBlock", "channels");
    addSnippet ("onControl", "number value");
    createContent (this, getContentPropertiesForDevice());
    finaliseModChains();

    addEditorStates ({ "contentShown", "onInitOpen", "prepareToPlayOpen", "processBlockOpen", "onControlOpen", "externalPopupShown" });

    getMatrix().setNumAllowedConnections (RoutableProcessor::MatrixData::maxNumChannels);

    // The buffers start without samples because runProcessBlock lends them each block's memory.
    // They live as long as the effect; a routing change only alters how many are handed out.
    for (auto& buffer : channelBuffers)
        buffer = new VariantBuffer (0);

    lists.channels.reserve (channelBuffers.size());
    lists.indexes.reserve (channelBuffers.size());
    connectionChanged();
}

JavascriptMasterEffect::~JavascriptMasterEffect()
{
    // Teardown happens in the body, while channelBuffers and lists still exist; members are
    // destroyed only after it.
    cleanupBeforeDeletion();
    releaseContent();
}

void JavascriptMasterEffect::registerApiClasses (VexaJavascriptEngine& engine)
{
    ScriptModuleObjects objects;
    objects.registerApiClasses (engine, *this, *this, ScriptModuleObjects::effectOrSynthesiser());
}

//==============================================================================
void JavascriptMasterEffect::connectionChanged()
{
    // The new lists are built aside, so that their allocations happen before the lock is taken and
    // the audio thread waits for no more than a swap.
    ChannelLists fresh;
    fresh.channels.reserve (channelBuffers.size());
    fresh.indexes.reserve (channelBuffers.size());

    const auto& matrix = getMatrix();

    for (int i = 0; i < matrix.getNumSourceChannels(); ++i)
    {
        // Sources without a valid destination are skipped, and the second test caps the lists at
        // the 16 buffers. The result is packed: with sources 0, 1 and 4 connected, indexes holds
        // 0, 1, 4 while the script gets buffers 0, 1 and 2.
        if (juce::isPositiveAndBelow (matrix.getConnectionForSourceChannel (i), matrix.getNumDestinationChannels())
            && fresh.channels.size() < channelBuffers.size())
        {
            fresh.channels.emplace_back (channelBuffers[fresh.channels.size()].get());
            fresh.indexes.push_back (i);
        }
    }

    juce::Array<juce::var> data;

    for (const auto& channel : fresh.channels)
        data.add (channel);

    // The array is made once per routing change and passed again for each block. Its elements
    // refer to the same buffers as the channels list, so pointing those at new samples is enough
    // to update what the script sees.
    fresh.channelData = juce::var (data);

    // A network that is not active now may be made active later, and then has to fit the channels already.
    for (auto* network : getNetworks())
        if (network->getNumChannels() != (int) fresh.indexes.size())
            network->setNumChannels ((int) fresh.indexes.size());

    {
        // The audio thread reads the lists while it renders.
        const juce::ScopedLock lock (getMainController()->getLock());
        // The old lists are now in fresh, which outlives the lock's scope, so their memory is
        // freed after the lock is released.
        std::swap (lists, fresh);
    }
}

std::vector<int> JavascriptMasterEffect::getConnectedChannels() const
{
    // The copy is made under the lock, as a swap on another thread could otherwise replace the
    // vector while it is being read.
    const juce::ScopedLock lock (getMainController()->getLock());
    return lists.indexes;
}

void JavascriptMasterEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    MasterEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);
    // The routing is settled before the network is prepared, because this call may change the
    // network's channel count.
    connectionChanged();

    if (auto* network = getActiveNetwork())
        network->prepareToPlay (sampleRate, samplesPerBlock);

    // This does not depend on the network above: the script learns the rate and block size even
    // while a network does the rendering.
    if (auto* engine = getScriptEngine(); engine != nullptr && engine->isCallbackDefined (prepareToPlayCallback) && ! hasFailed())
    {
        engine->setCallbackArgument (prepareToPlayCallback, 0, sampleRate);
        engine->setCallbackArgument (prepareToPlayCallback, 1, samplesPerBlock);
        runCallback (prepareToPlayCallback);
    }
}

void JavascriptMasterEffect::setBypassed (bool shouldBeBypassed, juce::NotificationType notification)
{
    // Read before the base call changes it. Only the step from bypassed to active resets the
    // network, so it does not resume with sound from before the bypass.
    const auto wasBypassed = isBypassed();
    MasterEffectProcessor::setBypassed (shouldBeBypassed, notification);

    if (wasBypassed && ! shouldBeBypassed)
        if (auto* network = getActiveNetwork())
            network->resetNetwork();
}

void JavascriptMasterEffect::voicesKilled()
{
    if (auto* network = getActiveNetwork())
        network->resetNetwork();
}

// Only a network can report a tail; an effect that runs processBlock has none.
bool JavascriptMasterEffect::hasTail() const
{
    const auto* network = getActiveNetwork();
    return network != nullptr && network->hasTail();
}

// False without a network, since processBlock may make sound out of silent input.
bool JavascriptMasterEffect::isSuspendedOnSilence() const
{
    const auto* network = getActiveNetwork();
    return network != nullptr && network->isSuspendedOnSilence();
}

//==============================================================================
bool JavascriptMasterEffect::canRunScript()
{
    // runProcessBlock uses the engine without a null check, so both of its callers ask here first.
    auto* engine = getScriptEngine();
    return engine != nullptr && engine->isCallbackDefined (processBlock) && ! hasFailed();
}

void JavascriptMasterEffect::runProcessBlock (std::span<float* const> channelPointers, int numSamples)
{
    // The smaller count wins, but the script still gets the whole array: with one pointer and two
    // connected channels, the second buffer has no samples attached.
    const auto numChannels = std::min (channelPointers.size(), lists.channels.size());

    for (size_t k = 0; k < numChannels; ++k)
        VariantBuffer::fromVar (lists.channels[k])->setExternalData (channelPointers[k], numSamples);

    getScriptEngine()->setCallbackArgument (processBlock, 0, lists.channelData);
    runCallback (processBlock);

    // A script that keeps a buffer must not reach the block after it has gone.
    for (size_t k = 0; k < numChannels; ++k)
    {
        VariantBuffer::fromVar (lists.channels[k])->detach();
        // This runs whether or not the callback succeeded, as samples written before a script
        // error stay in the block.
        zeroNonFinite (channelPointers[k], numSamples);
    }
}

void JavascriptMasterEffect::renderNetwork (std::span<float* const> channelPointers, int numSamples)
{
    // Both callers have found an active network already, so the pointer is not tested again.
    auto* network = getActiveNetwork();
    auto* events = getEventBuffer();
    std::span<VexaEvent> blockEvents;

    if (events != nullptr)
        blockEvents = { events->begin(), events->end() };

    network->renderBlock ({ { const_cast<float**> (channelPointers.data()), channelPointers.size() }, numSamples, blockEvents });
}

void JavascriptMasterEffect::renderWholeBuffer (juce::AudioSampleBuffer& buffer)
{
    // This counts connected channels, not those of the buffer: sources 2 and 3 of an eight-channel
    // buffer also go this way.
    if (lists.indexes.size() == 2)
        return MasterEffectProcessor::renderWholeBuffer (buffer);

    std::array<float*, 16> pointers {};
    size_t numChannels = 0;

    // Indexes rise, so a buffer that is too small cuts off only the end of the list and pointer k
    // still belongs to script buffer k. Indexes 0, 1, 4 with a four-channel buffer give two
    // pointers.
    for (const auto index : lists.indexes)
        if (index < buffer.getNumChannels())
            pointers[numChannels++] = buffer.getWritePointer (index);

    const auto channels = std::span<float* const> (pointers.data(), numChannels);
    const auto numSamples = buffer.getNumSamples();

    if (getActiveNetwork() != nullptr)
        return renderNetwork (channels, numSamples);

    if (! canRunScript())
        return;

    auto& logger = getMainController()->getDebugLogger();

    // The input is checked before the script writes over it, so bad samples found here came from
    // earlier in the signal path.
    for (size_t k = 0; k < numChannels; ++k)
        logger.checkSampleData (this, LogLocation::ScriptFXRendering, k == 0, { pointers[k], (size_t) numSamples });

    runProcessBlock (channels, numSamples);
}

void JavascriptMasterEffect::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    // The network comes before the script checks, so a missing or failed processBlock does not
    // stop it.
    if (getActiveNetwork() != nullptr)
    {
        const auto numChannels = (size_t) std::min (buffer.getNumChannels(), 16);
        return renderNetwork ({ buffer.getArrayOfWritePointers(), numChannels }, buffer.getNumSamples());
    }

    if (! canRunScript())
        return;

    getMainController()->getDebugLogger().logFailure (this, LogLocation::ScriptFXRendering, startSample == 0, startSample);

    std::array<float*, 2> pointers {};
    const auto numChannels = (size_t) std::min (buffer.getNumChannels(), 2);

    // From the start sample: the block's first samples would be the wrong ones whenever a block is processed in parts.
    for (size_t i = 0; i < numChannels; ++i)
        pointers[i] = buffer.getWritePointer ((int) i, startSample);

    runProcessBlock ({ pointers.data(), numChannels }, numSamples);
}

} // namespace vexa
