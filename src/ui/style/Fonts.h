#pragma once

#include <juce_graphics/juce_graphics.h>

/** The embedded typefaces. Any thread but the audio thread. */
namespace vexa::fonts
{
/** Lato, the interface's face. The names "Oxygen" and "Oxygen Bold" give the embedded Oxygen faces (see fromName). */
juce::Font regular (float height = 13.0f);
juce::Font bold (float height = 14.0f);

juce::Font monospace (float height = 14.0f);
juce::Font monospaceBold (float height = 14.0f);

bool isMonospace (const juce::Font&);

/** The bold face of a font at its height: the embedded bold code face for the embedded code font, and otherwise
    what makeBoldFont gives. */
juce::Font boldFace (const juce::Font&);

/** An embedded face if the name is that of one or of a common fixed-pitch font, and otherwise the system's font of that name. */
juce::Font fromName (const juce::String& name, float height);
} // namespace vexa::fonts

// Changing a style flag makes JUCE look for the family among the installed fonts. These stay with the embedded ones.
namespace vexa
{
juce::Font makeBoldFont (const juce::Font&);
juce::Font makePlainFont (const juce::Font&);
juce::Font makeItalicFont (const juce::Font&);
} // namespace vexa
