#pragma once

#include "base/containers/WeakListenerList.h"
#include "ui/tiles/FloatingTileContent.h"

namespace vexa
{
class FloatingTileContainer;
class FloatingTilePopup;
class PanelRegistry;

/** A cell of the window's layout. It holds one panel, which may be a container of more tiles. Message thread only.

    A layout is described by nested objects:
    @code
    { "Type": "HorizontalTile",
      "Content": [ { "Type": "Spacer", "LayoutData": { "ID": "Margin", "Size": 20 } },
                   { "Type": "Tabs", "Content": [ ... ] } ] }
    @endcode
*/
class FloatingTile final : public juce::Component
{
public:
    static constexpr int titleBarHeight = 18;

    enum class ParentType
    {
        Root = 0,
        SideBySide = 1,
        Stacked = 2,
        Tabs = 3,
        Other = 4
    };

    /** A tile's place in its container. After a change, have the container refresh its layout. */
    class LayoutData final : public ObjectWithDefaultProperties
    {
    public:
        LayoutData();

        juce::var toDynamicObject() const override { return values; }
        void fromDynamicObject (const juce::var&) override;

        juce::String getId() const { return get (idProperty).toString(); }
        void setId (const juce::String& id) { set (idProperty, id); }

        /** In pixels if positive. A negative size is a weight by which the tile shares the room that is left. */
        double getSize() const;
        void setSize (double size) { set (sizeProperty, size); }
        bool isAbsolute() const { return getSize() > 0.0; }

        bool isFolded() const { return (int) get (foldedProperty) > 0; }
        void setFolded (bool shouldBeFolded) { set (foldedProperty, shouldBeFolded ? 1 : 0); }

        bool isVisible() const { return get (visibleProperty); }
        void setVisible (bool shouldBeVisible) { set (visibleProperty, shouldBeVisible); }

    private:
        enum Property
        {
            idProperty = 0,
            sizeProperty,
            foldedProperty,
            visibleProperty
        };

        juce::var get (Property property) const { return getPropertyWithDefault (values, property); }
        void set (Property, const juce::var&);

        juce::var values { new juce::DynamicObject() };
    };

    class PopupListener
    {
    public:
        virtual ~PopupListener() = default;

        /** Null when the popup has closed. */
        virtual void popupChanged (juce::Component* newContent) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (PopupListener)
    };

    /** The container is null for the root of a layout. Otherwise hand the tile to its addFloatingTile(). */
    FloatingTile (MainController*, FloatingTileContainer* parent, const juce::var& data = {});
    ~FloatingTile() override;

    MainController* getMainController() const noexcept { return controller; }
    PanelRegistry& getPanelFactory() const;

    /** Replaces the panel with the one described. */
    void setContent (const juce::var& data);

    /** Null only while the panel is being replaced. */
    FloatingTileContent* getCurrentFloatingPanel() const noexcept { return content.get(); }

    /** The panel, if it is a container. */
    FloatingTileContainer* getContainer() const;

    bool isEmpty() const;
    juce::String getDisplayTitle() const;
    juce::Path getIcon() const;

    //==============================================================================
    FloatingTileContainer* getParentContainer() const noexcept { return parentContainer; }
    FloatingTile* getParentTile() const;
    ParentType getParentType() const;
    FloatingTile* getRootFloatingTile();

    /** This tile's own panel or the nearest one above it that is a container. */
    FloatingTileContainer* findEnclosingContainer() const;

    /** Visits this tile's panel and those below it, depth first, until the function returns true. Returns whether it did. */
    bool forEachContentUntil (const std::function<bool (FloatingTileContent*)>&) const;

    /** The panels of one class in this tile and below it, in the order of that walk. */
    template <typename Panel>
    std::vector<Panel*> collectPanelsOfType (const FloatingTile* excludedTile = nullptr) const
    {
        std::vector<Panel*> found;

        forEachContentUntil (
            [&] (FloatingTileContent* panel)
            {
                if (auto* match = dynamic_cast<Panel*> (panel); match != nullptr && panel->getParentTile() != excludedTile)
                    found.push_back (match);

                return false;
            });

        return found;
    }

    /** Calls siblingTilesChanged() on every panel of the whole layout. */
    void announceTilesChanged();

    //==============================================================================
    LayoutData& getLayoutData() noexcept { return layoutData; }
    const LayoutData& getLayoutData() const noexcept { return layoutData; }

    void setFolded (bool);
    bool isTitleBarShown() const;

    /** Empty while the tile is folded. */
    juce::Rectangle<int> getContentBounds() const;

    /** Applies the layout data to this tile and all below it. */
    void refreshLayout();
    void refreshRootLayout() { getRootFloatingTile()->refreshLayout(); }
    void refreshTitleBarButtons();
    void refreshMouseClickTarget();

    //==============================================================================
    /** Shows the component in the window's one popup, which points at a position in the anchor. Null closes the popup.

        If the anchor lies in a popup itself, that stays and is returned, and the component appears in a call-out box.
    */
    FloatingTilePopup* showComponentInRootPopup (std::unique_ptr<juce::Component>, juce::Component* anchor, juce::Point<int> position);
    bool isShowingPopup() { return getPopupHost().popup != nullptr; }

    void addPopupListener (PopupListener* listener) { getPopupHost().popupListeners.add (listener); }
    void removePopupListener (PopupListener* listener) { getPopupHost().popupListeners.remove (listener); }

    void paint (juce::Graphics&) override;
    void resized() override;

    /** A right click on the title bar, or on an empty tile, offers the panel types. */
    void mouseDown (const juce::MouseEvent&) override;

private:
    FloatingTile& getPopupHost();
    FloatingTilePopup* replacePopup (std::unique_ptr<FloatingTilePopup>);
    void showPanelMenu();
    void panelMenuItemChosen (int menuNumber);

    MainController* const controller;
    FloatingTileContainer* const parentContainer;
    LayoutData layoutData;
    std::unique_ptr<FloatingTileContent> content;
    juce::ShapeButton foldButton, resizeButton;

    std::unique_ptr<FloatingTilePopup> popup;
    WeakListenerList<PopupListener> popupListeners;
    juce::ComponentAnimator popupFader;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatingTile)
};

/** The nearest tile among the component's ancestors, or null. */
inline FloatingTile* findParentFloatingTile (const juce::Component* component)
{
    return component != nullptr ? component->findParentComponentOfClass<FloatingTile>() : nullptr;
}
} // namespace vexa
