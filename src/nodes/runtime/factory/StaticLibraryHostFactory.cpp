/*
 * Serves networks from a list of entries, each either compiled code with creators or an embedded
 * network kept as text. Lookups go through getEntry(), and non-empty network text is what marks an
 * entry as embedded.
 */
#include "nodes/runtime/factory/StaticLibraryHostFactory.h"

namespace nodalis::dll
{
bool StaticLibraryHostFactory::initOpaqueNode (OpaqueNode& node, int index, bool polyphonicIfPossible)
{
    const auto entry = getEntry (index);
    // A polyphonic request falls back to the mono creator if there is no other. An embedded entry
    // has neither, so it ends in false with the node untouched.
    const auto creator = polyphonicIfPossible && entry.polyCreator != nullptr ? entry.polyCreator : entry.monoCreator;

    if (creator == nullptr)
        return false;

    creator (node);
    // This tells what the entry offers, not what was made: a mono node from a registerPolyNode()
    // entry is marked too.
    node.canBePolyphonic = entry.polyCreator != nullptr;
    return true;
}

void StaticLibraryHostFactory::registerEmbeddedNetwork (const juce::String& id, const juce::String& networkData, bool hasModulationOutput)
{
    entries.push_back ({ .traits = {}, .monoCreator = nullptr, .polyCreator = nullptr, .embeddedId = id, .networkData = networkData, .embeddedModulation = hasModulationOutput });
}

juce::String StaticLibraryHostFactory::getEmbeddedNetworkData (int index) const { return getEntry (index).networkData; }

juce::String StaticLibraryHostFactory::getNodeId (int index) const
{
    const auto entry = getEntry (index);
    return entry.networkData.isNotEmpty() ? entry.embeddedId : juce::String (entry.traits.id);
}

int StaticLibraryHostFactory::getWrapperType (int index) const
{
    const auto entry = getEntry (index);
    return (entry.networkData.isNotEmpty() ? entry.embeddedModulation : entry.traits.hasModulationOutput) ? 1 : 0;
}

StaticLibraryHostFactory::Entry StaticLibraryHostFactory::getEntry (int index) const noexcept
{
    // An index out of range gives a default entry, with null creators and no network text.
    return juce::isPositiveAndBelow (index, entries.size()) ? entries[(size_t) index] : Entry {};
}
} // namespace nodalis::dll
