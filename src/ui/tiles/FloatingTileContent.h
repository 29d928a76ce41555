#pragma once

#include "base/values/ObjectWithDefaultProperties.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
class FloatingTile;
class MainController;

/** The base of every panel that a FloatingTile can show. A panel must be a juce::Component as well. Message thread only.

    A panel registers its own properties in its constructor, so that they are numbered from numBaseProperties upwards.
*/
class FloatingTileContent : public ObjectWithDefaultProperties
{
public:
    enum BaseProperty
    {
        typeProperty = 0,
        titleProperty,
        styleDataProperty,
        colourDataProperty,
        layoutDataProperty,
        fontProperty,
        fontSizeProperty,
        numBaseProperties
    };

    enum class PanelColour
    {
        bgColour = 0,
        textColour,
        itemColour1,
        itemColour2,
        itemColour3
    };

    /** A panel's five colours. Those that differ from their defaults are stored, as hexadecimal text. */
    class ColourHolder final : public ObjectWithDefaultProperties
    {
    public:
        static constexpr int numColours = 5;

        ColourHolder();

        juce::var toDynamicObject() const override;
        void fromDynamicObject (const juce::var&) override;
        juce::var getDefaultProperty (int index) const override;

        std::array<juce::Colour, numColours> colours, defaults;
    };

    explicit FloatingTileContent (FloatingTile* parent);

    /** The panel of the description's "Type", not yet given its properties. What is not an object makes an empty panel. */
    static std::unique_ptr<FloatingTileContent> createPanel (const juce::var& data, FloatingTile* parent);

    virtual juce::Identifier getPanelTypeId() const = 0;
    virtual juce::String getTitle() const { return getPanelTypeId().toString(); }
    virtual bool wantsTitleBar() const { return true; }

    /** A tile of the same layout has come, gone, or been given another panel. */
    virtual void siblingTilesChanged() {}

    /** 0 leaves the size to the container. */
    virtual int getFixedWidth() const { return 0; }
    virtual int getFixedHeight() const { return 0; }
    int getFixedSizeAlongParent() const;

    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var&) override;
    juce::var getDefaultProperty (int index) const override;

    /** Null once the tile is gone, as is the controller. */
    FloatingTile* getParentTile() const;
    MainController* getMainController() const;

    juce::Component& getPanelComponent() { return dynamic_cast<juce::Component&> (*this); }

    juce::Colour findPanelColour (PanelColour id) const noexcept { return colourData.colours[(size_t) id]; }
    void setPanelColour (PanelColour id, juce::Colour colour) noexcept { colourData.colours[(size_t) id] = colour; }

    /** Sets the colour as well. */
    void setDefaultPanelColour (PanelColour, juce::Colour) noexcept;

    juce::Font getFont() const;
    const juce::var& getStyleData() const noexcept { return styleData; }

    /** The title that is stored with the panel. */
    const juce::String& getTitleText() const noexcept { return titleText; }
    void setTitleText (const juce::String& text) { titleText = text; }

    /** A title that wins over the stored one, and is not stored itself. */
    void setRuntimeTitle (const juce::String&);
    juce::String getDisplayTitle() const;

private:
    ColourHolder colourData;
    juce::String fontName, titleText, runtimeTitle;
    float fontSize = 14.0f;
    juce::var styleData { new juce::DynamicObject() };
    const juce::WeakReference<juce::Component> parentTile;

    JUCE_DECLARE_NON_COPYABLE (FloatingTileContent)
};
} // namespace vexa
