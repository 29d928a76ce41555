/*
 * Packs the source of a drag into a description and resolves one back to a node or a parameter
 * tree. Descriptions come as text or as an object, and the two id getters hide that difference
 * from the lookups, which search the network of the node or parameter passed in. A failed lookup
 * gives null or an invalid tree.
 */
#include "nodes/graph/connections/DragDescription.h"

#include "nodes/graph/containers/NodeContainer.h"
#include "nodes/graph/network/DspNetwork.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "nodes/graph/node/Parameter.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis
{
juce::var createParameterDragDescription (const juce::String& nodeId, const juce::String& parameterId, bool automated)
{
    auto* description = new juce::DynamicObject();
    description->setProperty (PropertyIds::Automated, automated);
    description->setProperty (PropertyIds::ID, nodeId);
    description->setProperty (PropertyIds::ParameterId, parameterId);
    return juce::var (description);
}

juce::String getDragSourceNodeId (const juce::var& description)
{
    // The text "lfo1.Value" gives the node id "lfo1" here and the parameter id "Value" in
    // getDragSourceParameterId().
    if (description.isString())
        return description.toString().upToFirstOccurrenceOf (".", false, false);

    // An id made of digits may be held as a number, so numbers are turned into text; a value of
    // any other type counts as no id.
    if (const auto id = description.getProperty (PropertyIds::ID, {}); id.isString() || id.isInt() || id.isInt64() || id.isDouble())
        return id.toString();

    return {};
}

juce::String getDragSourceParameterId (const juce::var& description)
{
    if (description.isString())
        return description.toString().fromFirstOccurrenceOf (".", false, false);

    return description.getProperty (PropertyIds::ParameterId, {}).toString();
}

ModulationSourceNode* getDragModulationSource (const Parameter& parameter, const juce::var& description)
{
    auto* node = parameter.getParentNode();
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;

    if (network == nullptr)
        return nullptr;

    if (description.isString())
        return dynamic_cast<ModulationSourceNode*> (network->getNodeWithId (getDragSourceNodeId (description)));

    // An object without "Automated" describes a plain parameter, which
    // getDragSourceParameterTree() resolves instead.
    if (! description.isObject() || ! (bool) description.getProperty (PropertyIds::Automated, false))
        return nullptr;

    const auto id = getDragSourceNodeId (description);

    for (auto* candidate : network->getNodeList())
        if (candidate->getId() == id)
            if (auto* source = dynamic_cast<ModulationSourceNode*> (candidate))
                return source;

    return nullptr;
}

juce::ValueTree getDragSourceParameterTree (const NodeBase& node, const juce::var& description)
{
    auto* network = node.getRootNetwork();

    if (network == nullptr)
        return {};

    auto* source = dynamic_cast<NodeBase*> (network->get (getDragSourceNodeId (description)).getObject());

    if (source == nullptr)
        return {};

    const auto parameterId = getDragSourceParameterId (description);

    // Here the parameter id is a position counted from zero: "2" gives the third output, and an
    // index past the end gives an invalid tree.
    if ((bool) description.getProperty ("SwitchTarget", false))
        return source->getValueTree().getChildWithName (PropertyIds::SwitchTargets).getChild (parameterId.getIntValue());

    if (dynamic_cast<NodeContainer*> (source) == nullptr)
        return {};

    return source->getValueTree().getChildWithName (PropertyIds::Parameters).getChildWithProperty (PropertyIds::ID, parameterId);
}
} // namespace nodalis
