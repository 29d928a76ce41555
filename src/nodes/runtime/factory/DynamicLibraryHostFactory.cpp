/*
 * Answers the factory's questions by calling the functions that a loaded library exports. Calls go
 * through forward(), which turns a library that is absent or unusable into a zero result, so the
 * callers need no check of their own. Making a node takes two steps: the library fills it, then
 * the host adds the data slots and the polyphony entry from what the library reports.
 */
#include "nodes/runtime/factory/DynamicLibraryHostFactory.h"

#include "nodes/runtime/OpaqueNode.h"
#include "nodes/runtime/properties/NodePropertyRegistry.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis::dll
{
using Exports = ProjectDll::Exports;

// The template argument is a member of Exports, so one body serves every signature. Without
// exports Result() gives 0, false or an empty Error, and it is valid for void too.
template <auto function, typename... Arguments>
auto DynamicLibraryHostFactory::forward (Arguments... arguments) const
{
    const auto* exports = library != nullptr ? library->getExports() : nullptr;
    using Result = decltype ((exports->*function) (arguments...));

    return exports != nullptr ? (exports->*function) (arguments...) : Result();
}

int DynamicLibraryHostFactory::getNumNodes() const { return forward<&Exports::getNumNodes>(); }
int DynamicLibraryHostFactory::getWrapperType (int index) const { return forward<&Exports::getWrapperType> (index); }
int DynamicLibraryHostFactory::getHash (int index) const { return library != nullptr ? forward<&Exports::getHash> (index) : -1; }
void DynamicLibraryHostFactory::deInitOpaqueNode (OpaqueNode& node) { forward<&Exports::deInitOpaqueNode> (&node); }
Error DynamicLibraryHostFactory::getError() const { return forward<&Exports::getError>(); }
void DynamicLibraryHostFactory::clearError() { forward<&Exports::clearError>(); }

juce::String DynamicLibraryHostFactory::getNodeId (int index) const
{
    // The array starts zeroed and the library is told 255 of its 256 bytes, so the last one stays
    // a terminator. If nothing is written, the id is empty.
    std::array<char, 256> text {};
    forward<&Exports::getNodeId> (index, text.data(), text.size() - 1);
    return juce::String::fromUTF8 (text.data());
}

int DynamicLibraryHostFactory::getNumDataObjects (int index, plyx::ExternalData::DataType type) const
{
    return forward<&Exports::getNumDataObjects> (index, (int) type);
}

bool DynamicLibraryHostFactory::isThirdPartyNode (int index) const
{
    // The range is checked on this side first, so the library is not asked about an index it
    // doesn't have. Without a library the count is 0 and every index fails.
    return juce::isPositiveAndBelow (index, getNumNodes()) && forward<&Exports::isThirdPartyNode> (index);
}

bool DynamicLibraryHostFactory::initOpaqueNode (OpaqueNode& node, int index, bool polyphonicIfPossible)
{
    // A refusal returns before the host touches the slots or the registry.
    if (! forward<&Exports::initOpaqueNode> (&node, index, polyphonicIfPossible))
        return false;

    // The slots are the ones that the library reports for the index.
    using Type = plyx::ExternalData::DataType;
    node.setNumDataObjects ({ .tables = getNumDataObjects (index, Type::Table),
                              .sliderPacks = getNumDataObjects (index, Type::SliderPack),
                              .audioFiles = getNumDataObjects (index, Type::AudioFile),
                              .filters = getNumDataObjects (index, Type::Filter),
                              .displayBuffers = getNumDataObjects (index, Type::DisplayBuffer) });

    // The library has a registry of its own, which the host can't see.
    if (const auto id = getNodeId (index); node.canBePolyphonic && id.isNotEmpty())
        NodePropertyRegistry::Handle()->addNodeId (id, PropertyIds::IsPolyphonic);

    return true;
}
} // namespace nodalis::dll
