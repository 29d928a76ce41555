/*
 * Looks up colours from the most specific source to the most general. findInherited() searches the
 * component and its parents, then leaves the look-and-feel and the default to find().
 */
#include "ui/style/Palette.h"

namespace vexa::palette
{
juce::Colour getDefault (VexaColourId id) noexcept
{
    switch (id)
    {
        case boxTopColourId: return juce::Colour (0x66333333);
        case boxBottomColourId: return juce::Colour (0xfb111111);
        case boxOutlineColourId: return white (0x4c);
        case boxTextColourId: return white (0xff);
        case areaFillColourId: break;
    }

    return {};
}

juce::Colour findInherited (const juce::Component& component, VexaColourId id)
{
    for (const auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (c->isColourSpecified (id))
            return c->findColour (id);

    return find (component, id, getDefault (id));
}

juce::Colour find (const juce::Component& component, int colourId, juce::Colour fallback)
{
    // Asking first matters, because findColour() asserts in the look-and-feel for an id that
    // nobody has set.
    const auto isKnown = component.isColourSpecified (colourId) || component.getLookAndFeel().isColourSpecified (colourId);
    return isKnown ? component.findColour (colourId) : fallback;
}
} // namespace vexa::palette
