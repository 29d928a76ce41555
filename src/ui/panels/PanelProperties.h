#pragma once

#include "ui/tiles/FloatingTileContent.h"

// The walk over the properties that a panel registers after the base's, for panels that keep them as they are.
namespace vexa::PanelProperties
{
/** Takes each of the panel's own properties from the object, or its default. */
inline void read (FloatingTileContent& panel, const juce::var& object)
{
    for (int i = FloatingTileContent::numBaseProperties; i < panel.getNumDefaultableProperties(); ++i)
        panel.getPropertyValue (i) = panel.getPropertyWithDefault (object, i);
}

/** Adds each of the panel's own properties to the object, unless it is at its default. */
inline void write (const FloatingTileContent& panel, const juce::var& object)
{
    auto& editable = const_cast<FloatingTileContent&> (panel);

    for (int i = FloatingTileContent::numBaseProperties; i < panel.getNumDefaultableProperties(); ++i)
        panel.storePropertyInObject (object, i, editable.getPropertyValue (i).getValue(), panel.getDefaultProperty (i));
}
} // namespace vexa::PanelProperties
