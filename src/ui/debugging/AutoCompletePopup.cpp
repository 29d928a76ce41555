/*
 * Offers completions for the token at a code editor's caret, in a filtered list below an info box.
 * Candidates are gathered into allRows from the editor's aliases, the provider's debug entries and
 * the API tree, and filterRows narrows them to visibleRows, which the list box shows. Focus stays
 * with the editor, and its keys come in through handleKeyFromEditor, which moves the selection,
 * closes the popup with or without a text to insert, or updates the rows. Rows are gathered anew
 * only when the token gains its first dot or loses its last one.
 */
#include "base/text/LinkNames.h"
#include "scripting/language/debug/DebugEntries.h"
#include "ui/debugging/EntryIdentity.h"
#include "ui/debugging/JavascriptCodeEditor.h"
#include "ui/style/Fonts.h"

namespace vexa
{
using Popup = JavascriptCodeEditor::AutoCompletePopup;

namespace
{
// The rows' panel: a shade below the popup's frame, on which their black text reads and the dark selected row stands out.
const juce::Colour darkPanelColour (0xff999999);

// Sends the focus to the editor whichever way it is moved, so that the popup does not take the
// typing away. Once the editor is gone, the pointer gives null.
struct AllToTheEditorTraverser final : juce::KeyboardFocusTraverser
{
    explicit AllToTheEditorTraverser (juce::Component* target) : editor (target) {}

    juce::Component* getDefaultComponent (juce::Component*) override { return editor; }
    juce::Component* getNextComponent (juce::Component*) override { return editor; }
    juce::Component* getPreviousComponent (juce::Component*) override { return editor; }

    juce::Component::SafePointer<juce::Component> editor;
};
} // namespace

Popup::AutoCompletePopup (int size, JavascriptCodeEditor& owner, ApiProviderBase::Holder* providerHolder, const juce::String& token)
    : ApiComponentBase (providerHolder), holder (providerHolder), fontSize (size), editor (&owner)
{
    listBox = std::make_unique<juce::ListBox> ("Completions", this);
    addAndMakeVisible (*listBox);
    // filterRows works out the popup's height with the same font size + 4, so the two must change
    // together.
    listBox->setRowHeight (std::max (1, fontSize + 4));
    listBox->getViewport()->setSingleStepSizes (20, listBox->getRowHeight());
    listBox->setColour (juce::ListBox::backgroundColourId, darkPanelColour);
    listBox->getViewport()->setScrollBarThickness (8);
    listBox->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colours::black.withAlpha ((juce::uint8) 0x99));
    listBox->getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, juce::Colours::black.withAlpha ((juce::uint8) 0x66));

    infoBox = std::make_unique<InfoBox>();
    addAndMakeVisible (*infoBox);

    helpButton = std::make_unique<juce::TextButton> ("?");
    addChildComponent (*helpButton);

    // The popup and its parts decline the focus, so that typing goes on in the editor while they
    // are open.
    listBox->setWantsKeyboardFocus (false);
    setWantsKeyboardFocus (false);
    infoBox->setWantsKeyboardFocus (false);

    // Comes last because filtering updates the list box and sets the size, and resized then places
    // both the list box and the info box.
    rebuildRows (token);
}

Popup::~AutoCompletePopup()
{
    // The popup is the list box's model, so the box is told to forget it before the popup's
    // members go.
    listBox->setModel (nullptr);
}

// Null without a holder, or while the holder has no provider, so callers must test the result each
// time.
ApiProviderBase* Popup::getLiveProvider() const { return holder != nullptr ? holder->getProvider() : nullptr; }

