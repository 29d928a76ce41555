/*
 * Types into a script editor and checks the completion popup that Escape opens: which rows it
 * lists, how typing filters them, what Return inserts and how rows and the information box are
 * painted. Rows come from two sources in the holder, the live entries a test adds and a small API
 * tree of classes and methods, and also from the editor's aliases. A test fills the holder first,
 * then opens the code, places the caret and opens the popup, because the rows are gathered at that
 * point. Later keys go through the editor, which keeps the popup up to date or closes it.
 */
#include "EditorTesting.h"
#include "data/VariantBuffer.h"
#include "support/Painting.h"
#include "ui/style/Fonts.h"

namespace vexa
{
namespace
{
// Gives the tests below an editor window and a holder whose API has one class, "Content", with one
// method. That method is why "Content.getConstantValue(int index)" turns up in lists for which a
// test added no such entry.
class CompletionWindow : public test::EditorWindow
{
protected:
    CompletionWindow()
    {
        // The tree's shape is what the popup reads: a node named after the class, with "method"
        // children that carry name, arguments and description as properties.
        juce::ValueTree content ("Content");
        juce::ValueTree method ("method");
        method.setProperty ("name", "getConstantValue", nullptr).setProperty ("arguments", "(int index)", nullptr);
        method.setProperty ("description", "Gives a constant.", nullptr);
        content.appendChild (method, nullptr);
        holder.api.appendChild (content, nullptr);
    }

    // Opens the popup by key, as a user would. The editor owns the result, so the reference is
    // good only until a key closes the popup.
    JavascriptCodeEditor::AutoCompletePopup& openPopup()
    {
        key (juce::KeyPress::escapeKey);
        auto* popup = editor->getCompletionPopup();

        // Throws because GoogleTest's fatal assertions need a function that returns void. The
        // exception ends the test before a null popup is used.
        if (popup == nullptr)
            throw std::runtime_error ("no popup");

        return *popup;
    }

    // Labels of the rows that pass the current filter, in display order. Rows that are gathered
    // but filtered out don't count in getNumRows.
    juce::StringArray visibleLabels (JavascriptCodeEditor::AutoCompletePopup& popup)
    {
        juce::StringArray labels;

        for (int i = 0; i < popup.getNumRows(); ++i)
            labels.add (popup.getVisibleRow (i)->label);

        return labels;
    }

