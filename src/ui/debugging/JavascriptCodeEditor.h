#pragma once

#include "base/async/Prompts.h"
#include "base/debug/ApiProviderBase.h"
#include "ui/markdown/ComponentWithDocumentation.h"
#include "ui/style/look_and_feel/PopupLookAndFeel.h"
#include "ui/widgets/editors/CopyPasteTarget.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace vexa
{
class JavascriptCodeEditor;

/** What a script's holder may add to the editors of its scripts. A holder that is not one gets these defaults. */
struct ScriptEditorHooks
{
    virtual ~ScriptEditorHooks() = default;

    virtual void noteActiveEditor (JavascriptCodeEditor*, juce::CodeDocument::Position) {}
    virtual JavascriptCodeEditor* getActiveEditor() { return nullptr; }
    virtual void gotoDefinition (const juce::String& /*token*/, const juce::String& /*namespaceId*/) {}
    /** Shows that place of one of the holder's scripts in its editor: the "goto" buttons of the debugging views. */
    virtual void gotoLocation (const DebugableObjectBase::Location&) {}
    virtual bool handleEditorKeyPress (const juce::KeyPress&, juce::Component*) { return false; }
    virtual void addEditorMenuItems (juce::PopupMenu&, juce::Component*, const juce::MouseEvent&) {}
    virtual bool performEditorMenuAction (int /*menuId*/, juce::Component*) { return false; }
    virtual void drawEditorGutter (const juce::String& /*editorId*/, juce::Graphics&, juce::Component*) {}
    virtual void handleGutterClick (const juce::String& /*editorId*/, juce::Component*, const juce::MouseEvent&) {}
};

/** The editor of script source: completion from its holder's provider, automatic indentation and bracket pairs,
    comment keys, and editing of several occurrences at once. Message thread.
*/
class JavascriptCodeEditor : public juce::CodeEditorComponent,
                             public juce::SettableTooltipClient,
                             public juce::DragAndDropTarget,
                             public CopyPasteTarget,
                             public SafeChangeListener,
                             public ApiProviderBase::ApiComponentBase,
                             public ComponentWithDocumentation
{
public:
    class AutoCompletePopup;

    /** The tokeniser is not owned; the holder may be null. The context menu is asked through the prompts, or without
        them through those of the window around the editor. */
    JavascriptCodeEditor (juce::CodeDocument&, juce::CodeTokeniser*, ApiProviderBase::Holder*, const juce::String& editorId = {},
                          Prompts* prompts = nullptr);
    ~JavascriptCodeEditor() override;

    //==============================================================================
    bool keyPressed (const juce::KeyPress&) override;
    void handleReturnKey() override;
    void handleEscapeKey() override;
    void insertTextAtCaret (const juce::String&) override;
    void paintOverChildren (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

    /** The holder's font size has changed. */
    void changeListenerCallback (SafeChangeBroadcaster*) override;
    void addPopupMenuItems (juce::PopupMenu&, const juce::MouseEvent*) override;
    void performPopupMenuAction (int menuItemID) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    juce::String getObjectTypeName() override { return "Script Editor"; }
    void copyAction() override { copyToClipboard(); }
    void pasteAction() override { pasteFromClipboard(); }

    void providerWasRebuilt() override { repaint(); }

    /** The open popup's link while it is open, else none. */
    DocLink getDocumentationLink() const override;

    //==============================================================================
    static bool isTokenCharacter (juce::juce_wchar);
    juce::Range<int> getTokenRangeAtCaret() const;
    juce::String getCurrentToken() const;
    juce::String getTokenAt (juce::CodeDocument::Position) const;

    static int countBraceBalance (const juce::String& line);
    static juce::String getLeadingWhitespace (juce::String line);

    struct BlockIndentation
    {
        bool found = false;
        juce::String block, line;
    };

    BlockIndentation findBlockIndentation (juce::CodeDocument::Position, const juce::String& indentUnit) const;
    juce::String findEnclosingNamespace (juce::CodeDocument::Position) const;

    /** From "// [JSON id]" to the end of "// [/JSON id]"; empty at 0 without both markers. */
    juce::Range<int> findJSONBlockRange (const juce::String& id) const;
    bool selectJSONBlock (const juce::String& id);

    /** The prefix's text of tokenAliases, for a token with a dot; else empty. */
    juce::String resolveTokenAlias (const juce::String& token) const;

    void showCompletionPopup();
    void closeCompletionPopup (const juce::String& textToInsert);
    AutoCompletePopup* getCompletionPopup() const noexcept { return currentPopup.get(); }

    void addNextOccurrence();
    const juce::Array<juce::Range<int>>& getExtraSelections() const noexcept { return extraSelections; }

    /** The text of the hover box, empty while none is shown, and the mouse position that it stands under. */
    const juce::String& getHoverText() const noexcept { return hoverText; }
    juce::Point<int> getHoverPosition() const noexcept { return hoverPosition; }

    /** The bookmarks of the last context menu: a "//!" line's text without its marks, and its line index. */
    struct Bookmark
    {
        juce::String label;
        int line = 0;
    };

    const std::vector<Bookmark>& getBookmarks() const noexcept { return bookmarks; }
    static constexpr int bookmarkBaseId = 0x7b000;

    enum class DragState
    {
        none,
        jsonBlock, ///< the JSON block that the dragged item names is selected
        insertion  ///< the caret follows the drag
    };

    DragState getDragState() const noexcept { return dragState; }

    /** Pairs of a prefix and a text, which the completion offers; only the owner fills it. */
    juce::Array<std::pair<juce::String, juce::String>> tokenAliases;

private:
    void handleBracketPair (const juce::KeyPress&, juce::juce_wchar open, juce::juce_wchar close);
    void toggleLineComments();
    void toggleCaretLineComment();
    void mirrorBackspaceIntoExtraSelections();

    /** Ctrl+X and Ctrl+C with no selection take the caret's whole line. */
    void cutOrCopyCaretLine (bool cut);
    void rebuildBookmarks();
    void paintHoverBox (juce::Graphics&) const;

    /** Asks the provider for the text of the token under the mouse once the mouse rests, and again while there is one. */
    struct HoverTimer final : juce::Timer
    {
        explicit HoverTimer (JavascriptCodeEditor& e) : editor (e) {}
        void timerCallback() override;

        JavascriptCodeEditor& editor;
        juce::Point<int> position;
        juce::String token;
    };

    juce::String getIndentUnit() const;
    ScriptEditorHooks* getHooks() const;
    juce::Component* findLineNumberGutter() const;

    /** How much narrower than JUCE's the line-number gutter is drawn, in pixels. */
    static constexpr int lineNumberMargin = 4;

    const juce::WeakReference<ApiProviderBase::Holder> holder;
    const juce::String editorIdentifier;
    std::unique_ptr<AutoCompletePopup> currentPopup;
    juce::ComponentAnimator popupFader; // ends with the editor, as the desktop's does not
    juce::Array<juce::Range<int>> extraSelections;
    std::vector<Bookmark> bookmarks;
    DragState dragState = DragState::none;
    juce::String hoverText;
    juce::Point<int> hoverPosition;
    Prompts* const prompts;
    // Shared, and kept alive by each open menu, so that a menu that outlives its editor never points at a look gone with it.
    juce::SharedResourcePointer<PopupLookAndFeel> menuLook;
    HoverTimer hoverTimer { *this };
};

/** The completion list of the editor. It never takes the focus: the editor passes it each key first. */
class JavascriptCodeEditor::AutoCompletePopup final : public juce::Component,
                                                      public juce::ListBoxModel,
                                                      public ApiProviderBase::ApiComponentBase,
                                                      public ComponentWithDocumentation
{
public:
    struct RowInfo
    {
        juce::AttributedString description;
        juce::String codeToInsert, label, typeText, valueText, categoryText, className;
        int typeNumber = 0;

        /** The label in lower case, made when the rows are gathered, so that typing only compares. */
        juce::String searchText;

        JUCE_DECLARE_WEAK_REFERENCEABLE (RowInfo)
    };

    class InfoBox;

    AutoCompletePopup (int fontSize, JavascriptCodeEditor&, ApiProviderBase::Holder*, const juce::String& token);
    ~AutoCompletePopup() override;

    /** True when the popup took the key; the editor then does nothing more with it. */
    bool handleKeyFromEditor (const juce::KeyPress&);

    int getNumRows() override { return visibleRows.size(); }
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override { selectRowInfo (row); }
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    void providerWasCleared() override;

    DocLink getDocumentationLink() const override { return documentationLink; }
    juce::Range<int> findSelectionAfterInsert (juce::CodeDocument::Position afterInsert) const;

    void rebuildRows (const juce::String& token);
    void filterRows (const juce::String& input);
    void selectRowInfo (int index);

    int getSelectedIndex() const noexcept { return selectedIndex; }
    int getNumAllRows() const noexcept { return allRows.size(); }
    RowInfo* getVisibleRow (int index) const { return visibleRows[index].get(); }

    /** The entries below each top-level one that the walk visits; a script object may hold itself. */
    static constexpr int maximumDepth = 10;

private:
    void addDebugEntryRows (DebugInformationBase&, juce::Array<const void*>& path, const juce::String& parentName);
    void addClassRows (const juce::ValueTree& api, const juce::String& token);
    void addDottedTokenRows (const juce::ValueTree& api, const juce::String& token);
    void addApiMethodRows (const juce::ValueTree& classTree, const juce::String& filter, bool aliasMode);
    void addObjectRows (DebugableObjectBase&, const juce::String& objectName, const juce::ValueTree& api);
    ApiProviderBase* getLiveProvider() const;

    const juce::WeakReference<ApiProviderBase::Holder> holder;
    juce::String currentInput;
    juce::OwnedArray<RowInfo> allRows;
    juce::Array<juce::WeakReference<RowInfo>> visibleRows;
    const int fontSize;
    int selectedIndex = -1;
    std::unique_ptr<InfoBox> infoBox;
    std::unique_ptr<juce::ListBox> listBox;
    std::unique_ptr<juce::TextButton> helpButton;
    juce::Component::SafePointer<JavascriptCodeEditor> editor;
    DocLink documentationLink;
};

class JavascriptCodeEditor::AutoCompletePopup::InfoBox final : public juce::Component
{
public:
    void setInfo (RowInfo*);
    void paint (juce::Graphics&) override;

    juce::AttributedString text;

private:
    juce::WeakReference<RowInfo> row;
};
} // namespace vexa