//==============================================================================
void Popup::rebuildRows (const juce::String& token)
{
    allRows.clear();
    visibleRows.clear();

    const auto api = holder != nullptr ? holder->getApiDescription() : juce::ValueTree();

    if (editor != nullptr)
    {
        for (const auto& [prefix, text] : editor->tokenAliases)
        {
            auto* row = allRows.add (new RowInfo());
            row->codeToInsert = row->label = prefix;
            row->className = row->valueText = text;
            row->categoryText = "Template";
        }
    }

    // A token without a dot may be the start of anything, so the debug entries and the API classes
    // are gathered. With a dot, only the members of what stands before it are of use.
    if (! token.containsChar ('.'))
    {
        // The entries are rebuilt on the scripting thread: read them only while no rebuild runs, under the read lock.
        if (auto* provider = getLiveProvider(); provider != nullptr && ! holder->isRebuildingDebugInformation())
        {
            // The lock is only tried: while a writer has it, the popup opens without these entries
            // instead of waiting.
            if (holder->getDebugLock().tryEnterRead())
            {
                for (int i = 0; i < provider->countDebugEntries(); ++i)
                {
                    if (const auto entry = provider->getDebugEntry (i))
                    {
                        // Each top-level entry starts with a path of its own, which
                        // addDebugEntryRows extends on the way down and shortens on the way back.
                        juce::Array<const void*> path;
                        addDebugEntryRows (*entry, path, {});
                    }
                }

                holder->getDebugLock().exitRead();
            }
        }

        addClassRows (api, token);
    }
    else
    {
        addDottedTokenRows (api, token);
    }

    filterRows (token);
}

void Popup::addDebugEntryRows (DebugInformationBase& entry, juce::Array<const void*>& path, const juce::String& parentName)
{
    auto* live = entry.getLiveObject();

    // Returning here leaves out the entry's children as well as its own row.
    if (live != nullptr && live->isHiddenFromCompletion())
        return;

    auto* row = allRows.add (new RowInfo());
    row->description = entry.getRichDescription();
    // A child's name and code may start from its parent's: inserted as they stand they would not be code.
    row->codeToInsert = parentName.isEmpty() ? entry.getCodeExpression() : replaceParentPlaceholder (entry.getCodeExpression(), parentName);
    row->label = parentName.isEmpty() ? entry.getNameText() : replaceParentPlaceholder (entry.getNameText(), parentName);
    row->typeText = entry.getKindText();
    row->valueText = entry.getValueText();
    row->categoryText = entry.getAuxiliaryText();
    row->typeNumber = entry.getEntryType();

    // On success the path has grown by this entry, and the removeLast at the end takes it off
    // again, so that siblings start from the same path. On failure nothing has to be undone.
    if (! enterEntryChildren (entry, path, maximumDepth))
        return;


    // The label, in which this entry's own parent name is already filled in, serves as the parent
    // name one level down, so nested names build up step by step. The row stays valid while the
    // recursion adds others, since allRows holds pointers to the rows.
    for (int i = 0; i < entry.countChildElements(); ++i)
        if (const auto child = entry.getChildElement (i))
            addDebugEntryRows (*child, path, row->label);

    path.removeLast();
}

void Popup::addClassRows (const juce::ValueTree& api, const juce::String& token)
{
    auto* provider = getLiveProvider();

    if (provider == nullptr)
        return;

    for (const auto& classTree : api)
    {
        const auto className = classTree.getType().toString();

        // An object that goes by the class's name adds the members it really has. The API methods
        // below are filtered by the token at once, the object's rows only later, in filterRows.
        if (auto* object = provider->findDebugObject (className))
            addObjectRows (*object, className, api);

        addApiMethodRows (classTree, token, false);
    }
}

void Popup::addDottedTokenRows (const juce::ValueTree& api, const juce::String& token)
{
    auto* provider = getLiveProvider();

    if (provider == nullptr)
        return;

    // The name is all that stands before the last dot: "a.b.c" looks for an object called "a.b".
    const auto objectName = token.containsChar ('.') ? token.upToLastOccurrenceOf (".", false, false) : token;
    const auto alias = editor != nullptr ? editor->resolveTokenAlias (token) : juce::String();

    // The order sets the precedence: an existing object, then an alias of the editor, then an API
    // class of that name. For a class, only the text after its name filters the methods, so
    // "Math.ab" keeps those that contain "ab". If none of the three fits, no member rows are
    // added.
    if (auto* object = provider->findDebugObject (objectName))
        addObjectRows (*object, objectName, api);
    else if (alias.isNotEmpty())
        addApiMethodRows (api.getChildWithName (alias), token, true);
    else if (const auto classTree = api.getChildWithName (objectName); classTree.isValid())
        addApiMethodRows (classTree, token.fromFirstOccurrenceOf (objectName + ".", false, false), false);
}

