// Any bytes may arrive as a saved state or a preset. Whatever is accepted must also survive being converted and saved again.
// The tree reader must accept exactly what JUCE's reader can read safely, and build from it exactly what that builds; its
// scan, exactly what it reads.

#include "StreamChecker.h"
#include "base/files/Decoding.h"
#include "base/files/ValueTreeReader.h"
#include "base/valuetree/Conversions.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace vexa;

    // Kept from input to input, so that names it has met, and a full table, are read as well.
    static ValueTreeReader reader;

    const auto read = readValueTree (data, size);
    const auto safeForJuce = size <= maxDecodedSize && StreamChecker ({ (const char*) data, size }).skipTree (0);

    if (read.isValid() != safeForJuce || writeValueTree (reader.read (data, size)) != writeValueTree (read))
        std::abort();

    // The scan that builds nothing, with which a host's restore checks its bytes, accepts exactly what the reader reads.
    ValueTreeReader::Visitor ignored;

    if (ValueTreeReader::scan (data, size, ignored) != read.isValid())
        std::abort();

    // The stream form gives each value's kind, its bits and each property's place, so equal bytes are an equal tree, where
    // isEquivalentTo() finds no tree that holds a NaN equal to anything.
    if (safeForJuce && writeValueTree (juce::ValueTree::readFromData (data, size)) != writeValueTree (read))
        std::abort();

    const auto text = decodeUtf8 (data, size).value_or (juce::String());

    for (const auto& tree : { read, inflateValueTree ({ data, size }), ValueTreeConversions::valueTreeFromBase64 (text) })
    {
        if (tree.isValid() && ! readValueTree (writeValueTree (tree)).isValid())
            std::abort();

        ValueTreeConversions::makeObjectVarFromValueTree (tree);
        ValueTreeConversions::valueTreeToJSON (tree);
    }

    return 0;
}
