/*
 * Implements one cell of a layout tree. setContent() builds the panel from a description, and a
 * panel that is a container holds further tiles, so most queries walk up through parentContainer
 * or down through content. refreshLayout() applies the layout data from a tile downwards, and
 * folding starts it at the root because neighbours share the room. Popups don't belong to the tile
 * that asks for them but to the outermost one, which also keeps their listeners.
 */
#include "ui/tiles/FloatingTile.h"

#include "base/async/Prompts.h"
#include "core/controller/MainController.h"
#include "ui/style/Fonts.h"
#include "ui/style/Icons.h"
#include "ui/style/Palette.h"
#include "ui/tiles/FloatingTilePopup.h"
#include "ui/tiles/JSONEditor.h"
#include "ui/tiles/PanelRegistry.h"
#include "ui/tiles/containers/ResizableTileContainer.h"
#include "ui/tiles/panels/EmptyComponent.h"

namespace vexa
{
namespace
{
constexpr int popupFadeMs = 150, editJsonItemId = 1000;
}

FloatingTile::LayoutData::LayoutData()
{
    // The order has to match the Property enum, whose values serve as indices. The default size of
    // -1 is a weight of one share.
    registerProperty ("ID", "");
    registerProperty ("Size", -1.0);
    registerProperty ("Folded", 0);
    registerProperty ("Visible", true);
}

void FloatingTile::LayoutData::fromDynamicObject (const juce::var& object)
{
    // A copy, so that folding a tile doesn't change the description that it was made from.
    const auto* source = object.getDynamicObject();
    // Without a layout object the tile starts with no stored values, so each property falls back
    // to its default rather than keeping what was there before.
    values = source != nullptr ? new juce::DynamicObject (*source) : new juce::DynamicObject();
}

double FloatingTile::LayoutData::getSize() const
{
    constexpr auto limit = 1.0e6;
    const double size = get (sizeProperty);
    // Descriptions can hold unusable numbers. Zero is neither pixels nor a weight, so it becomes
    // -1 like infinity and NaN, while 5000000 is cut to 1000000.
    return std::isfinite (size) && size != 0.0 ? juce::jlimit (-limit, limit, size) : -1.0;
}

void FloatingTile::LayoutData::set (Property property, const juce::var& value)
{
    // Defaults are removed rather than stored, so a description lists only what differs: setting
    // the size to -1 deletes "Size".
    if (value == getDefaultProperty (property))
        values.getDynamicObject()->removeProperty (getDefaultablePropertyId (property));
    else
        storePropertyInObject (values, property, value);
}

//==============================================================================
FloatingTile::FloatingTile (MainController* mainController, FloatingTileContainer* parent, const juce::var& data)
    : controller (mainController),
      parentContainer (parent),
      foldButton ("Fold", palette::white (0x80), palette::white (0xcc), juce::Colours::white),
      resizeButton ("Resize", palette::white (0x80), palette::white (0xcc), juce::Colours::white)
{
    for (auto* button : { &foldButton, &resizeButton })
    {
        button->setWantsKeyboardFocus (false);
        // The buttons start hidden, and refreshTitleBarButtons() decides when they appear.
        addChildComponent (button);
    }

    foldButton.onClick = [this] { setFolded (! layoutData.isFolded()); };

    resizeButton.onClick = [this]
    {
        // In any other kind of container the click has no effect.
        if (auto* container = dynamic_cast<ResizableTileContainer*> (parentContainer))
            container->setSizeIsAbsolute (*this, ! layoutData.isAbsolute());
    };

    // Has to come last, as it ends in refreshLayout(), which shows and places the buttons set up
    // above.
    setContent (data);
}

FloatingTile::~FloatingTile()
{
    // Both may still ask for their tile as they go.
    popup.reset();
    content.reset();
}

PanelRegistry& FloatingTile::getPanelFactory() const { return controller->getService<PanelRegistry>(); }

void FloatingTile::setContent (const juce::var& data)
{
    const auto description = data; // the old panel may own the original

    // From here until the new panel is stored, content is null, which is why other methods check
    // it.
    content.reset();

    // Data that is not an object leaves the tile's ID, size and folding as they were.
    if (description.getDynamicObject() != nullptr)
        layoutData.fromDynamicObject (description["LayoutData"]);

    content = FloatingTileContent::createPanel (description, this);
    addAndMakeVisible (content->getPanelComponent(), 0);

    // Has to follow the storing of content: a tile constructed during this call announces itself
    // from the root down, and that walk reaches the new panel through content.
    if (description.getDynamicObject() != nullptr)
        content->fromDynamicObject (description);

    announceTilesChanged();

    if (parentContainer != nullptr)
        parentContainer->refreshLayout();

    // A tile that is still being constructed may not be in its container yet, so it also refreshes
    // itself.
    refreshLayout();
}

FloatingTileContainer* FloatingTile::getContainer() const { return dynamic_cast<FloatingTileContainer*> (content.get()); }
bool FloatingTile::isEmpty() const { return dynamic_cast<EmptyComponent*> (content.get()) != nullptr; }
juce::String FloatingTile::getDisplayTitle() const { return content != nullptr ? content->getDisplayTitle() : juce::String(); }
juce::Path FloatingTile::getIcon() const { return PanelRegistry::getIcon (PanelRegistry::getMenuNumber (content.get())); }

//==============================================================================
FloatingTile* FloatingTile::getParentTile() const { return parentContainer != nullptr ? parentContainer->getParentTile() : nullptr; }

FloatingTile::ParentType FloatingTile::getParentType() const
{
    return parentContainer != nullptr ? parentContainer->getArrangement() : ParentType::Root;
}

// Climbs by container, not by component, so it stops at the root of this layout even if that lies
// inside another tile.
FloatingTile* FloatingTile::getRootFloatingTile()
{
    auto* parent = getParentTile();
    return parent != nullptr ? parent->getRootFloatingTile() : this;
}

FloatingTileContainer* FloatingTile::findEnclosingContainer() const
{
    auto* own = getContainer();
    return own != nullptr ? own : parentContainer;
}

bool FloatingTile::forEachContentUntil (const std::function<bool (FloatingTileContent*)>& function) const
{
    if (content != nullptr && function (content.get()))
        return true;

    if (const auto* container = getContainer())
        for (int i = 0; i < container->getNumTiles(); ++i)
            if (container->getTile (i)->forEachContentUntil (function))
                return true;

    return false;
}

void FloatingTile::announceTilesChanged()
{
    // The panels are gathered as plain pointers before the first call, so siblingTilesChanged()
    // must not delete any of them.
    for (auto* panel : getRootFloatingTile()->collectPanelsOfType<FloatingTileContent>())
        panel->siblingTilesChanged();
}

//==============================================================================
void FloatingTile::setFolded (bool shouldBeFolded)
{
    layoutData.setFolded (shouldBeFolded);
    // Starts at the root, since folding changes the room for neighbours and may affect containers
    // further up.
    refreshRootLayout();
}

bool FloatingTile::isTitleBarShown() const
{
    const auto type = getParentType();

    if (type != ParentType::SideBySide && type != ParentType::Stacked)
        return false;

    // A folded tile keeps its bar whatever the panel wants, or there would be no button to unfold
    // it with.
    return layoutData.isFolded() || (content != nullptr && content->wantsTitleBar());
}

juce::Rectangle<int> FloatingTile::getContentBounds() const
{
    return layoutData.isFolded() ? juce::Rectangle<int>() : getLocalBounds().withTrimmedTop (isTitleBarShown() ? titleBarHeight : 0);
}

void FloatingTile::refreshLayout()
{
    refreshTitleBarButtons();
    refreshMouseClickTarget();
    // Called directly because JUCE calls it only when the size changes, and a title bar can come
    // or go without that. It also gives the panel its bounds before a container lays out the tiles
    // inside.
    resized();
    repaint();

    if (auto* container = getContainer())
        container->refreshLayout();
}

void FloatingTile::refreshTitleBarButtons()
{
    const auto shown = isTitleBarShown(), folded = layoutData.isFolded();

    foldButton.setVisible (shown);
    // content needs no null check here: an unfolded tile shows a bar only if it has a panel that
    // wants one. A panel of fixed size offers no choice between pixels and weight.
    resizeButton.setVisible (shown && ! folded && content->getFixedSizeAlongParent() == 0);

    if (shown)
    {
        foldButton.setShape (createIcon (folded ? "right" : "down"), false, true, false);
        resizeButton.setShape (createIcon (layoutData.isAbsolute() ? "pin" : "stretch"), false, true, false);
    }
}

// The tile itself takes clicks only where mouseDown() could use them, on a bar or an empty tile.
// Its children receive theirs either way.
void FloatingTile::refreshMouseClickTarget() { setInterceptsMouseClicks (isTitleBarShown() || isEmpty(), true); }

void FloatingTile::paint (juce::Graphics& g)
{
    if (! isTitleBarShown())
        return;

    auto bar = getLocalBounds().withHeight (titleBarHeight);

    // Folded between its neighbours, the tile is all title bar, and that runs downwards.
    if (layoutData.isFolded() && getParentType() == ParentType::SideBySide)
    {
        // The quarter turn takes (x, y) to (-y, x), and the shift by the bar's height of 18 brings
        // it back into view: (0, 0) lands on (18, 0) and (100, 18) on (0, 100). The bar's width
        // therefore has to be the tile's height.
        g.addTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi).translated ((float) titleBarHeight, 0.0f));
        bar.setWidth (getHeight());
    }

    g.setColour (juce::Colour (0xff282828));
    g.fillRect (bar);
    g.setColour (palette::white (0xcc));
    g.setFont (fonts::bold());
    // Keeps 20 pixels free at both ends, enough for the 18 pixel squares that hold the buttons.
    g.drawText (getDisplayTitle(), bar.reduced (titleBarHeight + 2, 0), juce::Justification::centredLeft);
}

