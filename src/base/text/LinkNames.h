#pragma once

#include <juce_core/juce_core.h>

// Between titles and the path ids that documentation links and icons go by.
namespace vexa
{
/** Turns backslashes round, and drops brackets and any leading digits and blanks. */
juce::String sanitizeLinkName (const juce::String&);

/** "Getting Started (Intro).md" becomes "getting-started-intro". */
juce::String sanitizeMarkdownLinkPath (const juce::String&);

/** Both of the above. A text that starts with "http" stays as it is. */
juce::String normaliseLinkPath (const juce::String&);

/** "getting-started" becomes "Getting Started". */
juce::String prettifyLinkName (const juce::String&);
} // namespace vexa
