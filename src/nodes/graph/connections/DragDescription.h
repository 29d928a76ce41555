#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace nodalis
{
class DspNetwork;
class ModulationSourceNode;
class NodeBase;
class Parameter;

/** How a dragged knob or modulation output names its source: the text of a node id, "." and a parameter id, or an
    object with "Automated", "ID" and "ParameterId", whose "SwitchTarget" makes the parameter id an output's index.
*/
juce::var createParameterDragDescription (const juce::String& nodeId, const juce::String& parameterId, bool automated);

/** The text before the first "." (all of it without one), or the object's "ID". */
juce::String getDragSourceNodeId (const juce::var& description);

/** The text after the first "." (nothing without one), or the object's "ParameterId". */
juce::String getDragSourceParameterId (const juce::var& description);

/** The modulation source node that the description names in the parameter's network: a text by its node id, an
    object only while its "Automated" is set. Null for anything else.
*/
ModulationSourceNode* getDragModulationSource (const Parameter&, const juce::var& description);

/** The tree of the source parameter in the node's network: a switch target's output, or a container's parameter of
    that id. Invalid when there is none.
*/
juce::ValueTree getDragSourceParameterTree (const NodeBase&, const juce::var& description);
} // namespace nodalis
