// Pages, help texts and scripts hand the parser any text. It must end, and either succeed or say what is wrong; whatever
// it builds must lay out and export.

#include "base/files/Decoding.h"
#include "ui/markdown/MarkdownElement.h"

#include <cstdlib>

namespace
{
void parseAndUse (const juce::String& text)
{
    using namespace vexa;

    MarkdownParser parser (text);
    parser.parse();

    if (const auto result = parser.getParseResult(); result.failed() && result.getErrorMessage().isEmpty())
        std::abort();

    for (int i = 0; i < parser.getNumElements(); ++i)
    {
        auto& element = *parser.getElement (i);

        // No message thread here, so no element makes a component.
        element.getHeightForWidthCached (120.0f);
        element.searchInContent ("ab");

        element.getTextToCopy();
        element.resolveLinksForExport();
        element.getHtmlWithResolvedLinks();
    }

    parser.getImageLinks();
}

/** Set by libFuzzer, which never calls the end of the library anyway. */
bool isFuzzing = false;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    isFuzzing = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (const auto text = vexa::decodeUtf8 (data, size))
        parseAndUse (*text);

    // When inputs are replayed, nothing shuts the library down, so the fonts and their caches must not outlive one.
    if (! isFuzzing)
        juce::DeletedAtShutdown::deleteAll();
    return 0;
}
