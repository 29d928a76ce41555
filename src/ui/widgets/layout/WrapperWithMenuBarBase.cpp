/*
 * Keeps a bar of items above a zoomable canvas in step with the content and with a tree of
 * bookmarks. New content empties the bar, lets the subclass refill it and lays it out again.
 * Changes in the tree refresh the combo box asynchronously, and a timer repaints buttons whose
 * state has changed.
 */
#include "ui/widgets/layout/WrapperWithMenuBarBase.h"

namespace vexa
{
namespace
{
constexpr int barHeight = 24;
} // namespace

WrapperWithMenuBarBase::WrapperWithMenuBarBase (std::unique_ptr<juce::Component> content) : canvas (std::move (content))
{
    addAndMakeVisible (canvas);
    canvas.addZoomListener (this);
    canvas.setMaximumZoom (1.5f);

    // Clearing deletes the combo box too, which turns the SafePointer bookmarkBox null. resized()
    // comes last, because new items have no position until then.
    canvas.contentCallback = [this] (juce::Component*)
    {
        actionButtons.clear();
        rebuildAfterContentChange();
        resized();
    };

    startTimer (100);
}

void WrapperWithMenuBarBase::addActionButton (std::unique_ptr<juce::Component> item)
{
    addAndMakeVisible (actionButtons.add (std::move (item)));
}

void WrapperWithMenuBarBase::addSpacer()
{
    addActionButton (std::make_unique<juce::Component>());
    actionButtons.getLast()->setSize (10, barHeight);
}

void WrapperWithMenuBarBase::addBookmarkComboBox()
{
    auto box = std::make_unique<juce::ComboBox>();
    // laf is declared before actionButtons, so it outlives the box that uses it.
    box->setLookAndFeel (&laf);
    box->setSize (100, barHeight);
    box->onChange = [this] { bookmarkPicked(); };
    GlobalVexaLookAndFeel::setDefaultColours (*box);

    bookmarkBox = box.get();
    addActionButton (std::move (box));
    bookmarkListener.setCallback (getBookmarkValueTree(), valuetree::AsyncMode::Asynchronous, [this] (auto, bool) { refreshBookmarks(); });
    refreshBookmarks();
}

void WrapperWithMenuBarBase::refreshBookmarks()
{
    if (bookmarkBox == nullptr)
        return;

    const auto selectedId = bookmarkBox->getSelectedId();
    auto id = 0;
    bookmarkBox->clear (juce::dontSendNotification);

    // Ids start at 1, as 0 means no selection. With three bookmarks the entry for adding has id 4,
    // so a selection of 4 is dropped to 0, while 1 to 3 are kept.
    for (const auto& bookmark : getBookmarkValueTree())
        bookmarkBox->getRootMenu()->addItem (++id, bookmark["ID"].toString());

    bookmarkBox->addItem ("Add new bookmark", id + 1);
    bookmarkBox->setSelectedId (selectedId <= id ? selectedId : 0, juce::dontSendNotification);
}

void WrapperWithMenuBarBase::setSelectedBookmark (int index)
{
    // The listener is asynchronous, so a bookmark added just now may not be in the menu yet.
    refreshBookmarks();

    if (bookmarkBox != nullptr)
        bookmarkBox->setSelectedId (index + 1, juce::dontSendNotification);
}

void WrapperWithMenuBarBase::bookmarkPicked()
{
    if (bookmarkBox->getSelectedItemIndex() == bookmarkBox->getNumItems() - 1)
    {
        const auto index = createNewBookmark();
        refreshBookmarks();
        // An index of -1 becomes id 0, which leaves nothing selected.
        bookmarkBox->setSelectedId (index + 1, juce::dontSendNotification);
    }
    else if (const auto bookmark = getBookmarkValueTree().getChildWithProperty ("ID", bookmarkBox->getText()); bookmark.isValid())
    {
        bookmarkUpdated (juce::StringArray::fromTokens (bookmark["Value"].toString(), ";", ""));
    }
}

void WrapperWithMenuBarBase::paint (juce::Graphics& g)
{
    const auto bar = getLocalBounds().removeFromTop (barHeight);

    g.setColour (juce::Colour (0xff333333));
    g.fillRect (bar);
    PopupLookAndFeel::drawBarShading (g, bar);
}

void WrapperWithMenuBarBase::resized()
{
    auto area = getLocalBounds();
    auto bar = area.removeFromTop (barHeight);

    // Each item takes its width and 3 more: after widths of 24 and 10, the third item starts at 27
    // + 13 = 40.
    for (auto* item : actionButtons)
        item->setTopLeftPosition (bar.removeFromLeft (item->getWidth() + 3).getPosition());

    canvas.setBounds (area);

    if (layoutFunction)
        layoutFunction (canvas.getContent());
}

void WrapperWithMenuBarBase::timerCallback()
{
    // hasChanged() comes last because asking it can use up the change: ActionButtonBase stores the
    // new state as it compares.
    for (auto* item : actionButtons)
        if (auto* button = dynamic_cast<ButtonWithStateFunction*> (item); button != nullptr && isContentValid() && button->hasChanged())
            item->repaint();
}
} // namespace vexa
