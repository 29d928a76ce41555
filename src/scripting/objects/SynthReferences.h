#pragma once

#include "core/processors/RoutableProcessor.h"
#include "scripting/objects/ModuleReference.h"

namespace vexa::ScriptingObjects
{
class ScriptingSynth final : public ModuleReference
{
public:
    ScriptingSynth (ScriptHost*, Processor*);

    /** A reference to nothing, unless the script is in its onInit and the parent is a container with such a child. */
    static ScriptingSynth* createForChild (ScriptHost*, Processor* parent, int index);

    juce::Identifier getObjectName() const override { return "ChildSynth"; }
    juce::String describeName() const override { return describeModuleId(); }
    juce::String describeValue() const override;
};

class ScriptRoutingMatrix final : public ModuleReference
{
public:
    ScriptRoutingMatrix (ScriptHost*, Processor*);

    juce::Identifier getObjectName() const override { return "RoutingMatrix"; }
    juce::String describeName() const override { return describeModuleId(); }

private:
    using Matrix = RoutableProcessor::MatrixData;

    Matrix* getMatrix() const noexcept;

    template <bool (Matrix::*change) (int, int)>
    bool route (int source, int destination);

    void clear();
    void setNumChannels (int);
    float getSourceGainValue (int channel) const;
    int findDestination (int source) const;

    /** These two also take an array, and then give one. */
    juce::var getDestinationChannelForSource (const juce::var& source) const;
    juce::var getSourceChannelsForDestination (const juce::var& destination) const;
};
} // namespace vexa::ScriptingObjects