    test::TestProviderHolder holder;
};
} // namespace

TEST_F (CompletionWindow, EscapeListsEveryRowThatContainsTheTokenInAnyCase)
{
    for (auto* name : { "Console", "icon", "reconnect", "other", "CONFIG", "cone" })
        holder.addEntry (name);

    open ("Con", &holder);
    caretTo (0, 3);
    auto& popup = openPopup();

    EXPECT_TRUE (popup.isVisible());
    // "other" drops out because it lacks "con". The method stays, as its label has "Con" in both
    // "Content" and "getConstantValue".
    EXPECT_EQ (visibleLabels (popup), (juce::StringArray { "Console", "icon", "reconnect", "CONFIG", "cone", "Content.getConstantValue(int index)" }));

    // The popup keeps the rows; typing only filters them.
    const auto gathered = popup.getNumAllRows();
    // The token is now "Cons", found in "Console" and in "getConstantValue", but no longer in
    // "icon", "reconnect", "CONFIG" or "cone".
    type ("s");
    EXPECT_EQ (visibleLabels (popup), (juce::StringArray { "Console", "Content.getConstantValue(int index)" }));
    // Two rows of 18 plus a fixed 48 give 84. With the single row left further down it is 18 + 48
    // = 66, while the width doesn't change.
    EXPECT_EQ (popup.getHeight(), 84);
    type ("o");
    EXPECT_EQ (visibleLabels (popup), (juce::StringArray { "Console" }));
    // The number of gathered rows is unchanged after both filter steps, so a shorter token can
    // bring rows back without a new search.
    EXPECT_EQ (popup.getNumAllRows(), gathered);
    EXPECT_EQ (popup.getWidth(), 456);
    EXPECT_EQ (popup.getHeight(), 66);

    test::savePicture (test::paintToImage (window), "CompletionPopupFiltered");
}

TEST_F (CompletionWindow, TwelveRowsCapTheHeightAt206)
{
    // The twelve names all contain "co". The API method adds no thirteenth row, because its label
    // has "Co" and "Con" with a capital only.
    for (int i = 0; i < 12; ++i)
        holder.addEntry ("control" + juce::String (i));

    open ("co", &holder);
    caretTo (0, 2);
    auto& popup = openPopup();
    EXPECT_EQ (popup.getNumRows(), 12);
    EXPECT_EQ (popup.getWidth(), 456);
    // Uncapped, twelve rows would need 12 * 18 + 48 = 264 pixels.
    EXPECT_EQ (popup.getHeight(), 206);
    test::savePicture (test::paintToImage (window), "CompletionPopupTwelveRows");
}

TEST_F (CompletionWindow, DownAndReturnInsertTheCallAndSelectItsArguments)
{
    open ("x = Con", &holder);
    caretTo (0, 7);
    auto& popup = openPopup();
    ASSERT_EQ (visibleLabels (popup), (juce::StringArray { "Content.getConstantValue(int index)" }));

    // Nothing is selected when the popup opens, so the first Down lands on row 0 and not on row 1.
    EXPECT_TRUE (key (juce::KeyPress::downKey));
    EXPECT_EQ (popup.getSelectedIndex(), 0);
    EXPECT_TRUE (key (juce::KeyPress::returnKey));

    EXPECT_EQ (text(), "x = Content.getConstantValue(int index)");
    // "x = " takes 4 characters and "Content.getConstantValue(" another 25, so the arguments start
    // at 29. "int index" has 9 characters and ends at 38. Being selected, it is replaced by what
    // is typed next.
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (29, 38));
    // Inserting closes the popup, so the reference from openPopup must not be used from here on.
    EXPECT_EQ (editor->getCompletionPopup(), nullptr);
}

TEST_F (CompletionWindow, AfterACallWithoutArgumentsTheCaretStaysAtItsEndAndAfterACallbackItGoesIntoTheBody)
{
    // A second class beside "Content", added before the popup opens. One of its methods takes
    // nothing, the other a function.
    juce::ValueTree panel ("Panel");
    juce::ValueTree repaint ("method"), timer ("method");
    repaint.setProperty ("name", "repaint", nullptr).setProperty ("arguments", "()", nullptr);
    timer.setProperty ("name", "setTimerCallback", nullptr).setProperty ("arguments", "(var f)", nullptr);
    panel.appendChild (repaint, nullptr);
    panel.appendChild (timer, nullptr);
    holder.api.appendChild (panel, nullptr);

    // The third string is the text that should stand before the caret, so its length gives the
    // expected position: 15 for "Panel.repaint()", and 37 for the callback, which is just after
    // the tab in the empty body.
    for (const auto& [typed, inserted, caretAfter] : { std::tuple ("Panel.rep", "Panel.repaint()", "Panel.repaint()"),
                                                       { "Panel.setT", "Panel.setTimerCallback(function()\n{\n\t\n});\n",
                                                         "Panel.setTimerCallback(function()\n{\n\t" } })
    {
        open (typed, &holder);
        caretTo (0, (int) strlen (typed));
        auto& popup = openPopup();
        // The typed start has to leave a single row, so that one Down is sure to pick the intended
        // method.
        ASSERT_EQ (popup.getNumRows(), 1) << typed;
        key (juce::KeyPress::downKey);
        key (juce::KeyPress::returnKey);

        EXPECT_EQ (text(), inserted);
        // Unlike a call with plain arguments, neither form leaves a selection behind.
        EXPECT_TRUE (editor->getHighlightedRegion().isEmpty()) << typed;
        EXPECT_EQ (caret(), (int) juce::String (caretAfter).length()) << typed;
    }
}

