/*
 * Lets a script set the text, style, bounds and images of a markdown renderer that lives inside a
 * draw action. A Graphics object records that same action, so the methods here take the action's
 * lock whenever they touch the renderer. The image provider turns the script's array into entries
 * once, then answers each link with a filled path or a loaded image at the wanted width.
 */
#include "scripting/graphics/MarkdownObject.h"

#include "base/values/ScriptColour.h"
#include "core/controller/FontRegistry.h"
#include "core/controller/MainController.h"
#include "scripting/content/ComponentImage.h"
#include "scripting/graphics/PathObject.h"
#include "scripting/language/objects/ApiHelpers.h"

namespace vexa::ScriptingObjects
{
namespace
{
// Passed along with each font name that the style data asks for.
constexpr float defaultFontSize = 14.0f;
constexpr int largestImageWidth = 8192; // a script's width must not ask for an image of gigabytes
} // namespace

MarkdownObject::ScriptedImageProvider::ScriptedImageProvider (MainController& mainController, MarkdownParser* parserToUse,
                                                              const juce::var& entryData)
    : ImageProvider (parserToUse), controller (mainController), data (entryData)
{
    // Anything but an array leaves the provider without entries, so it answers every link with an
    // invalid image.
    const auto* elements = data.getArray();

    if (elements == nullptr)
        return;

    for (const auto& element : *elements)
    {
        Entry entry;

        if (const auto url = element.getProperty ("URL", "").toString(); url.isNotEmpty())
            entry.link = DocLink::createWithoutRoot (url);

        // The comparison is case-sensitive: "path" is handled as an image reference.
        entry.isPath = element.getProperty ("Type", "").toString() == "Path";

        if (entry.isPath)
        {
            ApiHelpers::pathFromScriptValue (entry.path, element.getProperty ("Data", {}));
            // An opaque mid-grey stands in when the entry names no colour.
            entry.colour = element.hasProperty ("Colour") ? colourFromVar (element["Colour"]) : juce::Colour (0xff888888);
        }
        else if (const auto reference = element.getProperty ("Reference", "").toString(); reference.isNotEmpty())
        {
            ComponentImage pooled;

            if (pooled.load (controller, reference))
                entry.image = pooled.getImage();
        }

        // The entry is added even if its image did not load, and so still claims its link.
        entries.push_back (std::move (entry));
    }
}

juce::Image MarkdownObject::ScriptedImageProvider::createImageFor (const DocLink& link, float width)
{
    // The link may change the width, so this comes before the size checks in createImage().
    width = applyLinkSize (link, width);

    // The first entry of a link answers for it, also when it has no picture (a reference that did not load).
    for (auto& entry : entries)
        if (entry.link.toString (DocLink::Format::Full) == link.toString (DocLink::Format::Full))
            return createImage (entry, width);

    return {};
}

// The entry is not const because its path is fitted in place, starting from the size of the
// previous call. Proportions are kept: a path of 10 x 20 at width 100 is scaled by 5 to 50 x 100
// and centred, from x = 25.
juce::Image MarkdownObject::ScriptedImageProvider::createImage (Entry& entry, float width) const
{
    if (width < 1.0f)
        return {};

    if (! entry.isPath)
        return scaleImageToWidth (entry.image, width);

    // A width of 20000 would need 1.6 GB at four bytes a pixel; at 8192 the square takes about 268
    // MB.
    const auto size = std::min (ApiHelpers::toSafeInt ((double) width), largestImageWidth);
    // Cleared to transparent, so that only the path covers what lies behind the image.
    juce::Image image (juce::Image::ARGB, size, size, true);
    const auto square = juce::Rectangle<float> ((float) size, (float) size);

    // A path without extent would be scaled by a division by nought.
    if (entry.path.getBounds() != square && ! entry.path.getBounds().isEmpty())
        entry.path.applyTransform (
            juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (entry.path.getBounds(), square));

    juce::Graphics g (image);
    g.setColour (entry.colour);
    g.fillPath (entry.path);
    return scaleImageToWidth (image, width);
}

// The copy is built again from the script data, so its paths start out unfitted and it shares no
// entries with this provider.
std::unique_ptr<MarkdownParser::ImageProvider> MarkdownObject::ScriptedImageProvider::createCopyFor (MarkdownParser& newParser) const
{
    return std::make_unique<ScriptedImageProvider> (controller, &newParser, data);
}

//==============================================================================
MarkdownObject::MarkdownObject (ScriptHost* owner, MainController* mainController)
    : ConstScriptingObject (owner),
      controller (mainController),
      action (new DrawActions::MarkdownAction ([mainController] (const juce::Font& font, const juce::String& text)
                                               { return mainController->getFonts().getStringWidth (font, text); }))
{
    using M = MarkdownObject;

    addMethod<&M::setText> ("setText");
    addMethod<&M::setStyleData> ("setStyleData");
    addMethod<&M::setTextBounds> ("setTextBounds");
    addMethod<&M::getStyleData> ("getStyleData");
    addMethod<&M::setImageProvider> ("setImageProvider");
}

void MarkdownObject::setText (const juce::String& markdown)
{
    const std::scoped_lock guard (action->lock);
    // "a\r\nb" becomes "a\nb"; a lone "\r" stays.
    action->renderer.setNewText (markdown.replace ("\r\n", "\n"));
}

void MarkdownObject::setStyleData (const juce::var& style)
{
    // The fonts are looked up before the lock is taken, which keeps it to the handover of the
    // finished style.
    MarkdownStyleData data;
    data.fromDynamicObject (style,
                            [this] (const juce::String& name) { return controller->getFonts().getFontFromString (name, defaultFontSize); });

    const std::scoped_lock guard (action->lock);
    action->renderer.setStyleData (data);
}

juce::var MarkdownObject::getStyleData() const
{
    const std::scoped_lock guard (action->lock);
    return action->renderer.getStyleData().toDynamicObject();
}

// Returns the height that the text needs at the width of the area, which a script can use to size
// its panel. The height of the area has no part in that result.
float MarkdownObject::setTextBounds (const juce::var& area)
{
    const auto bounds = ApiHelpers::getRectangleFromVar (area);
    action->setArea (bounds);

    const std::scoped_lock guard (action->lock);
    return action->renderer.getHeightForWidth (bounds.getWidth());
}

void MarkdownObject::setImageProvider (const juce::var& entries)
{
    // Built before locking, because loading the images can take time and a paint would have to
    // wait for it.
    auto provider = std::make_unique<ScriptedImageProvider> (*controller, &action->renderer, entries);

    const std::scoped_lock guard (action->lock);
    // Clearing and setting share one lock, so no other holder of it finds the renderer between two
    // providers.
    action->renderer.clearResolvers();
    action->renderer.setImageProvider (std::move (provider));
}
} // namespace vexa::ScriptingObjects
