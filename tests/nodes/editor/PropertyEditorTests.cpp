/*
 * Drives property rows, the editor that lays them out, node entry rows and the parameter popup
 * against small value trees, and checks both directions: an edit in a widget reaches the tree with
 * the right type, and a change of the tree shows in the widget. Some of this happens inside the
 * call and is checked on the next line; the rest goes through the message loop, so those checks
 * wait in pumpUntil. The PropertyEditors tests use the shared fixture and its network, while the
 * PropertyRows tests make their own data. Tests that press keys first put their component in a
 * window, because keyboard focus needs one.
 */
#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/ParameterPopup.h"
#include "nodes/editor/ParameterSlider.h"
#include "nodes/editor/PropertyEditor.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "support/Painting.h"
#include "ui/widgets/ComponentTree.h"
#include "ui/widgets/layout/ZoomableViewport.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace vexa::test
{
using namespace nodalis;

using PropertyEditors = EditorFixture;

TEST (PropertyRows, AColourShowsAsHexAndTypedHexIsStoredAsAnInteger)
{
    // The colour starts as a decimal string, as it would after loading from XML: 4278190335 is
    // 0xFF0000FF, an opaque blue.
    juce::ValueTree data ("Node", { { "NodeColour", "4278190335" } });
    ColourSelectorPropertyComponent row (data, "NodeColour", nullptr);
    auto& label = row.getColourComp().getLabel();

    EXPECT_EQ (label.getText(), "#FF0000FF");

    // The synchronous notification runs the row's handler before setText returns, so the next
    // lines can read the tree without pumping. The expected 2164195328 is 0x80FF0000, which is too
    // large for a signed 32-bit integer; stored as 64 bits it stays positive.
    label.setText ("#80FF0000", juce::sendNotificationSync);
    EXPECT_TRUE (data["NodeColour"].isInt64());
    EXPECT_EQ ((juce::int64) data["NodeColour"], (juce::int64) 2164195328);

    // Six digits give no alpha, and the row shows the stored colour only after its next refresh.
    label.setText ("FF0000", juce::sendNotificationSync);
    EXPECT_EQ ((juce::int64) data["NodeColour"], (juce::int64) 0x00ff0000);
    row.refresh();
    EXPECT_EQ (label.getText(), "#00FF0000");
}

TEST (PropertyRows, EachIdGetsItsKindOfRow)
{
    // Both SplitSignal ids hold a bool and Bypassed holds one too, yet they do not all get a
    // toggle. The id decides the kind of row, not the type of the stored value.
    juce::ValueTree data ("Node", { { "NodeColour", 0 },
                                    { "MaxValue", 1.0 },
                                    { "SplitSignal", true },
                                    { "core.clone.SplitSignal", true },
                                    { "Comment", "" },
                                    { "Bypassed", false } });

    EXPECT_NE (dynamic_cast<ColourSelectorPropertyComponent*> (createPropertyComponent (data, "NodeColour", nullptr).get()), nullptr);
    EXPECT_NE (dynamic_cast<SliderWithLimit*> (createPropertyComponent (data, "MaxValue", nullptr).get()), nullptr);

    auto toggle = createPropertyComponent (data, "SplitSignal", nullptr);
    ASSERT_NE (dynamic_cast<ToggleButtonPropertyComponent*> (toggle.get()), nullptr);
    EXPECT_EQ (dynamic_cast<ToggleButtonPropertyComponent&> (*toggle).getButton().getButtonText(), "Enabled");
    // Every row hears of a change of the tree before the call that made it returns.
    data.setProperty ("SplitSignal", false, nullptr);
    EXPECT_EQ (dynamic_cast<ToggleButtonPropertyComponent&> (*toggle).getButton().getButtonText(), "Disabled");

    // A click stores the new state as a bool, and the row relabels itself from the stored value.
    dynamic_cast<ToggleButtonPropertyComponent&> (*toggle).getButton().triggerClick();
    // triggerClick posts the click to the message loop, so neither the stored value nor the new
    // label is there when it returns. Asking for isBool as well catches a state written back as a
    // number or a string.
    EXPECT_TRUE (pumpUntil ([&] { return data["SplitSignal"].isBool() && (bool) data["SplitSignal"]; }));
    EXPECT_TRUE (
        pumpUntil ([&] { return dynamic_cast<ToggleButtonPropertyComponent&> (*toggle).getButton().getButtonText() == "Enabled"; }));

    // The row is chosen by the whole id; only its label is the part after the last dot.
    auto dotted = createPropertyComponent (data, "core.clone.SplitSignal", nullptr);
    ASSERT_NE (dynamic_cast<juce::TextPropertyComponent*> (dotted.get()), nullptr);
    EXPECT_EQ (dotted->getName(), "SplitSignal");
    EXPECT_FALSE (dynamic_cast<juce::TextPropertyComponent&> (*dotted).isTextEditorMultiLine());

    auto comment = createPropertyComponent (data, "Comment", nullptr);
    auto* text = dynamic_cast<juce::TextPropertyComponent*> (comment.get());
    ASSERT_NE (text, nullptr);
    EXPECT_TRUE (text->isTextEditorMultiLine());

    // A text row hears of a change of the tree before the call that made it returns.
    struct Heard : juce::Label::Listener
    {
        void labelTextChanged (juce::Label* label) override { texts.add (label->getText()); }
        juce::StringArray texts;
    } heard;

    // The first child of a text row is its label, and listening there shows when the row takes
    // over a new text.
    for (auto* row : { comment.get(), dotted.get() })
    {
        auto* label = dynamic_cast<juce::Label*> (row->getChildComponent (0));
        ASSERT_NE (label, nullptr);
        label->addListener (&heard);
    }

    data.setProperty ("Comment", "Changed", nullptr);
    data.setProperty ("core.clone.SplitSignal", "Copy", nullptr);
    // No message loop has run since the two changes, so both texts must have arrived inside
    // setProperty. The exact string also shows that each row reported its own change once and
    // stayed quiet about the other's.
    EXPECT_EQ (heard.texts.joinIntoString ("|"), "Changed|Copy");

    // An id without a special row falls back to a single-line text, even though this value is a
    // bool.
    auto bypass = createPropertyComponent (data, "Bypassed", nullptr);
    ASSERT_NE (dynamic_cast<juce::TextPropertyComponent*> (bypass.get()), nullptr);
    EXPECT_FALSE (dynamic_cast<juce::TextPropertyComponent&> (*bypass).isTextEditorMultiLine());
    EXPECT_EQ (bypass->getName(), "Bypassed");
}

TEST (PropertyRows, ATypedMaximumBeyondTheRangeWidensTheSliderWithTheTypedPrecision)
{
    juce::ValueTree data ("Parameter", { { "MinValue", 20.0 }, { "MaxValue", 20000.0 }, { "StepSize", 0.01 } });
    SliderWithLimit maxRow (data, "MaxValue", nullptr);
    auto& slider = maxRow.getSlider();

    // The range starts at zero, not at the parameter's MinValue of 20, and ends at the edited
    // value itself.
    EXPECT_EQ (slider.getMinimum(), 0.0);
    EXPECT_EQ (slider.getMaximum(), 20000.0);

    // Parsing a text has side effects: it widens the range to hold the number and sets the
    // interval from the decimals typed. Here 25000 lies above the old maximum of 20000, so the
    // maximum follows it. The parsed value is returned unchanged.
    EXPECT_EQ (slider.getValueFromText ("25000"), 25000.0);
    EXPECT_EQ (slider.getMaximum(), 25000.0);
    // The interval is one decimal finer than the typed text: none typed gives 0.1, and the three
    // of 0.125 give 0.0001 below.
    EXPECT_DOUBLE_EQ (slider.getInterval(), 0.1);

    slider.getValueFromText ("0.125");
    EXPECT_DOUBLE_EQ (slider.getInterval(), 0.0001);

    // Widening works downwards as well: -5 lies below the minimum of 0 and becomes the new
    // minimum.
    slider.getValueFromText ("-5");
    EXPECT_EQ (slider.getMinimum(), -5.0);
    // A whole number keeps one decimal. The decimals shown depend on the size of the number:
    // 9.0005 keeps its four, while 20000.0004 and -12.0005 are cut to one. The negative case shows
    // that the sign does not keep a large number from being shortened.
    EXPECT_EQ (slider.getTextFromValue (5.0), "5.0");
    EXPECT_EQ (slider.getTextFromValue (0.25), "0.25");
    EXPECT_EQ (slider.getTextFromValue (20000.0004), "20000.0");
    EXPECT_EQ (slider.getTextFromValue (-12.0005), "-12.0");
    EXPECT_EQ (slider.getTextFromValue (9.0005), "9.0005");

    // The mirror image of the case above: a negative value is the lower end and zero the upper, so
    // -100 gives -100 to 0.
    juce::ValueTree negative ("Parameter", { { "MinValue", -100.0 }, { "MaxValue", 0.0 }, { "Value", -50.0 } });
    SliderWithLimit minRow (negative, "MinValue", nullptr);
    EXPECT_EQ (minRow.getSlider().getMinimum(), -100.0);
    EXPECT_EQ (minRow.getSlider().getMaximum(), 0.0);
    EXPECT_EQ (minRow.getName(), "MinValue");
}

TEST (PropertyRows, ABipolarRangeDrawsTheBarFromTheMiddle)
{
    SliderWithLimit::SliderWithLimitSetter slider;
    slider.setSize (106, 20); // inset a pixel on each side, the look-and-feel gets 104: a bar area 100 wide, its middle at 52

    // The columns in the bar's colour, as first .. one past the last.
    const auto span = [&slider] (double start, double end, double value)
    {
        slider.setRange (start, end);
        // The value is set without notification, because only the drawing is examined here.
        slider.setValue (value, juce::dontSendNotification);
        juce::Image image (juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
        {
            // The inner scope ends the Graphics before the pixels are read, so the drawing is
            // complete in the image by then.
            juce::Graphics g (image);
            slider.paint (g);
        }

        // Starts empty, and stays so if no pixel matches. The first match sets it and later ones
        // extend it, so a gap inside the bar would still count as part of one span.
        juce::Range<int> columns;

        // Row 10 is half way down the 20 pixel high slider, away from its upper and lower edges.
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, 10) == juce::Colour (0xff646464))
                columns = columns.isEmpty() ? juce::Range<int> (x, x + 1) : columns.getUnionWith ({ x, x + 1 });

        return columns;
    };

    // The outer end fits the value's proportion of the range times the 100 pixels of the area. On
    // -1 to 1, 0.5 is at 0.75, hence column 75; -0.5 is at 0.25, hence 25; and 0 is at 0.5, hence
    // 50, which leaves two columns up to the middle at 52.
    EXPECT_EQ (span (-1.0, 1.0, 0.5), juce::Range<int> (52, 75)); // right of the middle, to three quarters of the width
    EXPECT_EQ (span (-1.0, 1.0, -0.5), juce::Range<int> (25, 52)); // left of it
    EXPECT_EQ (span (-1.0, 1.0, 0.0), juce::Range<int> (50, 52)); // zero counts as negative
    EXPECT_EQ (span (0.0, 1.0, 0.5), juce::Range<int> (2, 52)); // a range on one side starts at the left
}