void Popup::addApiMethodRows (const juce::ValueTree& classTree, const juce::String& filter, bool aliasMode)
{
    const auto className = classTree.getType().toString();

    for (const auto& method : classTree)
    {
        const auto name = method["name"].toString();

        // In alias mode the filter is the token as typed, prefix included, which a method name
        // need not contain. All methods are therefore kept, and filterRows narrows them by their
        // finished labels.
        if (! filter.isEmpty() && ! name.contains (filter) && ! aliasMode)
            continue;

        auto* row = allRows.add (new RowInfo());
        row->className = className;
        row->description = createMethodDescription (method, juce::Colours::black, fonts::bold (14.0f), fonts::monospace (14.0f));
        row->codeToInsert = createMethodCallText (method, className);
        row->typeNumber = 41;

        if (aliasMode && editor != nullptr)
        {
            juce::String prefix;

            // If the token starts with several prefixes, the first one in the editor's list is
            // taken.
            for (const auto& [aliasPrefix, text] : editor->tokenAliases)
            {
                if (filter.startsWith (aliasPrefix))
                {
                    prefix = aliasPrefix;
                    break;
                }
            }

            // Keeps what follows the class name and puts the prefix in its place: with the prefix
            // "g" for the class "Graphics", the call "Graphics.fill()" becomes "g.fill()". A call
            // text that lacks the class name leaves the prefix alone.
            const auto rest = className.isEmpty() ? row->codeToInsert
                                                  : (row->codeToInsert.contains (className)
                                                         ? row->codeToInsert.fromFirstOccurrenceOf (className, false, false)
                                                         : juce::String());
            row->codeToInsert = prefix + rest;
        }

        row->label = row->codeToInsert;
    }
}

void Popup::addObjectRows (DebugableObjectBase& object, const juce::String& objectName, const juce::ValueTree& api)
{
    const auto typeName = object.getObjectName().toString();
    const auto classTree = api.getChildWithName (typeName);
    juce::Array<juce::Identifier> methodNames;
    object.listMethodNames (methodNames);

    // Described methods come first, and only those that the object itself lists. Each is struck
    // from methodNames once it has its row, so the loop after this one adds bare rows, without a
    // description, for just the names that are left.
    for (const auto& method : classTree)
    {
        // An Identifier must not be empty, so a method without a name gets a placeholder.
        const juce::Identifier name (method["name"].toString().isEmpty() ? "_" : method["name"].toString());

        if (! methodNames.contains (name))
            continue;

        auto* row = allRows.add (new RowInfo());
        row->className = typeName;
        row->description = createMethodDescription (method, juce::Colours::black, fonts::bold (14.0f), fonts::monospace (14.0f));
        row->codeToInsert = row->label = createMethodCallText (method, objectName);
        row->typeNumber = method.hasProperty ("typenumber") ? (int) method["typenumber"] : 41;
        row->categoryText = object.describeAuxiliary();
        methodNames.removeAllInstancesOf (name);
    }

    for (const auto& name : methodNames)
    {
        auto* row = allRows.add (new RowInfo());
        row->className = typeName;
        row->codeToInsert = row->label = objectName + "." + name.toString() + "()";
        row->typeNumber = 41;
        row->categoryText = object.describeAuxiliary();
    }

    juce::Array<juce::Identifier> constants;
    object.listConstantNames (constants);
    int plainIndex = 0;

    for (const auto& name : constants)
    {
        auto* row = allRows.add (new RowInfo());
        row->className = typeName;

        if (const auto member = object.createMemberInfo (name))
        {
            row->label = member->getNameText();
            row->codeToInsert = member->getCodeExpression();
            row->description = member->getRichDescription();
            row->typeNumber = member->getEntryType();
            row->typeText = member->getDataTypeText();
            row->valueText = member->getValueText();
            row->categoryText = member->getAuxiliaryText();
            // The member's own information has filled the row, so the plain name and value below
            // must not overwrite it.
            continue;
        }

        const auto value = object.getConstantAt (plainIndex++);
        row->label = row->codeToInsert = typeName + "." + name.toString();
        row->categoryText = object.describeAuxiliary();
        row->typeText = getScriptValueTypeName (value);
        row->valueText = value.toString();
    }
}

