/*
 * Keeps the registered typefaces with their names and character widths, and answers requests for
 * fonts and text widths from them. Names are looked up through find(), and a font request that
 * finds no exact entry is split into family and style. Widths come from tables, so measuring a
 * text needs no call into the typeface. One lock guards the entries, the global font and the
 * cached default widths; since public functions call each other while they hold it, it has to be
 * recursive.
 */
#include "core/controller/FontRegistry.h"

namespace vexa
{
namespace
{
constexpr float defaultFontHeight = 13.0f, namedFontHeight = 14.0f;

int getStyleFlags (const juce::String& style)
{
    // Whole words count: "Bold Italic" sets both flags, while "SemiBold" isn't taken for bold.
    const auto isItalic = style.containsWholeWord ("Italic") || style.containsWholeWord ("Oblique");
    return (style.containsWholeWord ("Bold") ? juce::Font::bold : 0) | (isItalic ? juce::Font::italic : 0);
}
} // namespace

FontRegistry::WidthTable FontRegistry::measure (juce::Typeface* typeface)
{
    WidthTable widths {};

    // JUCE gives these widths for a font height of 1, so one table serves all heights. Control
    // characters keep the width 0.
    if (typeface != nullptr)
        for (size_t c = ' '; c < widths.size(); ++c)
            widths[c] = typeface->getStringWidth (juce::String::charToString ((juce::juce_wchar) c));

    return widths;
}

void FontRegistry::addTypeface (juce::Typeface::Ptr typeface, const juce::String& id)
{
    if (typeface == nullptr)
        return;

    const std::scoped_lock guard (lock);
    entries.push_back ({ typeface, id.isNotEmpty() ? id : typeface->getName(), measure (typeface.get()) });
}

const FontRegistry::Entry* FontRegistry::find (const juce::String& name) const
{
    // A registered name wins over a typeface's own name, and among duplicates the earliest entry
    // wins. The pointer is valid while the caller holds the lock, since adding an entry can move
    // the others.
    for (const auto& entry : entries)
        if (entry.name == name)
            return &entry;

    for (const auto& entry : entries)
        if (entry.typeface->getName() == name)
            return &entry;

    return nullptr;
}

juce::Typeface::Ptr FontRegistry::getTypefaceByName (const juce::String& name) const
{
    const std::scoped_lock guard (lock);
    const auto* entry = find (name);
    return entry != nullptr ? entry->typeface : nullptr;
}

void FontRegistry::getAllFontNames (juce::StringArray& names) const
{
    const std::scoped_lock guard (lock);

    for (const auto& entry : entries)
        names.addIfNotAlreadyThere (entry.name);
}

juce::Font FontRegistry::getFontFromString (const juce::String& name, float height) const
{
    const std::scoped_lock guard (lock);

    if (name == "Default")
        return getGlobalFont();

    if (const auto* exact = find (name))
        return juce::Font (exact->typeface).withHeight (height);

    // "Sans Bold" becomes the family "Sans" with the bold flag.
    const auto family = name.replace (" Bold", "").replace (" Italic", "");
    const auto wanted = (name.contains (" Bold") ? juce::Font::bold : 0) | (name.contains (" Italic") ? juce::Font::italic : 0);
    const auto* regular = find (family);

    // A family that isn't registered is left to the system's fonts, and a name without a family
    // gets the default sans serif.
    if (regular == nullptr)
        return { family.isNotEmpty() ? family : juce::Font::getDefaultSansSerifFontName(), height, wanted };

    // Restyling makes JUCE look the family up among the system's fonts, so one of ours in that style is the better answer.
    const auto flags = wanted | getStyleFlags (regular->typeface->getStyle());

    for (const auto& entry : entries)
        if (entry.typeface->getName() == regular->typeface->getName() && getStyleFlags (entry.typeface->getStyle()) == flags)
            return juce::Font (entry.typeface).withHeight (height);

    return juce::Font (regular->typeface).withHeight (height).withStyle (flags);
}

void FontRegistry::setGlobalFont (const juce::String& name)
{
    {
        const std::scoped_lock guard (lock);
        // An empty name removes the global font, and getGlobalFont() falls back to JUCE's default.
        globalFont = name.isNotEmpty() ? std::optional (getFontFromString (name, namedFontHeight)) : std::nullopt;
    }

    globalFontBroadcaster.sendMessage (juce::sendNotificationAsync);
}

juce::Font FontRegistry::getGlobalFont() const
{
    const std::scoped_lock guard (lock);
    return globalFont ? *globalFont : juce::Font (defaultFontHeight);
}

float FontRegistry::getStringWidth (const juce::Font& font, const juce::String& text) const
{
    return getStringWidth (text, font.getTypefaceName(), font.getHeight(), font.getExtraKerningFactor());
}

float FontRegistry::getStringWidth (const juce::String& text, const juce::String& fontName, float height, float extraKerning) const
{
    const std::scoped_lock guard (lock);
    const auto* entry = find (fontName);

    // Measured on the first request for an unknown font, and then kept.
    if (entry == nullptr && ! defaultWidths)
        defaultWidths = measure (juce::Font (defaultFontHeight).getTypefacePtr().get());

    const auto& widths = entry != nullptr ? entry->widths : *defaultWidths;
    auto sum = 0.0f;

    // A character beyond the table adds just its kerning. Widths of 0.5 and 0.6 with a kerning of
    // 0.1 add up to 1.3, which is 13 at height 10.
    for (const auto c : text)
        sum += extraKerning + ((size_t) c < widths.size() ? widths[(size_t) c] : 0.0f);

    return sum * height;
}
} // namespace vexa