TEST (PropertyRows, TwoColumnsOfThreeRowsAreAsHighAsTheFirstAndTheThird)
{
    juce::ValueTree data ("Node", { { "A", "1" }, { "B", "2" }, { "C", "3" } });
    // The empty list leaves no property out, so the three ids of the tree give three rows.
    PropertyEditor editor (nullptr, true, data, {}, false);
    auto& rows = editor.getPanel().getProperties();
    ASSERT_EQ (rows.size(), 3);

    EXPECT_EQ (editor.getWidth(), 400);
    // Rows 0 and 1 share the first line and row 2 has the second to itself. The height is
    // therefore the sum of two rows, 25 + 25, and not of three.
    EXPECT_EQ (editor.getHeight(), rows[0]->getPreferredHeight() + rows[2]->getPreferredHeight());

    // Laid out by hand, since the editor is in no window. The two columns are 200 wide each, and
    // the odd last row takes the full 400.
    editor.resized();
    EXPECT_EQ (rows[0]->getBounds(), juce::Rectangle<int> (0, 0, 200, 25));
    EXPECT_EQ (rows[1]->getBounds(), juce::Rectangle<int> (200, 0, 200, 25));
    EXPECT_EQ (rows[2]->getBounds(), juce::Rectangle<int> (0, 25, 400, 25));

    // With every id of the tree in the list no row is left, and the height falls to zero.
    PropertyEditor hidden (nullptr, false, data, { "A", "B", "C" }, false);
    EXPECT_EQ (hidden.getHeight(), 0);
}

