#include "base/files/ValueTreeReader.h"

namespace vexa
{
juce::ValueTree ValueTreeReader::Cursor::readTree (ValueTreeReader& reader, int depth)
{
    const auto type = depth <= maxNestingDepth ? readName() : std::nullopt;
    auto numProperties = type ? readCount() : std::nullopt;

    if (! numProperties)
        return {};

    // Built apart and then added, as JUCE's reader does, so that no property set here is told to the parents.
    juce::ValueTree tree (reader.getIdentifier (*type));

    for (; *numProperties > 0; --*numProperties)
    {
        const auto name = readName();
        juce::var value;

        if (! name || ! readValue (depth, value))
            return {};

        // A name given twice keeps its first place and takes the later value, as the tree's own set does.
        tree.setProperty (reader.getIdentifier (*name), value, nullptr);
    }

    auto numChildren = readCount();

    if (! numChildren)
        return {};

    for (; *numChildren > 0; --*numChildren)
    {
        auto child = readTree (reader, depth + 1);

        if (! child.isValid())
            return {};

        tree.appendChild (child, nullptr);
    }

    return tree;
}

juce::ValueTree ValueTreeReader::read (const void* data, size_t size)
{
    if (data == nullptr || size > maxDecodedSize)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    return Cursor (bytes, bytes + size).readTree (*this, 0);
}

juce::ValueTree ValueTreeReader::read (const juce::MemoryBlock& block) { return read (block.getData(), block.getSize()); }

juce::Identifier ValueTreeReader::getIdentifier (std::string_view name)
{
    if (const auto known = knownNames.find (name); known != knownNames.end())
        return known->second;

    const juce::Identifier identifier (juce::String::CharPointerType (name.data()),
                                       juce::String::CharPointerType (name.data() + name.size()));

    if (knownNames.size() < maxKnownNames && name.size() <= maxKnownNameBytes)
        knownNames.emplace (name, identifier);

    return identifier;
}
} // namespace vexa
