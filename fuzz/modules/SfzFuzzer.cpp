// Any text may arrive as an instrument file. It either becomes a sample map or fails with a parsing error.

#include "base/files/Decoding.h"
#include "modules/sampler/sfz/SfzImporter.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace vexa;

    const auto text = decodeUtf8 (data, size).value_or (juce::String());
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fuzz/instrument.sfz");

    try
    {
        const auto map = SfzImporter (file).importSfzText (text);

        if (! map.hasType ("samplemap") || (int) map["RRGroupAmount"] < 1)
            std::abort();
    }
    catch (const SfzImporter::SfzParsingError&)
    {
    }

    return 0;
}
