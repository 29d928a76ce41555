/*
 * Implements two script references: one to a child synth and one to the routing matrix of a
 * module. Their constructors register what a script may call. The matrix is looked up through the
 * module again on each call, by getMatrix(), so once the module is gone the methods fall back to
 * false, 0, -1 or no effect. Destinations are read through findDestination(), and the lookups in
 * both directions share forOneOrEach(), which accepts a single channel or an array of them.
 */
#include "scripting/objects/SynthReferences.h"

#include "modules/sampler/ModulatorSampler.h"
#include "scripting/api/Sampler.h"

#include "core/processors/synths/ModulatorSynth.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace vexa::ScriptingObjects
{
namespace
{
/** Only one level deep, as an array may contain itself. */
template <typename Function>
juce::var forOneOrEach (const juce::var& argument, Function&& function)
{
    // Anything but an array counts as one channel number and gives a plain result. An array gives
    // one result for each element, in the same order.
    if (! argument.isArray())
        return function ((int) argument);

    juce::Array<juce::var> results;

    for (const auto& element : *argument.getArray())
        results.add (function ((int) element));

    return results;
}
} // namespace

ScriptingSynth::ScriptingSynth (ScriptHost* owner, Processor* processor) : ModuleReference (owner, processor, "Invalid Effect")
{
    addScriptParametersConstant();
    addAttributeConstants();
    addAttributeMethods();
    addStateMethods();
    addLevelMethod();
    addModulatorChainMethods();

    addMethod ("getChildSynthByIndex",
               [] (ScriptingSynth& r, int index) { return createForChild (r.getScriptHost(), r.getModule(), index); });
    addMethod ("getRoutingMatrix", [] (ScriptingSynth& r) { return new ScriptRoutingMatrix (r.getScriptHost(), r.getModule()); });

    // A synth that is no sampler gives nothing; a reference to nothing gives a Sampler bound to none.
    addMethod ("asSampler",
               [] (ScriptingSynth& r) -> juce::var
               {
                   if (! r.checkValidObject())
                       return new ScriptingApi::Sampler (r.getScriptHost(), nullptr);

                   auto* sampler = dynamic_cast<ModulatorSampler*> (r.getModule());
                   return sampler != nullptr ? juce::var (new ScriptingApi::Sampler (r.getScriptHost(), sampler)) : juce::var();
               });
}

ScriptingSynth* ScriptingSynth::createForChild (ScriptHost* owner, Processor* parent, int index)
{
    const auto* script = dynamic_cast<JavascriptProcessor*> (owner);
    // Outside the creation window the parent is not even looked at. The caller still gets an
    // object, never a null pointer, and that object refers to nothing.
    auto* container = script != nullptr && script->isCreationWindowOpen() ? dynamic_cast<Chain*> (parent) : nullptr;
    return new ScriptingSynth (owner, container != nullptr ? container->getHandler()->getProcessor (index) : nullptr);
}

juce::String ScriptingSynth::describeValue() const
{
    // A module that is gone or is no synth shows as "0 voices".
    const auto* synth = getModule<ModulatorSynth>();
    return juce::String (synth != nullptr ? synth->getNumActiveVoices() : 0) + " voices";
}

//==============================================================================
template <bool (RoutableProcessor::MatrixData::*change) (int, int)>
bool ScriptRoutingMatrix::route (int source, int destination)
{
    // One body serves the four connection methods: the template argument picks the matrix
    // function, and a missing matrix gives false just like a change that was turned down.
    auto* matrix = getMatrix();
    return matrix != nullptr && (matrix->*change) (source, destination);
}

ScriptRoutingMatrix::ScriptRoutingMatrix (ScriptHost* owner, Processor* processor) : ModuleReference (owner, processor)
{
    using Self = ScriptRoutingMatrix;
    const auto* matrix = getMatrix();

    // The two counts are taken once, when the reference is made, with -1 for a missing matrix.
    // setNumChannels() does not update them.
    addConstant ("NumInputs", matrix != nullptr ? matrix->getNumSourceChannels() : -1);
    addConstant ("NumOutputs", matrix != nullptr ? matrix->getNumDestinationChannels() : -1);

    addMethod<&Self::route<&Matrix::addConnection>> ("addConnection");
    addMethod<&Self::route<&Matrix::removeConnection>> ("removeConnection");
    addMethod<&Self::route<&Matrix::addSendConnection>> ("addSendConnection");
    addMethod<&Self::route<&Matrix::removeSendConnection>> ("removeSendConnection");
    addMethod<&Self::clear> ("clear");
    addMethod<&Self::getSourceGainValue> ("getSourceGainValue");
    addMethod<&Self::setNumChannels> ("setNumChannels");
    addMethod<&Self::getSourceChannelsForDestination> ("getSourceChannelsForDestination");
    addMethod<&Self::getDestinationChannelForSource> ("getDestinationChannelForSource");
}

ScriptRoutingMatrix::Matrix* ScriptRoutingMatrix::getMatrix() const noexcept
{
    auto* routable = getModule<RoutableProcessor>();
    return routable != nullptr ? &routable->getMatrix() : nullptr;
}

void ScriptRoutingMatrix::clear()
{
    if (auto* matrix = getMatrix())
    {
        // The reset comes first, so that it can't bring back the pairs 0 to 0 and 1 to 1 that the
        // next two lines take out.
        matrix->resetToDefault();
        matrix->removeConnection (0, 0);
        matrix->removeConnection (1, 1);
    }
}

void ScriptRoutingMatrix::setNumChannels (int count)
{
    // A count outside 0 to maxNumChannels, or a matrix that may not be resized, leaves everything
    // as it was, without a report.
    if (auto* matrix = getMatrix(); matrix != nullptr && matrix->isResizingAllowed() && count >= 0 && count <= Matrix::maxNumChannels)
    {
        matrix->setNumSourceChannels (count);
        matrix->setNumAllowedConnections (count);
    }
}

float ScriptRoutingMatrix::getSourceGainValue (int channel) const
{
    const auto* matrix = getMatrix();
    // The range is tested against the sources of this moment, not against the NumInputs constant.
    return matrix != nullptr && juce::isPositiveAndBelow (channel, matrix->getNumSourceChannels()) ? matrix->getGainValue (channel, true)
                                                                                                   : 0.0f;
}

int ScriptRoutingMatrix::findDestination (int source) const
{
    const auto* matrix = getMatrix();
    const auto destination = matrix != nullptr ? matrix->getConnectionForSourceChannel (source) : -1;
    // Without a matrix the destination is -1, and the first test then stops before the pointer is
    // used. A connection beyond the present destinations also counts as none: with two of them, a
    // stored 4 gives -1.
    return destination >= 0 && destination < matrix->getNumDestinationChannels() ? destination : -1;
}

juce::var ScriptRoutingMatrix::getDestinationChannelForSource (const juce::var& source) const
{
    return forOneOrEach (source, [this] (int channel) { return findDestination (channel); });
}

juce::var ScriptRoutingMatrix::getSourceChannelsForDestination (const juce::var& destination) const
{
    // The matrix is asked from source to destination, so the reverse lookup scans all sources. If
    // 0 and 2 both lead to 1, asking for 1 gives the array [0, 2].
    const auto findSources = [this, matrix = getMatrix()] (int channel) -> juce::var
    {
        juce::Array<juce::var> sources;

        for (int source = 0; matrix != nullptr && source < matrix->getNumSourceChannels(); ++source)
            if (findDestination (source) == channel)
                sources.add (source);

        // The kind of result depends on the number of matches: an array from two on, the plain
        // channel number for one, and -1 for none.
        if (sources.size() > 1)
            return sources;

        return sources.isEmpty() ? juce::var (-1) : sources.getFirst();
    };

    return forOneOrEach (destination, findSources);
}
} // namespace vexa::ScriptingObjects
