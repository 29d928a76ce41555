#include "core/controller/LockHelpers.h"
#include "scripting/content/components/ScriptedViewport.h"
#include "scripting/rendering/wrappers/Wrappers.h"
#include "ui/controls/GlobalLookAndFeel.h"

namespace vexa::ScriptCreatedComponentWrappers
{
namespace
{
/** Keeps a viewport's position in step with the script's, both ways. */
class ViewportWrapper : public WrapperFor<ScriptedViewport, juce::Component>, private juce::ScrollBar::Listener
{
public:
    ~ViewportWrapper() override
    {
        model.getPositionBroadcaster().removeListener (this);
        viewport.getVerticalScrollBar().removeListener (this);
        viewport.getHorizontalScrollBar().removeListener (this);
    }

protected:
    /** The control is a viewport or a list box. */
    ViewportWrapper (ScriptContentComponent& parent, ScriptComponent& component, std::unique_ptr<juce::Component> newControl)
        : WrapperFor (parent, component, std::move (newControl)), viewport (findViewport (control))
    {
        viewport.getVerticalScrollBar().addListener (this);
        viewport.getHorizontalScrollBar().addListener (this);
    }

    /** Scrolls to the stored position at once: only now, once it has its size, its items and its selection, since a
        proportional position means nothing to a viewport without them, and selecting a row scrolls it into view.
    */
    void initialise() override
    {
        WrapperFor::initialise();
        applyValue (model.getValue());
        model.getPositionBroadcaster().addListener (
            *this, [] (auto& self, double x, double y) { self.scrollTo (x, y); }, false);
        isFollowingTheUser = true;
        restorePosition();
    }

    /** To the position that the properties hold: the script's last, or where the person scrolled since. A viewport
        scrolls back to the top when a child of the script's takes the place of what it showed, so that comes here too.
    */
    void restorePosition() { scrollTo (getProperty (ScriptedViewport::viewPositionX), getProperty (ScriptedViewport::viewPositionY)); }

    void applyProperty (int index, const juce::var& value) override
    {
        if (index == ScriptedViewport::scrollBarThickness)
            viewport.setScrollBarThickness (value);
        else if (index == ScriptedViewport::itemColour)
            for (auto* bar : { &viewport.getVerticalScrollBar(), &viewport.getHorizontalScrollBar() })
                bar->setColour (juce::ScrollBar::thumbColourId, getColour (index));
    }

    juce::Viewport& viewport;

private:
    static juce::Viewport& findViewport (juce::Component& component)
    {
        auto* list = dynamic_cast<juce::ListBox*> (&component);
        return list != nullptr ? *list->getViewport() : static_cast<juce::Viewport&> (component);
    }

    void scrollTo (double x, double y)
    {
        const juce::ScopedValueSetter<bool> ownMove (isFollowingTheUser, false);
        viewport.setViewPositionProportionately (x, y);
    }

    /** A viewport tells its scroll bars' listeners of every change at once, so what it does as it is built, sized or
        scrolled by this wrapper would otherwise overwrite the script's position.
    */
    void scrollBarMoved (juce::ScrollBar* bar, double start) override
    {
        const auto distance = bar->getRangeLimit().getLength() - bar->getCurrentRangeSize();

        if (distance <= 0.0 || ! isFollowingTheUser)
            return;

        const LockHelpers::ScopedTypeLock lock (&getController(), LockHelpers::Type::ScriptLock);
        model.setScriptObjectProperty (bar->isVertical() ? ScriptedViewport::viewPositionY : ScriptedViewport::viewPositionX,
                                       std::clamp (start / distance, 0.0, 1.0), juce::dontSendNotification);
    }

    bool isFollowingTheUser = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ViewportWrapper)
};

//==============================================================================
/** Scrolls the component whose parent it is. */
class PlainViewportWrapper final : public ViewportWrapper
{
public:
    PlainViewportWrapper (ScriptContentComponent& parent, ScriptComponent& component)
        : ViewportWrapper (parent, component, std::make_unique<ScrollingViewport> (*this))
    {
        viewport.setViewedComponent (new DummyComponent());

        // While the controller holds a script look-and-feel object, the scroll bars draw through it.
        if (auto scripted = createScriptLookAndFeel (getController()))
        {
            viewport.setLookAndFeel (scripted.get());
            globalLookAndFeel = std::move (scripted);
        }
    }

    ~PlainViewportWrapper() override
    {
        if (&viewport.getLookAndFeel() == globalLookAndFeel.get())
            viewport.setLookAndFeel (nullptr);
    }

private:
    struct ScrollingViewport final : juce::Viewport
    {
        explicit ScrollingViewport (PlainViewportWrapper& owner) : wrapper (owner) {}

        void viewedComponentChanged (juce::Component* newComponent) override
        {
            if (newComponent != nullptr)
                wrapper.restorePosition();
        }

        PlainViewportWrapper& wrapper;
    };

