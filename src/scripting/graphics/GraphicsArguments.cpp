/*
 * Implements the tolerant reading of script values and the mapping of one rectangle onto another.
 */
#include "scripting/graphics/GraphicsArguments.h"

#include "base/values/FloatSanitizers.h"

namespace vexa::GraphicsArguments
{
float sanitised (float value) { return FloatSanitizers::sanitizeFloatNumber (value); }

juce::var element (const juce::var& array, int index)
{
    const auto* elements = array.getArray();
    return elements != nullptr && juce::isPositiveAndBelow (index, elements->size()) ? elements->getReference (index) : juce::var();
}

juce::AffineTransform fitInto (juce::Rectangle<float> bounds, juce::Rectangle<float> area)
{
    const auto sx = area.getWidth() / bounds.getWidth(), sy = area.getHeight() / bounds.getHeight();
    // The shift makes up for scaled bounds that don't start at 0. Bounds x 2, width 4 onto area x
    // 10, width 8: the scale is 2, the shift 10 - 4 = 6, and x 2 lands on 10.
    return juce::AffineTransform::scale (sx, sy).translated (area.getX() - bounds.getX() * sx, area.getY() - bounds.getY() * sy);
}
} // namespace vexa::GraphicsArguments
