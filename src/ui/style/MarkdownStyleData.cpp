/*
 * Supplies the light style and converts a style to and from a dynamic object. Both directions walk
 * the same colour table, so a colour is written and read under one key. Headline size factors and
 * margins are not part of the stored form.
 */
#include "ui/style/MarkdownStyleData.h"

#include "ui/style/Fonts.h"

namespace vexa
{
namespace
{
// Pairs each stored key with the member it fills. A changed key makes fromDynamicObject() pass
// over colours saved under the old one.
constexpr std::pair<const char*, juce::Colour MarkdownStyleData::*> storedColours[] = {
    { "bgColour", &MarkdownStyleData::bgColour },
    { "codeBgColour", &MarkdownStyleData::codeBgColour },
    { "linkBgColour", &MarkdownStyleData::linkBgColour },
    { "textColour", &MarkdownStyleData::textColour },
    { "codeColour", &MarkdownStyleData::codeColour },
    { "linkColour", &MarkdownStyleData::linkColour },
    { "tableHeaderBgColour", &MarkdownStyleData::tableHeaderBgColour },
    { "tableLineColour", &MarkdownStyleData::tableLineColour },
    { "tableBgColour", &MarkdownStyleData::tableBgColour },
    { "headlineColour", &MarkdownStyleData::headlineColour }
};
} // namespace

MarkdownStyleData MarkdownStyleData::makeLightStyle()
{
    MarkdownStyleData style;
    style.textColour = style.codeColour = juce::Colour (0xff333333);
    style.headlineColour = juce::Colour (0xff444444);
    style.bgColour = juce::Colour (0xffeeeeee);
    style.linkColour = juce::Colour (0xff000044);
    return style;
}

juce::Font MarkdownStyleData::getBoldFont() const { return useSpecialBoldFont ? boldFont : makeBoldFont (getFont()); }

juce::var MarkdownStyleData::toDynamicObject() const
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("Font", font.getTypefaceName());
    object->setProperty ("BoldFont", boldFont.getTypefaceName());
    object->setProperty ("FontSize", fontSize);

    // ARGB values with a high alpha exceed a signed 32-bit integer, hence the 64-bit one:
    // 0xff333333 is stored as 4281545523.
    for (const auto& [key, colour] : storedColours)
        object->setProperty (key, (juce::int64) (this->*colour).getARGB());

    object->setProperty ("UseSpecialBoldFont", useSpecialBoldFont);
    return object;
}

bool MarkdownStyleData::fromDynamicObject (const juce::var& object, const std::function<juce::Font (const juce::String&)>& loadFont)
{
    // Both names are read before any member changes, because the fallback for the bold name comes
    // from getBoldFont(), which depends on the current font, size and flag.
    const auto fontName = object.getProperty ("Font", font.getTypefaceName()).toString();
    const auto boldFontName = object.getProperty ("BoldFont", getBoldFont().getTypefaceName()).toString();

    useSpecialBoldFont = object.getProperty ("UseSpecialBoldFont", useSpecialBoldFont);
    fontSize = object.getProperty ("FontSize", fontSize);
    font = loadFont (fontName);
    boldFont = loadFont (boldFontName);

    // Narrowing to 32 bits also accepts a colour stored as a negative integer: -1 becomes
    // 0xffffffff.
    for (const auto& [key, colour] : storedColours)
        if (object.hasProperty (key))
            this->*colour = juce::Colour ((juce::uint32) (juce::int64) object[key]);

    return true;
}
} // namespace vexa