TEST_F (PropertyEditors, EscapeInATextRowRestoresTheStoredText)
{
    build (makeNode ("container.chain", "net", { makeNode ("core.gain", "gain1") }));
    juce::ValueTree data ("Node", { { "Name", "stored" } });
    auto row = createPropertyComponent (data, "Name", nullptr);
    row->setSize (300, 25);
    // The row needs a window: the key below is handed to its peer, and the text editor must hold
    // the focus to receive it.
    showInWindow (*row);

    auto* label = dynamic_cast<juce::Label*> (row->getChildComponent (0));
    ASSERT_NE (label, nullptr);
    label->showEditor();
    auto* editor = label->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // Set without a change message, so the text exists only in the open editor and Escape has
    // something to discard.
    editor->setText ("typed", false);

    // The key enters at the window's peer, which passes it to the focused component, the way a key
    // from the system would arrive.
    ASSERT_TRUE (row->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (label->getText(), "stored");
    // Checked beside the label, because a row could show the old text and still have written the
    // typed one.
    EXPECT_EQ (data["Name"].toString(), "stored");
}

TEST_F (PropertyEditors, TheParameterPopupHasAKnobForEachRootParameterAndFollowsTheRoot)
{
    auto root = makeNode ("container.chain", "net", { makeNode ("core.gain", "gain1") });
    juce::ValueTree parameters ("Parameters");

    // The five parameters go into the tree before build, so the network exists with them from the
    // start.
    for (const auto* id : { "P1", "P2", "P3", "P4", "P5" })
        parameters.addChild (juce::ValueTree ("Parameter", { { "ID", id }, { "MinValue", 0.0 }, { "MaxValue", 1.0 }, { "Value", 0.0 } }),
                             -1, nullptr);

    root.addChild (parameters, -1, nullptr);
    build (root);

    ParameterPopup popup (network.get());
    EXPECT_EQ (popup.getName(), "net Parameters");
    // Five knobs of 128 pixels make 640. The height of 96 is a knob of 76 with 10 pixels above and
    // below.
    EXPECT_EQ (popup.getWidth(), 640);
    EXPECT_EQ (popup.getHeight(), 96);
    ASSERT_EQ (popup.getSliders().size(), 5);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (popup.getSliders()[i]->getBounds(), juce::Rectangle<int> (128 * i, 10, 128, 76));

    // The parameter is added to the live tree behind the popup's back. The popup picks it up
    // through the message loop and grows by one knob, to 6 * 128 = 768.
    network->getRootNode()->getParameterTree().addChild (
        juce::ValueTree ("Parameter", { { "ID", "P6" }, { "MinValue", 0.0 }, { "MaxValue", 1.0 }, { "Value", 0.0 } }), -1, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return popup.getSliders().size() == 6; }));
    EXPECT_EQ (popup.getWidth(), 768);

    // Drops the fixture's reference while the popup is still open. The popup has to let go of its
    // knobs by itself, which also shows that it does not keep the network going.
    network = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { return popup.getSliders().isEmpty(); }));
    // The note is the only thing it paints then.
    const auto image = paintToImage (popup);
    // Looks for the note's faint white in a strip of 200 by 20 around the centre. A minimum count
    // is used instead of an exact picture because glyph edges differ between font renderers.
    EXPECT_GT (
        countPixels (image, image.getBounds().withSizeKeepingCentre (200, 20), juce::Colours::white.withAlpha ((juce::uint8) 0x4c), 40),
        10);
}
} // namespace vexa::test

