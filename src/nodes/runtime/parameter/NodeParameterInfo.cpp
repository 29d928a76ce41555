/*
 * Converts a parameter's description between three forms: the struct with its float fields, a
 * "Parameter" tree, and binary records. Both constructors go through setName() and setRange(), so
 * the name limit holds there too, and an empty name marks a parameter as unusable. Floats are
 * widened on the way out, so that trees and ranges get short decimals.
 */
#include "nodes/runtime/parameter/NodeParameterInfo.h"

#include "nodes/runtime/properties/PropertyIds.h"

#include <charconv>

namespace nodalis
{
namespace
{
/** The double written as the shortest decimal that reads back as this float: 0.1f gives 0.1, not 0.10000000149. */
double widen (float number) noexcept
{
    char text[32];
    const auto written = std::to_chars (std::begin (text), std::end (text), number);
    auto widened = (double) number;

    // If the text could not be written, the plain cast above stands.
    if (written.ec == std::errc())
        std::from_chars (std::begin (text), written.ptr, widened);

    return widened;
}
} // namespace

NodeParameterInfo::NodeParameterInfo (const juce::String& parameterName, const ParameterRange& range)
{
    setName (parameterName);
    setRange (range);
}

NodeParameterInfo::NodeParameterInfo (const juce::ValueTree& tree)
    : NodeParameterInfo (tree[PropertyIds::ID].toString(), ParameterRange::fromValueTree (tree))
{
    // A tree without a parent gives -1.
    index = tree.getParent().indexOf (tree);
    defaultValue = tree[PropertyIds::Value];
}

juce::ValueTree NodeParameterInfo::toValueTree() const
{
    juce::ValueTree tree (PropertyIds::Parameter);
    getRange().storeToValueTree (tree, nullptr);
    tree.setProperty (PropertyIds::ID, name, nullptr);
    tree.setProperty (PropertyIds::Value, widen (defaultValue), nullptr);
    return tree;
}

std::vector<NodeParameterInfo> NodeParameterInfo::readList (const juce::MemoryBlock& block)
{
    std::vector<NodeParameterInfo> list;

    for (juce::MemoryInputStream input (block, false); ! input.isExhausted();)
    {
        // Skips one byte at a time until a record starts, which is how padding is passed over.
        if (input.readByte() != '[')
            continue;

        NodeParameterInfo info;
        info.index = input.readInt();
        info.setName (input.readString());

        const std::array numbers { &info.min, &info.max, &info.defaultValue, &info.skew, &info.interval };
        // Measured before the reads, since a stream that has run out yields zeros that would pass
        // for real values. The five floats need 20 bytes.
        const auto isComplete = input.getNumBytesRemaining() >= (juce::int64) (numbers.size() * sizeof (float));

        // Read even when the name was refused, so that a "[" byte inside these numbers is not
        // taken for the next record.
        for (auto* number : numbers)
            *number = input.readFloat();

        if (info.isOk() && isComplete)
            list.push_back (info);
    }

    return list;
}

bool NodeParameterInfo::setName (const juce::String& newName)
{
    // The limit counts UTF-8 bytes, not characters: 16 two-byte letters make 32 and are refused.
    name = newName.getNumBytesAsUTF8() <= maxNameBytes ? newName : juce::String();
    return isOk();
}

ParameterRange NodeParameterInfo::getRange() const noexcept
{
    return { .start = widen (min), .end = widen (max), .interval = widen (interval), .skew = widen (skew), .inverted = inverted };
}

void NodeParameterInfo::setRange (const ParameterRange& range) noexcept
{
    min = (float) range.start;
    max = (float) range.end;
    interval = (float) range.interval;
    skew = (float) range.skew;
    inverted = range.inverted;
}
} // namespace nodalis