TEST_F (CompletionWindow, InsideANamespaceTheChosenNameLosesItsPrefix)
{
    holder.addEntry ("N.value");
    open ("// top\nnamespace N\n{\n    var a = va\n}", &holder);
    // Rows count from 0, so row 3 is the line with "var a". Its 12 characters up to the value and
    // the "va" put the caret at 14.
    caretTo (3, 14);
    openPopup();
    key (juce::KeyPress::downKey);
    key (juce::KeyPress::returnKey);
    // The entry is "N.value", but the caret is between the braces of namespace N, where "value"
    // alone is enough.
    EXPECT_EQ (text(), "// top\nnamespace N\n{\n    var a = value\n}");
}

TEST_F (CompletionWindow, ReturnWithoutASelectionClosesWithoutInsertingAndIsTyped)
{
    holder.addEntry ("counter");
    open ("cou", &holder);
    caretTo (0, 3);
    openPopup();

    // No Down came before, so there is no row to insert. The key then does its usual work and adds
    // the line break after "cou".
    key (juce::KeyPress::returnKey);
    EXPECT_EQ (editor->getCompletionPopup(), nullptr);
    EXPECT_EQ (text(), "cou\n");
}

TEST_F (CompletionWindow, ABlankATabASemicolonOrABracketClosesThePopupAndIsStillTyped)
{
    holder.addEntry ("counter");

    // The editor types a Tab as blanks up to the next stop.
    for (const auto& [code, character, expected] : { std::tuple (' ', ' ', "cou "), { juce::KeyPress::tabKey, '\t', "cou " },
                                                     { ';', ';', "cou;" }, { '(', '(', "cou()" } })
    {
        open ("cou", &holder);
        caretTo (0, 3);
        auto& popup = openPopup();
        // A row is selected on purpose: these keys must not insert it, or the text would begin
        // with "counter".
        key (juce::KeyPress::downKey);
        ASSERT_EQ (popup.getSelectedIndex(), 0);

        key (code, {}, character);
        EXPECT_EQ (editor->getCompletionPopup(), nullptr) << expected;
        EXPECT_EQ (text(), expected);
    }
}

TEST_F (CompletionWindow, UpAndDownStopAtTheEndsAndTheChosenRowLinksToItsMethodsPage)
{
    holder.addEntry ("Control");
    open ("Con", &holder);
    caretTo (0, 3);
    auto& popup = openPopup();
    ASSERT_EQ (visibleLabels (popup), (juce::StringArray { "Control", "Content.getConstantValue(int index)" }));

    // With nothing selected, Up also goes to the first row, and it can't move above it.
    EXPECT_TRUE (key (juce::KeyPress::upKey));
    EXPECT_EQ (popup.getSelectedIndex(), 0);

    // Three steps down from row 0 in a list of two rows: the selection reaches row 1 and stays
    // there instead of wrapping round.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (key (juce::KeyPress::downKey));

    EXPECT_EQ (popup.getSelectedIndex(), 1);
    // The link is made from the class and method names in lower case, with the method as the
    // anchor on the page of its class.
    EXPECT_EQ (popup.getDocumentationLink().toString (DocLink::Format::Full), "/scripting/scripting-api/content#getconstantvalue");
}

TEST_F (CompletionWindow, ADotRebuildsTheRowsForTheObjectBeforeIt)
{
    holder.addEntry ("Content");
    open ("Content", &holder);
    caretTo (0, 7);
    auto& popup = openPopup();
    // The entry has the same name as the API class. While the token is the bare name, the entry is
    // listed alone, although the method's label contains the token too.
    EXPECT_EQ (visibleLabels (popup), (juce::StringArray { "Content" }));

    // "Content." names a class of the API description: the rows are now its methods only.
    type (".");
    EXPECT_EQ (visibleLabels (popup), (juce::StringArray { "Content.getConstantValue(int index)" }));

    // Deleting the dot has to gather the rows again as well. The same popup serves throughout, so
    // the reference stays good.
    key (juce::KeyPress::backspaceKey);
    EXPECT_EQ (visibleLabels (popup), (juce::StringArray { "Content" }));
}