    std::unique_ptr<juce::LookAndFeel> globalLookAndFeel;

    /** Shown until there is such a component. */
    struct DummyComponent final : juce::Component
    {
        DummyComponent() { setSize (4000, 4000); }

        void paint (juce::Graphics& g) override
        {
            g.setGradientFill (
                { juce::Colour (0x33ffffff), {}, juce::Colour (0x33000000), getLocalBounds().getBottomRight().toFloat(), false });
            g.fillAll();
            g.setColour (juce::Colour (0x99ffffff));
            g.drawRect (getLocalBounds());
        }
    };
};

//==============================================================================
/** What a list and a table share. The value is the selected row. */
class ListWrapper : public ViewportWrapper
{
protected:
    ListWrapper (ScriptContentComponent& parent, ScriptComponent& component, std::unique_ptr<juce::ListBox> box)
        : ViewportWrapper (parent, component, std::move (box)), list (static_cast<juce::ListBox&> (control))
    {
    }

    virtual void applyStyle (const ListStyle&) = 0;

    void applyValue (const juce::var& value) override
    {
        if (! value.isVoid() && ! value.isUndefined() && ! value.isArray())
            list.selectRow (value);
    }

    void applyProperty (int index, const juce::var& value) override
    {
        using View = ScriptedViewport;

        ViewportWrapper::applyProperty (index, value);

        if (index == View::tooltip)
            list.setTooltip (value);

        if ((index < View::bgColour || index > View::textColour) && index < View::fontName)
            return;

        const ListStyle style { chooseFont (View::fontName, View::fontStyle, View::fontSize),
                                model.getJustification(),
                                getColour (View::bgColour),
                                getColour (View::itemColour),
                                getColour (View::itemColour2),
                                getColour (View::textColour) };

        applyStyle (style);
        list.setColour (juce::ListBox::backgroundColourId, style.background);
        list.setColour (juce::ListBox::outlineColourId, style.item2);
        list.repaint();
    }

    juce::ListBox& list;
};

class TextListWrapper final : public ListWrapper, private juce::ListBoxModel
{
public:
    TextListWrapper (ScriptContentComponent& parent, ScriptComponent& component)
        : ListWrapper (parent, component, std::make_unique<juce::ListBox>())
    {
        list.setModel (this);
        list.setRowHeight (30);
        viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    }

    ~TextListWrapper() override { list.setModel (nullptr); }

private:
    void applyStyle (const ListStyle& newStyle) override { style = newStyle; }

    void applyProperty (int index, const juce::var& value) override
    {
        ListWrapper::applyProperty (index, value);

        if (index == ScriptedViewport::items)
        {
            items = model.getItemList();
            list.updateContent();
            list.repaint();
        }
    }

    int getNumRows() override { return items.size(); }
    void listBoxItemClicked (int row, const juce::MouseEvent&) override { returnKeyPressed (row); }

    void returnKeyPressed (int row) override
    {
        model.setValue (row);
        model.changed();
    }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isSelected) override
    {
        if (row >= items.size())
            return;

        const juce::Rectangle area (0, 1, width, height - 2);
        g.setColour (isSelected ? style.item : style.background);
        g.fillRect (area);

        if (isSelected)
        {
            g.setColour (style.item2);
            g.drawRect (area);
        }

        g.setColour (style.text);
        g.setFont (style.font);
        g.drawText (items[row], 10, 0, width - 20, height, style.justification);
    }

    juce::StringArray items;
    ListStyle style;
};

class TableListWrapper final : public ListWrapper
{
public:
    TableListWrapper (ScriptContentComponent& parent, ScriptComponent& component, std::shared_ptr<TableView> tableView)
        : ListWrapper (parent, component, std::make_unique<juce::TableListBox>()), table (std::move (tableView))
    {
        table->initialiseListBox (static_cast<juce::TableListBox&> (list));
    }

    ~TableListWrapper() override { table->detach (static_cast<juce::TableListBox&> (list)); }

private:
    /** The rows and cells draw through the component's local scripted look, which the header and scroll bars take
        from the list box. */
    void initialise() override
    {
        ListWrapper::initialise();
        table->setCellLookAndFeel (getOwnLookAndFeel());
    }

    void applyStyle (const ListStyle& style) override { table->setStyle (style); }

    const std::shared_ptr<TableView> table;
};
} // namespace

WrapperPtr makeViewportWrapper (ScriptContentComponent& view, ScriptComponent& component, int)
{
    if (auto table = std::dynamic_pointer_cast<TableView> (static_cast<ScriptedViewport&> (component).getTableModel()))
        return std::make_unique<TableListWrapper> (view, component, std::move (table));

    if (component.getScriptObjectProperty (ScriptedViewport::useList))
        return std::make_unique<TextListWrapper> (view, component);

    return std::make_unique<PlainViewportWrapper> (view, component);
}
} // namespace vexa::ScriptCreatedComponentWrappers