void Popup::filterRows (const juce::String& input)
{
    currentInput = input;
    visibleRows.clear();
    const auto lowerInput = input.toLowerCase();

    for (auto* row : allRows)
    {
        // The lower-case text is made once for each row and kept, because the rows are filtered
        // again as the user types.
        if (row->searchText.isEmpty() && row->label.isNotEmpty())
            row->searchText = row->label.toLowerCase();

        // Case does not matter, and the input may stand anywhere in the label: "gain" finds
        // "setGain()". An empty input shows all rows.
        if (input.isEmpty() || row->searchText.contains (lowerInput))
            visibleRows.add (row);
    }

    listBox->updateContent();

    // Three lines are for the info box, the others for the rows. With a font size of 16, 5 rows
    // need 5 * 20 + 48 = 148, which gives a height of 154. At 8 rows the sum is 208, so the height
    // stays at 206 and the list scrolls.
    const auto contentHeight = (fontSize + 4) * visibleRows.size() + 3 * fontSize;
    setSize (456, std::min (contentHeight, 200) + 6);
}

void Popup::selectRowInfo (int index)
{
    // Repaints the row that loses the selection, which must happen while selectedIndex still
    // refers to it.
    listBox->repaintRow (selectedIndex);
    selectedIndex = index;

    // An index outside the list gives null. It has been stored by then, so -1 from an empty list
    // is kept and stands for no selection.
    auto* row = visibleRows[index].get();

    if (row == nullptr)
        return;

    // Takes the name between the first dot and the bracket, such as "print" from
    // "Console.print(x)", as the anchor on the page of the row's class. A label without a dot
    // gives an empty anchor.
    const auto methodName = row->label.fromFirstOccurrenceOf (".", false, false).upToFirstOccurrenceOf ("(", false, false);
    documentationLink = DocLink (juce::File(), "scripting/scripting-api/" + normaliseLinkPath (row->className) + "#"
                                                   + normaliseLinkPath (methodName) + "/");
    listBox->selectRow (index);
    listBox->repaintRow (index);
    infoBox->setInfo (row);
}