namespace vexa::test
{
namespace
{
/** A holder whose processor runs a script with one-argument inline functions. */
struct ScriptedHolder : NetworkHolderEffect
{
    using NetworkHolderEffect::NetworkHolderEffect;

    // The network in the test below is built on this holder, which is how a row that is given just
    // a node gets to the functions of this script.
    VexaJavascriptEngine* getScriptEngine() override { return engine.get(); }

    std::unique_ptr<VexaJavascriptEngine> engine = std::make_unique<VexaJavascriptEngine> (this);
};
} // namespace

TEST_F (PropertyEditors, ACallbackEntryOffersTheScriptsOneArgumentFunctionsAndOtherEntriesAText)
{
    ScriptedHolder scripted (&controller);
    // The script has to run before the row is made, since the box is filled from the functions
    // that the engine knows. It offers one function that fits, one with two arguments, and one
    // that fits inside a namespace.
    ASSERT_TRUE (
        scripted.engine->runCode ("inline function first (x) {}; inline function two (a, b) {}; namespace N { inline function one (a) {} }")
            .wasOk());

    // Declared after the holder, so the network is destroyed first and its holder outlives it.
    nodalis::DspNetwork::Ptr own (new nodalis::DspNetwork (scripted, makeNetwork ("net", makeNode ("container.chain", "net")), false));
    auto* root = own->getRootNode();
    juce::ValueTree entry ("Property", { { "ID", "core.script.Callback" }, { "Value", "N.one" } });

    nodalis::NodePropertyComponent row (root, entry);
    EXPECT_EQ (row.getName(), "core.script.Callback");
    // The row's first child is a wrapper, and the control itself is the wrapper's first child. The
    // other entry rows in these tests are taken apart the same way.
    auto* box = dynamic_cast<juce::ComboBox*> (row.getChildComponent (0)->getChildComponent (0));
    ASSERT_NE (box, nullptr);
    // Two of the three functions are offered: the one with two arguments is missing, and the one
    // in the namespace carries its prefix. That prefixed name is also what the entry stores.
    ASSERT_EQ (box->getNumItems(), 2);
    EXPECT_EQ (box->getItemText (0), "first");
    EXPECT_EQ (box->getItemText (1), "N.one");
    EXPECT_EQ (box->getText(), "N.one");

    // A choice in the box is stored as its text.
    box->setSelectedId (1, juce::sendNotificationSync);
    // Item ids in a ComboBox start at 1, because 0 means that nothing is selected. Id 1 is
    // therefore the item at index 0, "first".
    EXPECT_EQ (entry["Value"].toString(), "first");

    juce::ValueTree toggleEntry ("Property", { { "ID", "core.oscillator.UseFreqDomain" }, { "Value", false } });
    nodalis::NodePropertyComponent toggleRow (root, toggleEntry);
    auto* button = dynamic_cast<juce::TextButton*> (toggleRow.getChildComponent (0)->getChildComponent (0));
    ASSERT_NE (button, nullptr);
    // This button reads "Enabled" while the stored value is still false, where a
    // ToggleButtonPropertyComponent reads "Disabled".
    EXPECT_EQ (button->getButtonText(), "Enabled");
    button->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return (bool) toggleEntry["Value"]; }));
}
} // namespace vexa::test

