#include "ui/style/Fonts.h"

#include <VexaFonts.h>

#include <numeric>

namespace vexa
{
namespace
{
/** An embedded face that keeps the parts of a glyph that lie one above the other, as the dot of an "i" or a "j" and
    its stem, at least one clear pixel row apart where it draws them. JUCE draws the faces' outlines unhinted, and in
    some (the bold interface face most of all) the dot lies less than a pixel above the stem at the sizes of an
    interface, so that the "i" becomes a bar. The upper part moves up by what it lacks, which is never two pixels. */
class SeparatedPartsTypeface final : public juce::Typeface
{
public:
    explicit SeparatedPartsTypeface (juce::Typeface::Ptr f) : juce::Typeface (f->getName(), f->getStyle()), face (std::move (f)) {}

    /** A slanted copy of a face, for a family that has no italic: its style names it italic, its advances stay. */
    SeparatedPartsTypeface (juce::Typeface::Ptr f, const juce::String& styleName, float slantToUse)
        : juce::Typeface (f->getName(), styleName), face (std::move (f)), slant (slantToUse)
    {
    }

    float getAscent() const override { return face->getAscent(); }
    float getDescent() const override { return face->getDescent(); }
    float getHeightToPointsFactor() const override { return face->getHeightToPointsFactor(); }
    float getStringWidth (const juce::String& text) override { return face->getStringWidth (text); }
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& offsets) override
    {
        face->getGlyphPositions (text, glyphs, offsets);
    }
    bool getOutlineForGlyph (int glyph, juce::Path& path) override
    {
        if (! face->getOutlineForGlyph (glyph, path))
            return false;

        // Outlines grow upwards from the baseline at y = 0, to negative y.
        if (slant != 0.0f)
            path.applyTransform (juce::AffineTransform::shear (-slant, 0.0f));

        return true;
    }
    bool isSuitableForFont (const juce::Font& font) const override { return face->isSuitableForFont (font); }
    bool isHinted() const override { return face->isHinted(); }

    juce::EdgeTable* getEdgeTableForGlyph (int glyph, const juce::AffineTransform& transform, float fontHeight) override
    {
        // A rotated or sheared glyph has no rows to keep apart.
        if (slant == 0.0f && (transform.mat01 != 0.0f || transform.mat10 != 0.0f))
            return face->getEdgeTableForGlyph (glyph, transform, fontHeight);

        juce::Path outline;

        if (! getOutlineForGlyph (glyph, outline) || outline.isEmpty())
            return nullptr;

        if (transform.mat01 != 0.0f || transform.mat10 != 0.0f)
        {
            outline.applyTransform (transform);
            return new juce::EdgeTable (outline.getBounds().getSmallestIntegerContainer().expanded (1, 0), outline, {});
        }

        outline.applyTransform (transform);
        auto path = separateParts (outline);
        return new juce::EdgeTable (path.getBounds().getSmallestIntegerContainer().expanded (1, 0), path, {});
    }