TEST_F (CompletionWindow, AnAliasIsOfferedAsATemplateAndAfterItsDotGivesTheMethodsOfItsClassUnderItsOwnName)
{
    open ("co", &holder);
    // The alias has to be there before the popup opens, since that is when the rows are gathered.
    editor->tokenAliases.add ({ "co", "Content" });
    caretTo (0, 2);
    auto& popup = openPopup();
    // The class's methods are matched with their case: "co" names none of them.
    ASSERT_EQ (visibleLabels (popup), (juce::StringArray { "co" }));

    const auto* alias = popup.getVisibleRow (0);
    EXPECT_EQ (alias->codeToInsert, "co");
    EXPECT_EQ (alias->categoryText, "Template");
    EXPECT_EQ (alias->className + " " + alias->valueText, "Content Content");

    type (".");
    // The label and the inserted code carry the alias, as the script knows the object by that
    // name, while className still gives the real class.
    ASSERT_EQ (visibleLabels (popup), (juce::StringArray { "co.getConstantValue(int index)" }));
    EXPECT_EQ (popup.getVisibleRow (0)->className, "Content");
    key (juce::KeyPress::downKey);
    key (juce::KeyPress::returnKey);
    EXPECT_EQ (text(), "co.getConstantValue(int index)");
}

TEST_F (CompletionWindow, AnObjectThatHoldsItselfGivesAFiniteList)
{
    // An entry that is its own child. Following children without a limit would never end.
    struct SelfHolding final : DebugInformationBase
    {
        juce::String getNameText() const override { return "%PARENT%.self"; }
        juce::String getCodeExpression() const override { return "loop.self"; }
        int countChildElements() const override { return 1; }
        Ptr getChildElement (int) override { return this; }
        DebugableObjectBase* getLiveObject() override { return nullptr; }
    };

    holder.entries.add (new SelfHolding());
    open ("self", &holder);
    caretTo (0, 4);
    auto& popup = openPopup();
    // One row for the entry itself and at most one for each further level, down to the maximum
    // depth.
    EXPECT_LE (popup.getNumAllRows(), JavascriptCodeEditor::AutoCompletePopup::maximumDepth + 1);
}

TEST_F (CompletionWindow, AChildRowNamesItsParentInItsLabelAndInTheCodeItInserts)
{
    // An entry with one optional child. A null child ends the chain, and the child count follows
    // from it.
    struct Entry final : DebugInformationBase
    {
        Entry (juce::String n, juce::String c, Ptr child = nullptr) : name (std::move (n)), code (std::move (c)), only (std::move (child)) {}
        juce::String getNameText() const override { return name; }
        juce::String getCodeExpression() const override { return code; }
        int countChildElements() const override { return only != nullptr ? 1 : 0; }
        Ptr getChildElement (int) override { return only; }
        DebugableObjectBase* getLiveObject() override { return nullptr; }
        juce::String name, code;
        Ptr only;
    };

    // "%PARENT%" stands for the finished name of the entry above, so it builds up over the levels:
    // "Reverb", then "Reverb.mix", then "Reverb.mix.dry".
    holder.entries.add (new Entry ("Reverb", "Reverb", new Entry ("%PARENT%.mix", "%PARENT%.mix", new Entry ("%PARENT%.dry", "%PARENT%.dry"))));
    open ("Reverb", &holder);
    caretTo (0, 6);
    auto& popup = openPopup();
    ASSERT_EQ (visibleLabels (popup), (juce::StringArray { "Reverb", "Reverb.mix", "Reverb.mix.dry" }));
    EXPECT_EQ (popup.getVisibleRow (1)->codeToInsert, "Reverb.mix");
    EXPECT_EQ (popup.getVisibleRow (2)->codeToInsert, "Reverb.mix.dry");

    // The first Down selects row 0, so the third reaches row 2, the innermost entry.
    for (int i = 0; i < 3; ++i)
        key (juce::KeyPress::downKey);

    key (juce::KeyPress::returnKey);
    EXPECT_EQ (text(), "Reverb.mix.dry");
}

