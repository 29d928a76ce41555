// Any bytes may arrive as a saved state or a preset. Whatever is accepted must also survive being converted and saved again.

#include "base/files/Decoding.h"
#include "base/valuetree/Conversions.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace vexa;

    const auto text = decodeUtf8 (data, size).value_or (juce::String());

    for (const auto& tree :
         { readValueTree (data, size), inflateValueTree ({ data, size }), ValueTreeConversions::valueTreeFromBase64 (text) })
    {
        if (tree.isValid() && ! readValueTree (writeValueTree (tree)).isValid())
            std::abort();

        ValueTreeConversions::makeObjectVarFromValueTree (tree);
        ValueTreeConversions::valueTreeToJSON (tree);
    }

    return 0;
}
