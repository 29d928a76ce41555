/*
 * Shows an icon beside a message and sizes itself to fit both. The constructor has the renderer
 * lay the text out once, and painting draws that stored layout to the right of the icon. Fonts,
 * colour and icon come from the look-and-feel where it implements LookAndFeelMethods, and from the
 * defaults here where it does not.
 */
#include "ui/widgets/dialogs/MessageWithIcon.h"

#include "ui/style/Icons.h"
#include "ui/style/Palette.h"
#include "ui/style/PathFactory.h"
#include "ui/widgets/ComponentTree.h"

namespace vexa
{
namespace
{
// Keeps the layout between the two calls, so layOut() must come before draw().
struct PlainTextRenderer final : MessageWithIcon::TextRenderer
{
    float layOut (const juce::String& text, const MarkdownStyleData& style, float width) override
    {
        juce::AttributedString styled;
        styled.append (text, style.getFont(), style.textColour);
        styled.setJustification (juce::Justification::centredLeft);
        layout.createLayout (styled, width);
        return layout.getHeight();
    }

    void draw (juce::Graphics& g, juce::Rectangle<float> area) override { layout.draw (g, area); }

    juce::TextLayout layout;
};
} // namespace

MessageWithIcon::MessageWithIcon (Kind iconKind, juce::LookAndFeel& laf, const juce::String& message,
                                  std::unique_ptr<TextRenderer> textRenderer)
    : kind (iconKind), renderer (textRenderer != nullptr ? std::move (textRenderer) : std::make_unique<PlainTextRenderer>())
{
    LookAndFeelMethods defaults;
    auto* custom = dynamic_cast<LookAndFeelMethods*> (&laf);
    auto& methods = custom != nullptr ? *custom : defaults;
    auto style = methods.getMessageStyleData();

    // An ordinary look-and-feel supplies the two fonts; the text colour stays the default one.
    if (custom == nullptr)
    {
        style.font = laf.getAlertWindowFont();
        style.boldFont = laf.getAlertWindowTitleFont();
    }

    const auto icon = methods.createIconImage (kind);
    // A message 200 pixels wide gets 230. One of 900 gets the limit of 600 and wraps.
    const auto textWidth = std::min (600, style.getFont().getStringWidth (message) + 30);
    const auto textHeight = (int) std::ceil (renderer->layOut (message, style, (float) textWidth));

    setSize (icon.getWidth() + textWidth, std::max (icon.getHeight(), textHeight));
}

void MessageWithIcon::paint (juce::Graphics& g)
{
    const auto* window = findParentComponentOfClass<juce::AlertWindow>();

    if (auto* methods = window != nullptr ? findLookAndFeelMethods<LookAndFeelMethods> (*window) : nullptr)
        methods->paintMessage (*this, g);
    else
        LookAndFeelMethods().paintMessage (*this, g);
}

void MessageWithIcon::LookAndFeelMethods::paintMessage (MessageWithIcon& message, juce::Graphics& g)
{
    const auto icon = createIconImage (message.kind);
    auto area = message.getLocalBounds();
    // Must take off the same icon width that the constructor added, or the text no longer fits the
    // area it was laid out for.
    area.removeFromLeft (icon.getWidth());

    g.drawImageAt (icon, 0, 0);
    message.renderer->draw (g, area.toFloat());
}

MarkdownStyleData MessageWithIcon::LookAndFeelMethods::getMessageStyleData()
{
    MarkdownStyleData style;
    style.fontSize = 14.0f;
    style.textColour = palette::white (0xcc);
    return style;
}

juce::Image MessageWithIcon::LookAndFeelMethods::createIconImage (Kind iconKind)
{
    // Indexed by the value of Kind, so the order must follow that enum.
    static constexpr std::pair<const char*, juce::uint32> icons[] = {
        { "info", 0xff88bec5 }, { "warning", 0xffe8c25a }, { "question", 0xffbbbbbb }, { "error", 0xffd9665f }
    };

    // A kind beyond the table gets a null image of size 0, which leaves the whole component to the
    // text.
    if ((size_t) iconKind >= std::size (icons))
        return {};

    // Drawn once and then taken from the image cache, which every dialog and every paint shares.
    const auto& [name, colour] = icons[(size_t) iconKind];
    const auto hash = juce::String ("MessageWithIcon::").hashCode64() + (juce::int64) iconKind;

    if (auto cached = juce::ImageCache::getFromHashCode (hash); cached.isValid())
        return cached;

    juce::Image image (juce::Image::ARGB, 74, 82, true);

    {
        juce::Graphics g (image);
        g.setColour (juce::Colour (colour));
        // The margin of 14 on each side leaves 46 by 54 pixels for the path.
        fillPathWithin (g, createIcon (name), image.getBounds().reduced (14).toFloat());
    }

    juce::ImageCache::addImageToCache (image, hash);
    return image;
}
} // namespace vexa