// Returns true only for keys that the popup has used up: the plain arrows, and a return that had a
// selection. Other keys give false even when they close the popup, so that the caller can still
// let them act on the text.
bool Popup::handleKeyFromEditor (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
    const auto code = key.getKeyCode();

    if (plain && code == juce::KeyPress::upKey)
    {
        selectRowInfo (std::max (0, selectedIndex - 1));
        return true;
    }

    if (plain && code == juce::KeyPress::downKey)
    {
        // Stops at the last row. With no rows the result is -1, which selects nothing.
        selectRowInfo (std::min (selectedIndex + 1, visibleRows.size() - 1));
        return true;
    }

    if (plain && code == juce::KeyPress::F1Key)
    {
        helpButton->triggerClick();
        return false;
    }

    if (plain && code == juce::KeyPress::returnKey)
    {
        // Read into a local first, so that nothing of the popup is needed once the editor has been
        // told to close it.
        const auto hadSelection = selectedIndex >= 0;

        if (auto* row = visibleRows[selectedIndex].get(); row != nullptr && editor != nullptr)
        {
            editor->closeCompletionPopup (row->codeToInsert);
            return true;
        }

        // Without a row to insert, return just closes the popup. It counts as used only if
        // something had been selected, so otherwise it can still break the line.
        if (editor != nullptr)
            editor->closeCompletionPopup ({});

        return hadSelection;
    }

    // These keys end a token, so the popup closes and inserts nothing. The two characters are
    // tested without regard to modifiers, because a bracket needs shift on many keyboards.
    if ((plain && (code == juce::KeyPress::spaceKey || code == juce::KeyPress::tabKey)) || key.getTextCharacter() == ';'
        || key.getTextCharacter() == '(')
    {
        if (editor != nullptr)
            editor->closeCompletionPopup ({});

        return false;
    }

    if (editor == nullptr)
        return false;

    // The key has not changed the document yet, so the token is worked out as it is about to be:
    // from "ab", a typed "c" gives "abc" and a backspace gives "a".
    const auto range = editor->getTokenRangeAtCaret();
    auto& document = editor->getDocument();
    auto text = document.getTextBetween (juce::CodeDocument::Position (document, range.getStart()),
                                         juce::CodeDocument::Position (document, range.getEnd()));

    if (plain && code == juce::KeyPress::backspaceKey)
        text = text.length() < 2 ? juce::String() : text.dropLastCharacters (1);
    else if (key.getTextCharacter() != 0)
        text << juce::String::charToString (key.getTextCharacter());

    // The first dot changes where candidates come from: going from "Math" to "Math." gathers them
    // anew, while going from "Math.a" to "Math.ab" filters the rows at hand.
    if (currentInput.containsChar ('.') != text.containsChar ('.'))
        rebuildRows (text);
    else
        filterRows (text);

    return false;
}

void Popup::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    // The row is tested as it is for the return key, since the list may have changed under the
    // mouse.
    if (auto* info = visibleRows[row].get(); info != nullptr && editor != nullptr)
        editor->closeCompletionPopup (info->codeToInsert);
}

void Popup::providerWasCleared()
{
    // These rows came from the provider's data and must not be offered any longer. If the list box
    // still asks for one, paintListBoxItem finds null and draws nothing.
    allRows.clear();
    visibleRows.clear();
}

// Decides from the last inserted character what to select next: after a closing bracket the
// arguments, after a line break an empty range just behind the last tab before it, and otherwise
// nothing. It expects the position right after the inserted text.
juce::Range<int> Popup::findSelectionAfterInsert (juce::CodeDocument::Position afterInsert) const
{
    auto position = afterInsert.movedBy (-1);

    if (position.getCharacter() == ')')
    {
        const auto closing = position.getPosition();
        position.moveBy (-1);

        // An empty pair of brackets has no argument to select.
        if (position.getCharacter() == '(')
            return {};

        // Walks back to the nearest opening bracket, but not beyond the start of the line.
        while (position.getCharacter() != '(' && position.getIndexInLine() > 0)
            position.moveBy (-1);

        // For "f(a, b)" with the f at position 10, the brackets are at 11 and 16. The range from
        // 12 to 16 then covers "a, b", ready to be typed over.
        const auto start = position.getPosition() + 1;
        return { start, std::max (closing, start) };
    }

    if (position.getCharacter() == '\n')
    {
        while (position.getCharacter() != '\t' && position.getPosition() > 0)
            position.moveBy (-1);

        return juce::Range<int>::emptyRange (position.getPosition() + 1);
    }

    return {};
}

//==============================================================================
void Popup::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffbbbbbb));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);
}

void Popup::resized()
{
    const auto w = getWidth(), h = getHeight();
    // A frame of 3 units stays free around the parts. With a font size of 16 the info box spans 3
    // to 45, and the list runs from 51 to 3 units above the bottom.
    infoBox->setBounds (3, 3, w - 6, 3 * fontSize - 6);
    listBox->setBounds (3, 3 * fontSize + 3, w - 6, h - 3 * fontSize - 6);
}

std::unique_ptr<juce::ComponentTraverser> Popup::createKeyboardFocusTraverser()
{
    return std::make_unique<AllToTheEditorTraverser> (editor.getComponent());
}

