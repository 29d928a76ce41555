/*
 * Checks an index against the display buffers of a weakly held module and wraps the chosen one for
 * the script.
 */
#include "scripting/objects/ScriptDisplayBufferSource.h"

#include "core/processors/data/ProcessorWithExternalData.h"
#include "scripting/objects/ComplexDataReferences.h"

namespace vexa::ScriptingObjects
{
ScriptDisplayBufferSource::ScriptDisplayBufferSource (ScriptHost* host, ProcessorWithExternalData* moduleToUse)
    : ConstScriptingObject (host), module (moduleToUse)
{
    addMethod<&ScriptDisplayBufferSource::getDisplayBuffer> ("getDisplayBuffer");
}

ScriptDisplayBufferSource::~ScriptDisplayBufferSource() = default;

juce::var ScriptDisplayBufferSource::getDisplayBuffer (int index) const
{
    auto* holder = module.get();

    // A module that has gone gives an empty value without an error, unlike a bad index.
    if (holder == nullptr)
        return {};

    if (! juce::isPositiveAndBelow (index, holder->getNumDataObjects (plyx::ExternalData::DataType::DisplayBuffer)))
        return reportSoftError ([index] { return "Can't find buffer at index " + juce::String (index); }), juce::var();

    // Each call makes a new reference object, so asking twice for index 0 gives two.
    return new ScriptRingBuffer (getScriptHost(), index, holder);
}
} // namespace vexa::ScriptingObjects
