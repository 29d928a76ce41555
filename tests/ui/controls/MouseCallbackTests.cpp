/*
 * Drives a mouse callback component with made-up mouse and file-drag input and checks which events
 * reach its listener and what they carry. The fixture is the listener itself and gathers mouse and
 * file events in one array, which takeEvents() turns into a line of words and empties. The level
 * chosen beforehand decides which inputs are reported. Menu answers arrive through the message
 * loop, so those tests pump it before they look.
 */
#include "ui/controls/MouseCallbackComponent.h"
#include "ui/tiles/TileFixture.h"

namespace vexa::test
{
namespace
{
// Holds the panel by pointer so that a test can destroy it early, even from inside its own
// callback.
struct MouseCallbacks : TileFixture, MouseCallbackComponent::Listener
{
    MouseCallbacks()
    {
        root.addAndMakeVisible (*panel);
        panel->setBounds (10, 10, 100, 50);
        panel->addMouseCallbackListener (this);
    }

    void mouseCallback (const juce::var& event) override
    {
        events.add (event);

        // Runs while the panel is still in the middle of notifying, so the panel must not touch
        // its own members after this returns.
        if (deletesPanel)
            panel.reset();
    }

    void fileCallback (const juce::var& event) override { events.add (event); }

    /** For each event since the last call, the first of those flags that is set, or "-". */
    juce::String takeEvents (std::initializer_list<const char*> flags)
    {
        juce::StringArray words;

        // Exchanging the array for an empty one means that the next call sees later events alone.
        for (const auto& event : std::exchange (events, {}))
        {
            // The order of the flags is their priority. A drag event also has "hover" set, so
            // "hover" has to come last in the list or it would hide the drag.
            const auto found = std::find_if (flags.begin(), flags.end(), [&] (const char* flag) { return (bool) event[flag]; });
            words.add (found != flags.end() ? *found : "-");
        }

        return words.joinIntoString (" ");
    }