namespace vexa::test
{
TEST (PropertyRows, AnEditorOverTheGraphOpensInTheViewportAroundItsSource)
{
    auto canvas = std::make_unique<juce::Component>();
    canvas->setSize (800, 600);
    // A child on the stack: the canvas refers to it without owning it. It is declared before the
    // viewport, so the viewport and the canvas it owns are gone before the knob is.
    juce::Component knob;
    knob.setBounds (100, 50, 48, 48);
    canvas->addAndMakeVisible (knob);

    ZoomableViewport viewport (std::move (canvas));
    viewport.setSize (400, 300);

    auto editor = std::make_unique<juce::Label>();
    // The pointer is kept before ownership moves away, so the popup's content can be compared with
    // it afterwards.
    auto* shown = editor.get();
    EXPECT_TRUE (nodalis::showInZoomableViewport (&knob, std::move (editor)));
    EXPECT_EQ (viewport.getPopupContent(), shown);

    juce::Component loose;
    // A source outside a viewport, or no source at all, gives false, which tells the caller that
    // the editor was not shown there. The popup that is already open stays as it was.
    EXPECT_FALSE (nodalis::showInZoomableViewport (&loose, std::make_unique<juce::Label>()));
    EXPECT_FALSE (nodalis::showInZoomableViewport (nullptr, std::make_unique<juce::Label>()));
    EXPECT_EQ (viewport.getPopupContent(), shown);
}
} // namespace vexa::test

