/*
 * Unpacks compressed SVG text and keeps one parsed drawing that later repaints reuse. The
 * constructor expands the text and posts the parse as a message, so draw() does nothing until that
 * message has run and found valid XML.
 */
#include "scripting/graphics/SVGObject.h"

#include "compression/zstd/ZCompressor.h"

namespace vexa::ScriptingObjects
{
namespace
{
juce::String expand (const juce::String& compressedBase64)
{
    juce::MemoryOutputStream bytes;

    if (compressedBase64.isEmpty() || ! juce::Base64::convertFromBase64 (bytes, compressedBase64))
        return {};

    juce::String text;

    if (zstd::ZCompressor<>().expandToString (bytes.getMemoryBlock(), text).failed())
        return {};

    return text;
}
} // namespace

SVGObject::SVGObject (ScriptHost* owner, const juce::String& compressedBase64) : ConstScriptingObject (owner)
{
    // The capture expands the text on the calling thread, leaving only the parse to the message.
    // The weak pointer lets the parse be skipped if the object is gone by then.
    juce::MessageManager::callAsync (
        [target = std::weak_ptr (drawing), text = expand (compressedBase64)]
        {
            if (const auto state = target.lock())
                if (const auto xml = juce::parseXML (text))
                    state->drawable = juce::Drawable::createFromSVG (*xml);
        });
}

bool SVGObject::hasDrawing() const { return drawing->drawable != nullptr; }

void SVGObject::draw (juce::Graphics& g, juce::Rectangle<float> area, float opacity)
{
    auto& state = *drawing;

    if (state.drawable == nullptr)
        return;

    if (area != state.lastBounds)
    {
        state.drawable->setTransformToFit (area, juce::RectanglePlacement::centred);
        state.lastBounds = area;
    }

    state.drawable->draw (g, opacity);
}
} // namespace vexa::ScriptingObjects
