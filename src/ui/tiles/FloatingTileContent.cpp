/*
 * Creates panels from descriptions and moves their title, font, style, colour and layout settings
 * to and from dynamic objects. A description first picks the panel type in createPanel(), and
 * fromDynamicObject() then fills in the properties; toDynamicObject() is the way back. Layout data
 * belongs to the parent tile, so it goes through the weak parent pointer and is skipped once the
 * tile is gone. The fixed size, font and display title are worked out from this state on request.
 */
#include "ui/tiles/FloatingTileContent.h"

#include "core/controller/FontRegistry.h"
#include "core/controller/MainController.h"
#include "ui/style/Fonts.h"
#include "ui/tiles/PanelRegistry.h"
#include "ui/tiles/containers/FloatingTileContainer.h"
#include "ui/tiles/panels/EmptyComponent.h"

namespace vexa
{
namespace
{
// Any letter from the list marks the text as hexadecimal, so "ff112233" and "0x99123456" are hex,
// while "4294967295" is read as decimal and gives 0xffffffff.
juce::Colour colourFromText (const juce::String& text)
{
    return juce::Colour (text.containsAnyOf ("ABCDEFabcdefx") ? (juce::uint32) text.getHexValue32()
                                                              : (juce::uint32) text.getLargeIntValue());
}

// Reads its own result back to see whether it needs the prefix: 0x99123456 gives "99123456", which
// would come back as a different colour, so "0x99123456" is returned. 0xff112233 stays "ff112233".
juce::String colourToText (juce::Colour colour)
{
    // Without a letter among them, the digits would be read as decimal.
    const auto digits = colour.toString();
    return colourFromText (digits) == colour ? digits : "0x" + digits;
}
} // namespace

FloatingTileContent::ColourHolder::ColourHolder()
{
    // The order must match PanelColour, as the property index is also the index into colours and
    // defaults.
    for (const auto* id : { "bgColour", "textColour", "itemColour1", "itemColour2", "itemColour3" })
        registerProperty (id, {});
}

juce::var FloatingTileContent::ColourHolder::toDynamicObject() const
{
    const juce::var object (new juce::DynamicObject());

    for (int i = 0; i < numColours; ++i)
        storePropertyInObject (object, i, colourToText (colours[(size_t) i]), getDefaultProperty (i));

    return object;
}

void FloatingTileContent::ColourHolder::fromDynamicObject (const juce::var& object)
{
    for (int i = 0; i < numColours; ++i)
    {
        // A missing colour comes back as its default, not as the colour set before.
        const auto value = getPropertyWithDefault (object, i);

        // Numbers go through int64 so that a negative int wraps to the same 32 bits: -1 becomes
        // 0xffffffff. Values of other types leave the colour as it is.
        if (value.isString())
            colours[(size_t) i] = colourFromText (value.toString());
        else if (value.isInt64() || value.isInt())
            colours[(size_t) i] = juce::Colour ((juce::uint32) (juce::int64) value);
    }
}

// Replaces the empty defaults given at registration, because setDefaultPanelColour() can change a
// default later.
juce::var FloatingTileContent::ColourHolder::getDefaultProperty (int index) const
{
    return juce::isPositiveAndBelow (index, numColours) ? juce::var (colourToText (defaults[(size_t) index])) : juce::var();
}

//==============================================================================
FloatingTileContent::FloatingTileContent (FloatingTile* parent) : parentTile (parent)
{
    // These seven calls must follow the order of BaseProperty, whose values are used as property
    // indices.
    registerProperty ("Type", {});
    registerProperty ("Title", "");
    registerProperty ("StyleData", {});
    registerProperty ("ColourData", {});
    registerProperty ("LayoutData", {});
    registerProperty ("Font", "Oxygen Bold");
    registerProperty ("FontSize", 14.0);

    setDefaultPanelColour (PanelColour::itemColour3, juce::Colour (0x99ffffff));
}

std::unique_ptr<FloatingTileContent> FloatingTileContent::createPanel (const juce::var& data, FloatingTile* parent)
{
    if (data.getDynamicObject() == nullptr)
        return std::make_unique<EmptyComponent> (parent);

    // A description without a type makes an empty panel as well. From here on the parent must not
    // be null, as the factory is reached through it.
    const auto type = data["Type"].toString();
    return parent->getPanelFactory().create (type.isEmpty() ? EmptyComponent::typeId : type, parent);
}

juce::var FloatingTileContent::toDynamicObject() const
{
    const juce::var object (new juce::DynamicObject());

    storePropertyInObject (object, typeProperty, getPanelTypeId().toString());
    storePropertyInObject (object, titleProperty, titleText, getDefaultProperty (titleProperty));
    storePropertyInObject (object, styleDataProperty, styleData);
    storePropertyInObject (object, fontProperty, fontName);
    storePropertyInObject (object, fontSizeProperty, fontSize);

    if (auto* tile = getParentTile())
        storePropertyInObject (object, layoutDataProperty, tile->getLayoutData().toDynamicObject());

    storePropertyInObject (object, colourDataProperty, colourData.toDynamicObject());
    return object;
}

// "Type" is not read here: the object already has its class, and another type takes a new panel
// from createPanel().
void FloatingTileContent::fromDynamicObject (const juce::var& object)
{
    titleText = getPropertyWithDefault (object, titleProperty).toString();
    styleData = getPropertyWithDefault (object, styleDataProperty);
    fontName = getPropertyWithDefault (object, fontProperty).toString();
    fontSize = getPropertyWithDefault (object, fontSizeProperty);
    colourData.fromDynamicObject (getPropertyWithDefault (object, colourDataProperty));

    if (auto* tile = getParentTile())
        tile->getLayoutData().fromDynamicObject (getPropertyWithDefault (object, layoutDataProperty));
}

juce::var FloatingTileContent::getDefaultProperty (int index) const
{
    // A new object for each call, because copies of a var share one DynamicObject, and panels
    // would otherwise change each other's style data.
    if (index == styleDataProperty)
        return new juce::DynamicObject();

    // The default is the present set of colours, so a description without "ColourData" leaves them
    // unchanged.
    return index == colourDataProperty ? colourData.toDynamicObject() : ObjectWithDefaultProperties::getDefaultProperty (index);
}

FloatingTile* FloatingTileContent::getParentTile() const { return dynamic_cast<FloatingTile*> (parentTile.get()); }

MainController* FloatingTileContent::getMainController() const
{
    auto* tile = getParentTile();
    return tile != nullptr ? tile->getMainController() : nullptr;
}

// Only the size along the container's direction counts: the width side by side, the height when
// stacked. Without a tile the parent type counts as Root, which gives 0.
int FloatingTileContent::getFixedSizeAlongParent() const
{
    const auto* tile = getParentTile();
    const auto type = tile != nullptr ? tile->getParentType() : FloatingTile::ParentType::Root;

    if (type == FloatingTile::ParentType::SideBySide)
        return getFixedWidth();

    return type == FloatingTile::ParentType::Stacked ? getFixedHeight() : 0;
}

// Overwrites a colour set earlier with setPanelColour(), so it belongs before the stored
// properties are read.
void FloatingTileContent::setDefaultPanelColour (PanelColour id, juce::Colour colour) noexcept
{
    colourData.defaults[(size_t) id] = colourData.colours[(size_t) id] = colour;
}

juce::Font FloatingTileContent::getFont() const
{
    auto* controller = getMainController();

    // This fallback ignores fontSize and has a fixed height of 14.
    if (fontName.isEmpty() || controller == nullptr)
        return juce::Font (14.0f);

    // "Oxygen" ("Oxygen Bold" is the panels' default) names the interface's face, as in a script's controls, unless
    // the project has a font of its own by that name. No installed face has that family name.
    const auto& registry = controller->getFonts();

    // "Oxygen Bold Italic" is reduced to "Oxygen" for the comparison. A project font registered
    // under the full name or as plain "Oxygen" skips this branch.
    if (fontName.replace (" Bold", "").replace (" Italic", "") == "Oxygen" && registry.getTypefaceByName (fontName) == nullptr
        && registry.getTypefaceByName ("Oxygen") == nullptr)
    {
        const auto face = fontName.contains (" Bold") ? fonts::bold (fontSize) : fonts::regular (fontSize);
        return fontName.contains (" Italic") ? makeItalicFont (face) : face;
    }

    const auto font = registry.getFontFromString (fontName, fontSize);

    // Where no installed face has the family (as with the panels' default "Oxygen Bold" on most systems), JUCE may
    // hand out a typeface without a face, which draws in a fallback face but measures as if it had no descent: an
    // editor in the panel then cuts its descenders off. The other platforms substitute their sans-serif, and so does this.
    if (const auto typeface = font.getTypefacePtr(); typeface == nullptr || typeface->getName().isEmpty())
        return { juce::Font::getDefaultSansSerifFontName(), font.getHeight(), font.getStyleFlags() };

    return font;
}

// An empty title hands the display back to the stored one. The container lays itself out again,
// not just the tile.
void FloatingTileContent::setRuntimeTitle (const juce::String& title)
{
    runtimeTitle = title;
    getPanelComponent().repaint();

    if (auto* tile = getParentTile())
    {
        tile->repaint();

        if (auto* container = tile->getParentContainer())
            container->refreshLayout();
    }
}

juce::String FloatingTileContent::getDisplayTitle() const
{
    // The first title with text wins. getTitle() gives the type's name unless a panel overrides
    // it.
    for (const auto& title : { runtimeTitle, titleText, getTitle() })
        if (title.isNotEmpty())
            return title;

    // Reached only when all three are empty. A container then borrows the title of its first tile,
    // and one without tiles has none.
    if (const auto* container = dynamic_cast<const FloatingTileContainer*> (this))
        if (const auto* first = container->getTile (0))
            return first->getDisplayTitle();

    return {};
}
} // namespace vexa