namespace vexa::test
{
TEST (PropertyRows, AnEntryTextKeepsWhatWasTypedWhenItsRowCloses)
{
    juce::ValueTree entry ("Property", { { "ID", "core.file.Name" }, { "Value", "stored" } });

    {
        // A plain text entry works without a node. The block around the row is the point of the
        // test: leaving it destroys the row, which is the closing that has to store the text.
        nodalis::NodePropertyComponent row (nullptr, entry);
        auto* text = dynamic_cast<juce::TextEditor*> (row.getChildComponent (0)->getChildComponent (0));
        ASSERT_NE (text, nullptr);
        EXPECT_EQ (text->getText(), "stored");

        // A change from elsewhere reaches the text through the message loop, hence the wait. It
        // also makes the stored text differ from the first one, so the last check cannot be met by
        // an old value.
        entry.setProperty ("Value", "elsewhere", nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return text->getText() == "elsewhere"; }));

        // No change message is sent, and the tree still holds "elsewhere" on the next line. The
        // text that is found after the block can thus come only from the destruction of the row.
        text->setText ("typed", false);
        EXPECT_EQ (entry["Value"].toString(), "elsewhere");
    }

    EXPECT_EQ (entry["Value"].toString(), "typed");
}
} // namespace vexa::test

namespace vexa::test
{
TEST (PropertyRows, AnEntryTextIsStoredOnReturnAndOnFocusLossAndEscapeBringsBackTheStoredText)
{
    juce::ValueTree entry ("Property", { { "ID", "core.file.Name" }, { "Value", "stored" } });
    nodalis::NodePropertyComponent row (nullptr, entry);
    row.setSize (300, 25);
    // Keyboard focus works only in a window, and this test depends on gaining and losing it.
    showInWindow (row);

    auto* text = dynamic_cast<juce::TextEditor*> (row.getChildComponent (0)->getChildComponent (0));
    ASSERT_NE (text, nullptr);

    // The editor tells its listeners of Return, Escape and focus loss asynchronously.
    WindowMouse (*text).click ({ 20.0f, 12.0f });
    ASSERT_TRUE (pumpUntil ([&] { return text->hasKeyboardFocus (false); }));

    // Selecting the whole text makes the typed characters replace it instead of being inserted
    // into it.
    text->selectAll();
    typeText (*text, "typed");
    EXPECT_EQ (text->getText(), "typed");
    ASSERT_TRUE (pressKey (*text, juce::KeyPress::escapeKey));
    EXPECT_TRUE (pumpUntil ([&] { return text->getText() == "stored"; }));
    // Escape leaves the tree alone; it only brings the editor back to what the tree holds.
    EXPECT_EQ (entry["Value"].toString(), "stored");

    text->selectAll();
    typeText (*text, "returned");
    ASSERT_TRUE (pressKey (*text, juce::KeyPress::returnKey));
    EXPECT_TRUE (pumpUntil ([&] { return entry["Value"].toString() == "returned"; }));

    text->selectAll();
    typeText (*text, "left");
    // Typing alone stores nothing, so "returned" from the step before is still there until the
    // focus leaves.
    EXPECT_EQ (entry["Value"].toString(), "returned");
    text->giveAwayKeyboardFocus();
    EXPECT_TRUE (pumpUntil ([&] { return entry["Value"].toString() == "left"; }));
}

TEST (PropertyRows, AClickOnAColourOpensASelectorBesideItInTheViewportWhoseChoiceIsStored)
{
    // The cast keeps the colour a positive 64-bit number, the form in which the row also writes
    // it.
    juce::ValueTree data ("Node", { { "NodeColour", (juce::int64) 0xff102030 } });
    auto canvas = std::make_unique<juce::Component>();
    canvas->setSize (800, 600);
    auto row = std::make_unique<ColourSelectorPropertyComponent> (data, "NodeColour", nullptr);
    auto& colourRow = *row;
    colourRow.setBounds (100, 50, 200, 25);
    auto& comp = colourRow.getColourComp();
    comp.setBounds (0, 0, 200, 25);
    canvas->addAndMakeVisible (colourRow);

    ZoomableViewport viewport (std::move (canvas));
    viewport.setSize (500, 400);
    showInWindow (viewport);

    // Searches anew on each call instead of keeping a pointer, because the box appears and
    // disappears while messages are pumped.
    const auto findBox = [&] { return vexa::findDescendant<juce::CallOutBox> (viewport); };
    Mouse (comp).click ({ 150.0f, 12.0f });
    ASSERT_TRUE (pumpUntil ([&] { return findBox() != nullptr; }));

    auto* selector = vexa::findDescendant<juce::ColourSelector> (*findBox());
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (selector->getCurrentColour(), juce::Colour (0xff102030));
    // The box is compared in the viewport's coordinates, into which the colour field is converted.
    // The margin of 40 pixels leaves room for the arrow and the gap between the two.
    EXPECT_TRUE (findBox()->getBounds().intersects (viewport.getLocalArea (&comp, comp.getLocalBounds()).expanded (40)));

    selector->setCurrentColour (juce::Colour (0x80ff0000));
    // The type is part of the condition, so a colour written as a string would not pass, even with
    // the same number.
    EXPECT_TRUE (pumpUntil ([&] { return data["NodeColour"].isInt64() && (juce::int64) data["NodeColour"] == (juce::int64) 0x80ff0000; }));

    // Dismissing closes the box through the message loop. The wait makes sure it is gone before
    // the viewport and the row it belongs to are destroyed.
    findBox()->dismiss();
    EXPECT_TRUE (pumpUntil ([&] { return findBox() == nullptr; }));
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (PropertyEditors, TheParameterPopupOfARootWithoutParametersIsTwoKnobsWideAndShowsItsNote)
{
    build (makeNode ("container.chain", "net", { makeNode ("core.gain", "gain1") }));

    ParameterPopup popup (network.get());
    EXPECT_TRUE (popup.getSliders().isEmpty());
    // Without knobs the popup keeps the width of two, 2 * 128 = 256, which leaves room for the
    // note. The height is the same as with knobs.
    EXPECT_EQ (popup.getWidth(), 256);
    EXPECT_EQ (popup.getHeight(), 96);

    const auto image = paintToImage (popup);
    savePicture (image, "parameter_popup_empty");
    EXPECT_GT (
        countPixels (image, image.getBounds().withSizeKeepingCentre (200, 20), juce::Colours::white.withAlpha ((juce::uint8) 0x4c), 40),
        10);
}
} // namespace vexa::test
