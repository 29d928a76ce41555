/*
 * Scales the mask path from the component's units to those of the layer before the renderer
 * applies it.
 */
#include "scripting/graphics/ScriptedPostDrawActions.h"

namespace vexa::ScriptedPostDrawActions
{
void applyMask::apply (PostActionRenderer& renderer, float scaleFactor)
{
    if (scaleFactor == 1.0f)
        return renderer.applyMask (path, invert);

    // The member stays unscaled, so each call starts from component units: at a factor of 2, the
    // point (10, 5) becomes (20, 10).
    auto scaled = path;
    scaled.applyTransform (juce::AffineTransform::scale (scaleFactor));
    renderer.applyMask (scaled, invert);
}
} // namespace vexa::ScriptedPostDrawActions
