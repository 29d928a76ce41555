#pragma once

#include "scripting/language/objects/ScriptingObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa::ScriptingObjects
{
/** A vector drawing made from SVG text, for drawSVG(). It is parsed on the message thread, and drawn from the first
    repaint after that; text that is no SVG draws nothing.
*/
class SVGObject final : public ConstScriptingObject
{
public:
    /** The data is Base64 of the zstd-compressed text. */
    SVGObject (ScriptHost*, const juce::String& compressedBase64);

    juce::Identifier getObjectName() const override { return "SVG"; }

    /** Fits the drawing into the area, keeping its proportions, when the area differs from the last. Message thread. */
    void draw (juce::Graphics&, juce::Rectangle<float> area, float opacity);

    /** Whether the text has been parsed into a drawing. Message thread. */
    bool hasDrawing() const;

private:
    /** What the posted parse and the replays share, on the message thread alone. */
    struct Drawing
    {
        std::unique_ptr<juce::Drawable> drawable;
        juce::Rectangle<float> lastBounds;
    };

    const std::shared_ptr<Drawing> drawing = std::make_shared<Drawing>();
};
} // namespace vexa::ScriptingObjects