TEST_F (CompletionWindow, AnObjectsConstantsAreTypedAsTheScriptNamesThem)
{
    // An object with three constants of different types, listed in the same order as the values
    // that getConstantAt gives for them.
    struct Store final : DebugableObjectBase
    {
        juce::Identifier getObjectName() const override { return "Store"; }
        void listConstantNames (juce::Array<juce::Identifier>& names) const override { names.addArray ({ "samples", "gain", "name" }); }

        juce::var getConstantAt (int index) const override
        {
            // The array is built anew for each call and the chosen value is copied out. The index
            // has to be 0 to 2.
            return std::array<juce::var, 3> { juce::var (new VariantBuffer (4)), 0.5, "Hall" }[(size_t) index];
        }
    } store;

    holder.entries.add (new ObjectDebugInformation (&store, -1));
    open ("Store.", &holder);
    caretTo (0, 6);
    auto& popup = openPopup();
    ASSERT_EQ (visibleLabels (popup), (juce::StringArray { "Store.samples", "Store.gain", "Store.name" }));

    juce::StringArray types;

    for (int i = 0; i < popup.getNumRows(); ++i)
        types.add (popup.getVisibleRow (i)->typeText);

    // The buffer object, 0.5 and "Hall" are shown under the type names a script writer knows.
    EXPECT_EQ (types, (juce::StringArray { "Buffer", "double", "String" }));
}

TEST_F (CompletionWindow, NothingIsGatheredWhileTheEntriesAreRebuilt)
{
    holder.addEntry ("counter");
    open ("cou", &holder);
    caretTo (0, 3);

    {
        // The rebuild lasts as long as this object. Escape must open nothing meanwhile, because
        // the entries are in flux.
        const ApiProviderBase::Holder::ScopedDebugRebuild rebuild (holder);
        key (juce::KeyPress::escapeKey);
        EXPECT_EQ (editor->getCompletionPopup(), nullptr);
    }

    // The same key works once the block has ended, so the refusal came from the rebuild and not
    // from the code or the caret.
    key (juce::KeyPress::escapeKey);
    EXPECT_NE (editor->getCompletionPopup(), nullptr);
}

TEST_F (CompletionWindow, ARowShowsItsLabelInDarkTextAndItsCategoryOnlyWhereThereIsRoom)
{
    holder.addEntry ("gainValue").kindText = "Variables";
    open ("gain", &holder);
    caretTo (0, 4);
    auto& popup = openPopup();
    ASSERT_EQ (popup.getNumRows(), 1);
    // Set directly in the gathered row, so the painted text is known and doesn't depend on how a
    // category is derived.
    popup.getVisibleRow (0)->categoryText = "Category";

    // Paints one row straight into a clear image the size of a row, without the list box, so the
    // selected state can be chosen freely.
    const auto paintRow = [&popup] (bool selected)
    {
        juce::Image image (juce::Image::ARGB, 450, 18, true);
        juce::Graphics g (image);
        popup.paintListBoxItem (0, g, 450, 18, selected);
        return image;
    };

    const auto plain = paintRow (false);
    test::savePicture (plain, "CompletionRow");
    // This pixel lies far to the right of the texts, so it shows the row's background.
    EXPECT_EQ (plain.getPixelAt (440, 9), juce::Colour (0xff999999));
    // The exact shape of the glyphs depends on font rendering. The checks therefore count pixels
    // of the text colour within an area instead of comparing single ones.
    EXPECT_GT (test::countPixels (plain, { 20, 2, 90, 14 }, juce::Colour (0xff2e2e2e), 40), 10); // the label
    EXPECT_GT (test::countPixels (plain, { 110, 2, 80, 14 }, juce::Colour (0xff4c4c4c), 50), 5); // the category

    const auto selected = paintRow (true);
    EXPECT_EQ (selected.getPixelAt (440, 9), juce::Colour (0xff333333));
    EXPECT_GT (test::countPixels (selected, { 20, 2, 90, 14 }, juce::Colours::white, 40), 10);

    // In a popup too narrow for it the category is left out.
    popup.setSize (120, popup.getHeight());
    // The image is still 450 wide, so it is the popup's own width of 120 that decides.
    const auto narrow = paintRow (false);
    EXPECT_EQ (test::countPixels (narrow, { 110, 2, 80, 14 }, juce::Colour (0xff4c4c4c), 50), 0);
}
} // namespace vexa

