#include "ui/style/Fonts.h"

#include <VexaFonts.h>

namespace vexa
{
namespace
{
struct Typefaces final : juce::DeletedAtShutdown
{
    ~Typefaces() override { clearSingletonInstance(); }

    static juce::Typeface::Ptr load (const char* data, int size) { return juce::Typeface::createSystemTypefaceFor (data, (size_t) size); }

    const juce::Typeface::Ptr latoRegular = load (vexa_fonts::LatoRegular_ttf, vexa_fonts::LatoRegular_ttfSize);
    const juce::Typeface::Ptr latoBold = load (vexa_fonts::LatoBold_ttf, vexa_fonts::LatoBold_ttfSize);
    const juce::Typeface::Ptr oxygenRegular = load (vexa_fonts::OxygenRegular_ttf, vexa_fonts::OxygenRegular_ttfSize);
    const juce::Typeface::Ptr oxygenBold = load (vexa_fonts::OxygenBold_ttf, vexa_fonts::OxygenBold_ttfSize);
    const juce::Typeface::Ptr monospaceRegular = load (vexa_fonts::MonospaceRegular_ttf, vexa_fonts::MonospaceRegular_ttfSize);
    const juce::Typeface::Ptr monospaceBold = load (vexa_fonts::MonospaceBold_ttf, vexa_fonts::MonospaceBold_ttfSize);

    JUCE_DECLARE_SINGLETON (Typefaces, false)
};

JUCE_IMPLEMENT_SINGLETON (Typefaces)

using Face = const juce::Typeface::Ptr Typefaces::*;

juce::Font makeFont (Face face, float height) { return juce::Font (Typefaces::getInstance()->*face).withHeight (height); }

bool isOfFamily (const juce::Font& font, juce::StringRef family) { return font.getTypefaceName().startsWith (family); }
bool isCodeFont (const juce::Font& font) { return isOfFamily (font, "Source") || fonts::isMonospace (font); }
} // namespace

juce::Font fonts::regular (float height) { return makeFont (&Typefaces::latoRegular, height); }
juce::Font fonts::bold (float height) { return makeFont (&Typefaces::latoBold, height); }
juce::Font fonts::monospace (float height) { return makeFont (&Typefaces::monospaceRegular, height); }
juce::Font fonts::monospaceBold (float height) { return makeFont (&Typefaces::monospaceBold, height); }

bool fonts::isMonospace (const juce::Font& font) { return font.getTypefaceName() == Typefaces::getInstance()->monospaceRegular->getName(); }

juce::Font fonts::boldFace (const juce::Font& font)
{
    // A style flag would send JUCE to the installed fonts, and makeBoldFont keeps the code font plain.
    return isMonospace (font) ? monospaceBold (font.getHeight()) : makeBoldFont (font);
}

juce::Font fonts::fromName (const juce::String& name, float height)
{
    static constexpr std::pair<const char*, Face> faces[] = { { "Lato", &Typefaces::latoRegular },
                                                              { "Lato Bold", &Typefaces::latoBold },
                                                              { "Oxygen", &Typefaces::oxygenRegular },
                                                              { "Oxygen Bold", &Typefaces::oxygenBold },
                                                              { "Source Code Pro", &Typefaces::monospaceRegular },
                                                              { "Source Code Pro Bold", &Typefaces::monospaceBold },
                                                              { "Consolas", &Typefaces::monospaceRegular },
                                                              { "Menlo", &Typefaces::monospaceRegular },
                                                              { "Courier New", &Typefaces::monospaceRegular } };

    for (const auto& [faceName, face] : faces)
        if (name == faceName)
            return makeFont (face, height);

    return { name, height, juce::Font::plain };
}

juce::Font makeBoldFont (const juce::Font& font)
{
    if (font.isBold())
        return font;

    if (isOfFamily (font, "Oxygen"))
        return makeFont (&Typefaces::oxygenBold, font.getHeight());

    if (isCodeFont (font))
        return fonts::monospace (font.getHeight());

    return font.getTypefaceName() == "Lato" && ! font.isItalic() ? fonts::bold (font.getHeight()) : font.boldened();
}

juce::Font makePlainFont (const juce::Font& font)
{
    if (isOfFamily (font, "Oxygen"))
        return makeFont (&Typefaces::oxygenRegular, font.getHeight());

    if (isCodeFont (font))
        return fonts::monospace (font.getHeight());

    if (font.getTypefaceName() == "Lato")
        return fonts::regular (font.getHeight());

    return font.withStyle (font.getStyleFlags() & ~(juce::Font::bold | juce::Font::italic));
}

juce::Font makeItalicFont (const juce::Font& font)
{
    if (font.isItalic())
        return font;

    // The family has no italic face.
    if (isOfFamily (font, "Oxygen"))
        return makeFont (&Typefaces::oxygenBold, font.getHeight());

    return isCodeFont (font) ? fonts::monospace (font.getHeight()) : font.italicised();
}
} // namespace vexa