    std::unique_ptr<MouseCallbackComponent> panel = std::make_unique<MouseCallbackComponent>();
    juce::Array<juce::var> events;
    bool deletesPanel = false;
};

TEST_F (MouseCallbacks, EachLevelReportsMore)
{
    struct Case
    {
        const char *level, *expected, *id;
    };

    // Each level with the words for enter, move, down, drag, up and exit. The "-" at the end is
    // the exit event, which has no flag set. With all callbacks the move adds a second "hover",
    // and an unknown name acts as no callbacks.
    const Case cases[] = { { "No Callbacks", "", "NoCallbacks" },
                           { "Context Menu", "", "PopupMenuOnly" },
                           { "Clicks Only", "clicked mouseUp", "ClicksOnly" },
                           { "Clicks & Hover", "hover clicked mouseUp -", "ClicksAndEnter" },
                           { "Clicks, Hover & Dragging", "hover clicked drag mouseUp -", "Drag" },
                           { "All Callbacks", "hover hover clicked drag mouseUp -", "AllCallbacks" },
                           { "Nonsense", "", "NoCallbacks" } };

    for (const auto& [level, expected, id] : cases)
    {
        panel->setCallbackLevel (level);
        Mouse (*panel).enter ({ 1, 1 }).move ({ 5, 5 }).down ({ 5, 5 }).drag ({ 20, 9 }).up().exit();
        EXPECT_EQ (takeEvents ({ "clicked", "drag", "mouseUp", "hover" }), expected) << level;
        EXPECT_EQ (MouseCallbackComponent::getCallbackLevelId (panel->getCallbackLevel()).toString(), id);
    }

    using Action = MouseCallbackComponent::Action;
    EXPECT_EQ (MouseCallbackComponent::getActionId (Action::Moved).toString(), "Moved");
    EXPECT_EQ (MouseCallbackComponent::getActionId (Action::FileDrop).toString(), "FileDrop");
    EXPECT_EQ (MouseCallbackComponent::getActionId (Action::Nothing).toString(), "Nothing");
    // Numbers outside the enumerations give an invalid identifier instead of reading past a table.
    EXPECT_FALSE (MouseCallbackComponent::getActionId ((Action) 11).isValid());
    EXPECT_FALSE (MouseCallbackComponent::getCallbackLevelId ((MouseCallbackComponent::CallbackLevel) -1).isValid());
}

TEST_F (MouseCallbacks, AnEventCarriesPositionsAndKeysAsFarAsItsLevelGoes)
{
    panel->setCallbackLevel ("All Callbacks");
    // The drag ends at x = 120, outside the panel's width of 100, which is why "insideDrag" is
    // false below.
    Mouse (*panel, juce::ModifierKeys::shiftModifier | juce::ModifierKeys::rightButtonModifier).down ({ 5, 6 }).drag ({ 120, 2 });

    // Comparing the text also fixes the order of the keys. The drag distances are measured from
    // the press: 120 - 5 = 115 and 2 - 6 = -4.
    EXPECT_EQ (juce::JSON::toString (events.getLast(), true),
               R"({"clicked": false, "doubleClick": false, "rightClick": true, "mouseUp": false, "mouseDownX": 5, "mouseDownY": 6, )"
               R"("x": 120, "y": 2, "shiftDown": true, "cmdDown": false, "altDown": false, "ctrlDown": false, "hover": true, )"
               R"("insideDrag": false, "drag": true, "isDragOnly": true, "dragX": 115, "dragY": -4})");

    panel->setCallbackLevel ("Clicks Only");
    Mouse (*panel).doubleClick ({ 5, 6 });
    EXPECT_TRUE ((bool) events.getLast()["doubleClick"]);
    // A lower level leaves the key out altogether instead of setting it to false.
    EXPECT_FALSE (events.getLast().hasProperty ("hover"));

    // Each event is an object of its own: one that a listener keeps stays as it was, and no key of a higher level lingers.
    panel->setCallbackLevel ("All Callbacks");
    events.clear();
    Mouse (*panel).click ({ 5, 6 });
    // Copying a var that holds an object shares the object. Had the component reused it for the
    // next click, "x" here would turn from 5 into 7.
    const auto kept = events.getFirst();
    ASSERT_TRUE ((bool) kept["clicked"]);

    panel->setCallbackLevel ("Clicks Only");
    events.clear();
    Mouse (*panel).click ({ 7, 8 });
    ASSERT_TRUE ((bool) events.getFirst()["clicked"]);
    EXPECT_FALSE (events.getFirst().hasProperty ("hover"));
    EXPECT_EQ ((int) kept["x"], 5);
    EXPECT_TRUE (kept.hasProperty ("hover"));
}

TEST_F (MouseCallbacks, TheMenuReportsTheChosenItem)
{
    panel->setCallbackLevel ("Context Menu");
    // The header takes no number, so "First" is 1 and "Second", inside the submenu "More", is 2.
    panel->setPopupMenuItems ({ "**Header**", "First", "More::Second" });

    // A result of 0 stands for a menu closed without a choice. It is reported too, with an empty
    // text.
    for (const auto& [choice, text] : { std::pair (2, "Second"), { 0, "" } })
    {
        // Set before the click, since the fixture answers the menu with this value.
        prompts.choice = choice;
        Mouse (*panel, juce::ModifierKeys::rightButtonModifier).click ({ 5, 5 });
        pumpPending();

        ASSERT_EQ (events.size(), 1);
        EXPECT_EQ ((int) events[0]["result"], choice);
        EXPECT_EQ (events[0]["itemText"].toString(), text);
        // Also empties the array, so that the next round again finds exactly one event.
        EXPECT_EQ (takeEvents ({ "rightClick" }), "rightClick");
    }

    panel->setUseRightClickForPopup (false);
    Mouse (*panel, juce::ModifierKeys::rightButtonModifier).click ({ 5, 5 });
    Mouse (*panel).down ({ 5, 5 });
    // Two menus came from the loop, so just one of these two presses has opened another.
    EXPECT_EQ (prompts.numMenus, 3);

    // The panel goes away before the last menu's answer is delivered, and that answer must then be
    // dropped.
    panel.reset();
    pumpPending();
    EXPECT_TRUE (events.isEmpty());
}

TEST_F (MouseCallbacks, ALongPressIsARightClickWithoutARelease)
{
    panel->setCallbackLevel ("Clicks Only");

    Mouse mouse (*panel);
    mouse.down ({ 5, 5 });
    panel->touchAndHold ({ 5, 5 });
    mouse.up();
    // The press has already been reported as a click when the hold turns it into a right click.
    // The release adds nothing, as otherwise a third word would follow.
    EXPECT_EQ (takeEvents ({ "rightClick", "clicked" }), "clicked rightClick");
}

TEST_F (MouseCallbacks, RightClickLearnTakesTheRightButtonAndALongPress)
{
    panel->setCallbackLevel ("Clicks Only");
    panel->setPopupMenuItems ({ "First" });
    panel->setUseRightClickForPopup (false);
    panel->setRightClickLearn (true);

    Mouse (*panel, juce::ModifierKeys::rightButtonModifier).down ({ 5, 5 });
    panel->touchAndHold ({ 5, 5 });
    // An empty text means that no event came at all, since one without the flag would show as "-".
    EXPECT_EQ (takeEvents ({ "clicked" }), "");
    EXPECT_EQ (prompts.numMenus, 0);

    // The left button still opens the menu, so learning takes over the right button and the long
    // press but not this one.
    Mouse (*panel).down ({ 5, 5 });
    pumpPending();
    EXPECT_EQ (prompts.numMenus, 1);
}

TEST_F (MouseCallbacks, AListenerMayDeleteTheComponent)
{
    panel->setCallbackLevel ("All Callbacks");
    // With popup data set, the press would go on to open a popup after the callback. The deleted
    // panel must not get that far.
    panel->setPopupData (json (R"({ "Type": "Spacer" })"), { 100, 100 });
    deletesPanel = true;

    Mouse (*panel).down ({ 5, 5 });
    EXPECT_FALSE (root.isShowingPopup());
}

TEST_F (MouseCallbacks, ADraggableComponentStaysInItsArea)
{
    struct Bounds : MouseCallbackComponent::RectangleConstrainer::Listener
    {
        void boundsChanged (const juce::Rectangle<int>& bounds) override { last = bounds; }
        juce::Rectangle<int> last;
    } bounds;

    panel->setDraggingEnabled (true);
    panel->setDragBounds ({ 0, 0, 200, 40 }, &bounds);
    Mouse (*panel).down ({ 5, 5 }).drag ({ 500, 5 }).up();

    // The drag asks for x = 10 + 495 = 505, held at 200 - 100 = 100. The panel is 50 high in an
    // area of 40, so its bottom edge is kept inside, which gives y = 40 - 50 = -10.
    EXPECT_EQ (panel->getBounds(), juce::Rectangle (100, -10, 100, 50));
    EXPECT_EQ (bounds.last, panel->getBounds());
    // Whatever the drag did to the stacking order, the panel is not left on top after the release.
    EXPECT_FALSE (panel->isAlwaysOnTop());
}

TEST_F (MouseCallbacks, TakesOneMatchingFile)
{
    // The ending is in capitals, while the patterns below are in small letters, so matching has to
    // ignore case.
    const juce::StringArray file ("/sounds/Hall.WAV");

    // Expected words for enter, move, exit and drop. The exit shows as "-", and the move is
    // reported at the last level alone.
    for (const auto& [level, expected] : { std::pair ("Nonsense", ""),
                                           { "Drop Only", "drop" },
                                           { "Drop & Hover", "hover - drop" },
                                           { "All Callbacks", "hover hover - drop" } })
    {
        panel->setFileCallbackLevel (level, "*.aif; *.wav");
        panel->fileDragEnter (file, 1, 1);
        panel->fileDragMove (file, 2, 2);
        panel->fileDragExit (file);
        panel->filesDropped (file, 3, 3);
        EXPECT_EQ (takeEvents ({ "drop", "hover" }), expected);
    }

    EXPECT_TRUE (panel->isInterestedInFileDrag (file));
    EXPECT_FALSE (panel->isInterestedInFileDrag ({ "/a.txt" }));
    // Both files match the pattern, yet a drag of more than one file is refused.
    EXPECT_FALSE (panel->isInterestedInFileDrag ({ "/a.wav", "/b.wav" }));

    // A level that names nothing takes no drag, whatever patterns an earlier level had.
    panel->setFileCallbackLevel ("Nonsense", "*.txt");
    EXPECT_FALSE (panel->isInterestedInFileDrag (file));
}
} // namespace
} // namespace vexa::test
