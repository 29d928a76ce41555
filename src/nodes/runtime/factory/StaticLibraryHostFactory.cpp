#include "nodes/runtime/factory/StaticLibraryHostFactory.h"

namespace nodalis::dll
{
bool StaticLibraryHostFactory::initOpaqueNode (OpaqueNode& node, int index, bool polyphonicIfPossible)
{
    const auto entry = getEntry (index);
    const auto creator = polyphonicIfPossible && entry.polyCreator != nullptr ? entry.polyCreator : entry.monoCreator;

    if (creator == nullptr)
        return false;

    creator (node);
    node.canBePolyphonic = entry.polyCreator != nullptr;
    return true;
}

StaticLibraryHostFactory::Entry StaticLibraryHostFactory::getEntry (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, entries.size()) ? entries[(size_t) index] : Entry {};
}
} // namespace nodalis::dll