void FloatingTile::resized()
{
    auto bar = getLocalBounds().withHeight (titleBarHeight);
    foldButton.setBounds (bar.removeFromLeft (titleBarHeight).reduced (4));
    resizeButton.setBounds (bar.removeFromRight (titleBarHeight).reduced (3));

    if (content != nullptr)
    {
        auto& panel = content->getPanelComponent();
        panel.setVisible (! layoutData.isFolded());

        // A folded panel keeps its last bounds, so it isn't laid out again at an empty size.
        if (panel.isVisible())
            panel.setBounds (getContentBounds());
    }

    // The popup points at an anchor that may have moved with this layout.
    if (popup != nullptr)
        popup->updatePosition();
}

//==============================================================================
void FloatingTile::mouseDown (const juce::MouseEvent& event)
{
    // On a tile with a panel, only the area outside the content counts. A folded tile has empty
    // content bounds, so a right click anywhere on it works.
    if (event.mods.isPopupMenu() && (isEmpty() || ! getContentBounds().contains (event.getEventRelativeTo (this).getPosition())))
        showPanelMenu();
}

void FloatingTile::showPanelMenu()
{
    auto menu = getPanelFactory().createMenu (PanelRegistry::getMenuNumber (content.get()));
    menu.addSeparator();
    menu.addItem (editJsonItemId, "Edit JSON");

    // The answer arrives later, when the tile may be gone, so the callback holds a SafePointer and
    // checks it.
    controller->getPrompts().chooseFromMenu (menu, nullptr,
                                             [tile = SafePointer<FloatingTile> (this)] (int itemId)
                                             {
                                                 if (tile != nullptr)
                                                     tile->panelMenuItemChosen (itemId);
                                             });
}