void Popup::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool selected)
{
    auto* row = visibleRows[rowNumber].get();

    if (row == nullptr)
        return;

    g.fillAll (selected ? juce::Colour (0xff333333) : darkPanelColour);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x1a));
    g.drawHorizontalLine (0, 0.0f, (float) width);

    if (selected)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
        g.drawHorizontalLine (0, 0.0f, (float) width);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x1a));
        g.drawHorizontalLine (height - 1, 0.0f, (float) width);
    }

    // Stays transparent without a provider, so the row is still drawn and its label keeps its
    // place.
    auto badge = juce::Colours::transparentBlack;

    if (auto* provider = getLiveProvider())
        badge = provider->getTypeBadge (row->typeNumber).colour;

    g.setColour (badge);
    g.fillRoundedRectangle (1.0f, 1.0f, (float) height - 2.0f, (float) height - 2.0f, 4.0f);

    const auto font = fonts::monospace ((float) fontSize);
    g.setFont (font);
    g.setColour (selected ? juce::Colours::white : juce::Colours::black.withAlpha ((juce::uint8) 0xb2));
    g.drawText (row->label, height + 2, 1, width - height - 4, height - 2, juce::Justification::centredLeft, true);

    const auto labelWidth = (int) font.getStringWidthFloat (row->label);

    // The category is drawn only if more than 50 units of the popup remain beside the label. At a
    // width of 456, a label of 390 leaves 56 and shows it, while one of 400 leaves 46 and does
    // not.
    if (row->categoryText.isNotEmpty() && getWidth() - (labelWidth + 10) > 50)
    {
        g.setFont (fonts::regular (13.0f));
        g.setColour ((selected ? juce::Colours::white : juce::Colours::black).withAlpha ((juce::uint8) 0x80));
        g.drawText (row->categoryText, height + labelWidth + 10, 1, width - height - 4, height - 2, juce::Justification::centredLeft, true);
    }
}

//==============================================================================
void Popup::InfoBox::setInfo (RowInfo* shown)
{
    // Null is stored too, and paint then draws just the background.
    row = shown;

    if (shown == nullptr)
        return;

    // Rows without a description, such as those of the editor's aliases, show their type and value
    // instead.
    if (shown->description.getNumAttributes() > 0)
    {
        text = shown->description;
    }
    else
    {
        text.clear();
        text.append ("Type: ", fonts::bold (14.0f), juce::Colours::black);
        text.append (shown->typeText, fonts::monospace (14.0f), juce::Colours::black);
        text.append (" Value: ", fonts::bold (14.0f), juce::Colours::black);
        text.append (shown->valueText, fonts::monospace (14.0f), juce::Colours::black);
        text.setJustification (juce::Justification::centredLeft);
    }

    // Set after both branches, because copying a description replaces the wrapping along with the
    // text.
    text.setWordWrap (juce::AttributedString::byWord);
    repaint();
}

void Popup::InfoBox::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x33));

    if (row == nullptr)
        return;

    // Used when the box has no popup around it or the popup has no provider to ask.
    TypeBadge badge { 'U', juce::Colours::white };

    if (auto* view = findParentComponentOfClass<AutoCompletePopup>())
        if (auto* provider = view->getLiveProvider())
            badge = provider->getTypeBadge (row->typeNumber);

    // Centred by height: in a box 42 high the square spans 9 to 33. It ends at 29 on the right,
    // clear of the text, which starts at 37.
    const juce::Rectangle<float> square (5.0f, (float) (getHeight() / 2 - 12), 24.0f, 24.0f);
    g.setColour (badge.colour);
    g.fillRoundedRectangle (square, 5.0f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x66));
    g.drawRoundedRectangle (square, 5.0f, 1.0f);

    g.setFont (fonts::bold (14.0f));
    g.setColour (juce::Colours::white);
    g.drawText (juce::String::charToString (badge.letter), square, juce::Justification::centred, true);

    text.draw (g, juce::Rectangle<int> (37, 2, getWidth() - 37, getHeight() - 4).toFloat());
}
} // namespace vexa