namespace vexa
{
TEST_F (CompletionWindow, TheInformationBoxDescribesTheChosenRowUnderItsBadge)
{
    using Popup = JavascriptCodeEditor::AutoCompletePopup;

    // The two entries differ in type, which picks the badge, and in whether they bring a
    // description of their own.
    holder.addEntry ("gainValue", "0.5").type = 0;
    auto& described = holder.addEntry ("gainTable", "[1, 2]");
    described.type = 3;
    described.description.append ("A table of gains", fonts::regular (14.0f), juce::Colours::red);

    open ("gain", &holder);
    caretTo (0, 4);
    auto& popup = openPopup();
    ASSERT_EQ (popup.getNumRows(), 2);

    Popup::InfoBox* box = nullptr;

    for (auto* child : popup.getChildren())
        if (auto* found = dynamic_cast<Popup::InfoBox*> (child))
            box = found;

    ASSERT_NE (box, nullptr);

    // The centre of the badge's square lies under its letter: its colour is read near its corner.
    const auto badgeColour = [box]
    {
        // The box is painted again at each call, so the lambda gives the badge for the row that is
        // selected at that time.
        const auto image = test::paintToImage (*box);
        return image.getPixelAt (8, box->getHeight() / 2 - 9);
    };

    key (juce::KeyPress::downKey);
    // A reference into the box, so the later checks see the text change with the selection. In
    // this test it hides the fixture's text() function.
    const auto& text = box->text;
    EXPECT_EQ (text.getText(), "Type: Variables Value: 0.5");
    ASSERT_EQ (text.getNumAttributes(), 4);

    const juce::StringArray runs { "Type: ", "Variables", " Value: ", "0.5" };

    // The runs alternate: even ones are headings in bold, odd ones are values in monospace.
    for (int i = 0; i < 4; ++i)
    {
        const auto& run = text.getAttribute (i);
        EXPECT_EQ (text.getText().substring (run.range.getStart(), run.range.getEnd()), runs[i]);
        EXPECT_EQ (run.font, i % 2 == 0 ? fonts::bold (14.0f) : fonts::monospace (14.0f)) << i;
        EXPECT_EQ (run.colour, juce::Colours::black) << i;
    }

    EXPECT_EQ (text.getJustification(), juce::Justification::centredLeft);
    const auto plainBadge = badgeColour();
    test::savePicture (test::paintToImage (*box), "CompletionInfoBoxPlain");
    // Comparing channels tests the hue without fixing an exact shade: type 0 leans to red, type 3
    // further down to blue.
    EXPECT_GT (plainBadge.getRed(), 2 * plainBadge.getBlue()) << "the badge of type 0";

    // A row with a description of its own shows that, under the badge of its type.
    key (juce::KeyPress::downKey);
    // The entry's own description replaces the generated line of type and value, and keeps the
    // colour it was given.
    EXPECT_EQ (text.getText(), "A table of gains");
    EXPECT_EQ (text.getAttribute (0).colour, juce::Colours::red);
    const auto describedBadge = badgeColour();
    EXPECT_GT (describedBadge.getBlue(), 2 * describedBadge.getRed()) << "the badge of type 3";

    // No row leaves the text, and draws no badge.
    box->setInfo (nullptr);
    EXPECT_EQ (text.getText(), "A table of gains");
    // Without a badge its place has the same colour as the corner of the box.
    EXPECT_EQ (badgeColour(), test::paintToImage (*box).getPixelAt (1, 1));
}
} // namespace vexa