void FloatingTile::panelMenuItemChosen (int menuNumber)
{
    if (menuNumber == editJsonItemId)
    {
        auto editor = std::make_unique<JSONEditor> (*content);
        editor->setSize (400, 300);
        showComponentInRootPopup (std::move (editor), this, { getWidth() / 2, titleBarHeight });
    }
    else if (const auto* type = PanelRegistry::findType (menuNumber))
    {
        auto* description = new juce::DynamicObject();
        description->setProperty ("Type", type->id);
        // Passing on the tile's own layout data keeps its ID, size and folding when the panel type
        // changes.
        description->setProperty ("LayoutData", layoutData.toDynamicObject());
        setContent (description);
    }
}

//==============================================================================
FloatingTile& FloatingTile::getPopupHost()
{
    // A scripted interface has layouts of its own, which would clip a popup.
    auto* outer = getParentTile() != nullptr ? getParentTile() : findParentFloatingTile (this);
    // The container's tile comes first, then the nearest tile among the component's ancestors, so
    // the climb goes on past the root of a nested layout to the outermost tile.
    return outer != nullptr ? outer->getPopupHost() : *this;
}

FloatingTilePopup* FloatingTile::showComponentInRootPopup (std::unique_ptr<juce::Component> component, juce::Component* anchor,
                                                           juce::Point<int> position)
{
    // Replacing the popup would destroy the one the anchor lies in, so the new component goes into
    // a call-out box instead. A null component skips this and closes the popup, even from inside
    // it.
    if (auto* enclosing = anchor != nullptr ? anchor->findParentComponentOfClass<FloatingTilePopup>() : nullptr;
        enclosing != nullptr && component != nullptr)
    {
        auto* window = anchor->getTopLevelComponent();
        juce::CallOutBox::launchAsynchronously (std::move (component), window->getLocalArea (anchor, anchor->getLocalBounds()), window);
        return enclosing;
    }

    return getPopupHost().replacePopup (component != nullptr ? std::make_unique<FloatingTilePopup> (std::move (component), anchor, position)
                                                             : nullptr);
}

FloatingTilePopup* FloatingTile::replacePopup (std::unique_ptr<FloatingTilePopup> next)
{
    if (popup != nullptr)
        popupFader.fadeOut (popup.get(), popupFadeMs); // what fades is a picture of it

    // This deletes the previous popup, so pointers returned for it earlier are no longer valid.
    popup = std::move (next);

    if (popup != nullptr)
    {
        addChildComponent (*popup);
        // Placed while still hidden, since fadeIn() makes it visible and it would otherwise first
        // appear in the wrong spot.
        popup->updatePosition();
        popupFader.fadeIn (popup.get(), popupFadeMs);
        popup->toFront (false);
    }

    // Listeners are told last, so isShowingPopup() already gives the new answer inside the
    // callback.
    popupListeners.call ([this] (PopupListener& listener) { listener.popupChanged (popup != nullptr ? &popup->getContent() : nullptr); });
    // The tile keeps ownership. The result is null after closing, and it is read after the
    // listeners have run, so it reflects a change made by one of them.
    return popup.get();
}
} // namespace vexa