    /** The outline in pixels, with each band of contours that shares no row with the band below it, and lies over
        it, moved up until one whole pixel row lies between the two. */
    static juce::Path separateParts (const juce::Path& outline)
    {
        std::vector<juce::Path> contours;

        for (juce::Path::Iterator i (outline); i.next();)
        {
            using E = juce::Path::Iterator::PathElementType;

            if (i.elementType == E::startNewSubPath || contours.empty())
            {
                contours.emplace_back();
                contours.back().setUsingNonZeroWinding (outline.isUsingNonZeroWinding());
            }

            auto& c = contours.back();

            switch (i.elementType)
            {
                case E::startNewSubPath: c.startNewSubPath (i.x1, i.y1); break;
                case E::lineTo: c.lineTo (i.x1, i.y1); break;
                case E::quadraticTo: c.quadraticTo (i.x1, i.y1, i.x2, i.y2); break;
                case E::cubicTo: c.cubicTo (i.x1, i.y1, i.x2, i.y2, i.x3, i.y3); break;
                case E::closePath: c.closeSubPath(); break;
            }
        }

        // Bands of contours whose rows overlap, from the top down.
        struct Band
        {
            juce::Rectangle<float> bounds;
            std::vector<size_t> members;
        };

        std::vector<size_t> order (contours.size());
        std::iota (order.begin(), order.end(), size_t { 0 });
        std::sort (order.begin(), order.end(), [&] (size_t a, size_t b) { return contours[a].getBounds().getY() < contours[b].getBounds().getY(); });
        std::vector<Band> bands;

        for (auto index : order)
        {
            auto b = contours[index].getBounds();

            if (! bands.empty() && b.getY() < bands.back().bounds.getBottom())
                bands.back().bounds = bands.back().bounds.getUnion (b);
            else
                bands.push_back ({ b, {} });

            bands.back().members.push_back (index);
        }

        // From the bottom up, so that a band moved up takes those above it along.
        for (auto lower = bands.size(); lower-- > 1;)
        {
            auto& below = bands[lower].bounds;
            auto& above = bands[lower - 1].bounds;

            if (above.getRight() <= below.getX() || below.getRight() <= above.getX())
                continue;

            const auto highestBottom = std::floor (below.getY()) - 1.0f;
            const auto lift = above.getBottom() - highestBottom;

            if (lift <= 0.0f)
                continue;

            for (size_t b = 0; b < lower; ++b)
            {
                bands[b].bounds = bands[b].bounds.translated (0.0f, -lift);

                for (auto index : bands[b].members)
                    contours[index].applyTransform (juce::AffineTransform::translation (0.0f, -lift));
            }
        }

        juce::Path result;
        result.setUsingNonZeroWinding (outline.isUsingNonZeroWinding());

        for (auto& c : contours)
            result.addPath (c);

        return result;
    }

private:
    const juce::Typeface::Ptr face;
    const float slant = 0.0f;
};

struct Typefaces final : juce::DeletedAtShutdown
{
    ~Typefaces() override { clearSingletonInstance(); }

    static juce::Typeface::Ptr load (const char* data, int size)
    {
        return new SeparatedPartsTypeface (juce::Typeface::createSystemTypefaceFor (data, (size_t) size));
    }

    const juce::Typeface::Ptr latoRegular = load (vexa_fonts::LatoRegular_ttf, vexa_fonts::LatoRegular_ttfSize);
    const juce::Typeface::Ptr latoBold = load (vexa_fonts::LatoBold_ttf, vexa_fonts::LatoBold_ttfSize);
    const juce::Typeface::Ptr latoItalic = load (vexa_fonts::LatoItalic_ttf, vexa_fonts::LatoItalic_ttfSize);
    const juce::Typeface::Ptr latoBoldItalic = load (vexa_fonts::LatoBoldItalic_ttf, vexa_fonts::LatoBoldItalic_ttfSize);
    const juce::Typeface::Ptr oxygenRegular = load (vexa_fonts::OxygenRegular_ttf, vexa_fonts::OxygenRegular_ttfSize);
    const juce::Typeface::Ptr oxygenBold = load (vexa_fonts::OxygenBold_ttf, vexa_fonts::OxygenBold_ttfSize);
    const juce::Typeface::Ptr monospaceRegular = load (vexa_fonts::MonospaceRegular_ttf, vexa_fonts::MonospaceRegular_ttfSize);
    const juce::Typeface::Ptr monospaceBold = load (vexa_fonts::MonospaceBold_ttf, vexa_fonts::MonospaceBold_ttfSize);

    // The interface family has no italic faces: slanted copies of its two faces stand for them.
    static constexpr float slant = 0.2f;
    const juce::Typeface::Ptr oxygenItalic = new SeparatedPartsTypeface (oxygenRegular, "Italic", slant);
    const juce::Typeface::Ptr oxygenBoldItalic = new SeparatedPartsTypeface (oxygenBold, "Bold Italic", slant);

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
        return makeFont (font.isItalic() ? &Typefaces::oxygenBoldItalic : &Typefaces::oxygenBold, font.getHeight());

    if (isCodeFont (font))
        return fonts::monospace (font.getHeight());

    if (font.getTypefaceName() == "Lato")
        return makeFont (font.isItalic() ? &Typefaces::latoBoldItalic : &Typefaces::latoBold, font.getHeight());

    return font.boldened();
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

    // The family has no italic face: a slanted copy of the face stands for one, so that emphasis is not bold.
    if (isOfFamily (font, "Oxygen"))
        return makeFont (font.isBold() ? &Typefaces::oxygenBoldItalic : &Typefaces::oxygenItalic, font.getHeight());

    if (font.getTypefaceName() == "Lato")
        return makeFont (font.isBold() ? &Typefaces::latoBoldItalic : &Typefaces::latoItalic, font.getHeight());

    return isCodeFont (font) ? fonts::monospace (font.getHeight()) : font.italicised();
}
} // namespace vexa
