#pragma once

#include "base/async/Prompts.h"
#include "support/MessageLoop.h"
#include "support/SyntheticInput.h"
#include "ui/debugging/JavascriptCodeEditor.h"
#include "ui/widgets/JavascriptTokeniser.h"
#include "ui/widgets/layout/GlContextHolder.h"

#include <gtest/gtest.h>

namespace vexa::test
{
/** A provider of plain entries, and an API description that a test fills. */
struct TestProviderHolder final : ApiProviderBase::Holder, ApiProviderBase
{
    ApiProviderBase* getProvider() override { return this; }
    juce::ValueTree getApiDescription() const override { return api; }
    juce::String getHoverText (const juce::String& token) override { return hoverTexts[token]; }
    float getEditorFontSize() const override { return fontSize; }

    int countDebugEntries() const override { return entries.size(); }
    DebugInformationBase::Ptr getDebugEntry (int index) override { return entries[index]; }
    TypeBadge getTypeBadge (int type) const override { return defaultTypeBadge (type); }

    SettableDebugInfo& addEntry (const juce::String& name, const juce::String& value = "1")
    {
        auto* entry = new SettableDebugInfo();
        entry->name = entry->codeToInsert = name;
        entry->valueText = value;
        entry->kindText = "Variables";
        entry->type = 1;
        entries.add (entry);
        return *entry;
    }

    float fontSize = 14.0f;
    juce::ValueTree api { "Api" };
    std::map<juce::String, juce::String> hoverTexts;
    juce::ReferenceCountedArray<DebugInformationBase> entries;
};

/** Answers each menu with the next id of a queue, and keeps the menus, which point at the look of their owner: they
    must go before it. Answers each file dialog with one file. */
struct QueuedMenuPrompts final : Prompts
{
    void chooseFromMenu (const juce::PopupMenu& menu, juce::Component*, Reply<int> reply) override
    {
        menus.push_back (menu);
        const auto answer = answers.empty() ? 0 : answers.front();

        if (! answers.empty())
            answers.erase (answers.begin());

        juce::MessageManager::callAsync ([reply, answer] { reply (answer); });
    }

    void chooseFile (const FileRequest& request, Reply<std::optional<juce::File>> reply) override
    {
        titles.add (request.title);
        juce::MessageManager::callAsync ([reply, answer = file] { reply (answer); });
    }

    std::vector<int> answers;
    std::vector<juce::PopupMenu> menus;
    juce::StringArray titles;
    std::optional<juce::File> file;
};

/** The window of a menu that JUCE shows, if one is open. */
inline juce::Component* findMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->getName() == "menu")
            return window;

    return nullptr;
}

/** A window of the editing views, in which an editor shows its completion popup. */
struct EditingWindow final : juce::Component, TopLevelWindowWithOptionalOpenGL
{
};

/** A code editor in a window of its own, which takes keys through the window's peer. */
class EditorWindow : public testing::Test
{
protected:
    void open (const juce::String& text, ApiProviderBase::Holder* holder = nullptr)
    {
        document.setNewLineCharacters ("\n");
        document.replaceAllContent (text);
        document.clearUndoHistory();
        document.newTransaction();
        editor = std::make_unique<JavascriptCodeEditor> (document, &tokeniser, holder, "Editor", &prompts);
        window.setSize (700, 500);
        window.addAndMakeVisible (*editor);
        editor->setBounds (0, 0, 700, 500);
        showInWindow (window);
        editor->grabKeyboardFocus();
        ASSERT_TRUE (pumpUntil ([&] { return editor->hasKeyboardFocus (true); }));
    }

    void TearDown() override
    {
        prompts.menus.clear();
        editor.reset();
        window.removeFromDesktop();
    }

    bool key (int code, juce::ModifierKeys mods = {}, juce::juce_wchar character = 0)
    {
        return window.getPeer()->handleKeyPress (juce::KeyPress (code, mods, character));
    }

    void type (const juce::String& text)
    {
        for (auto c : text)
            key (c == '\n' ? juce::KeyPress::returnKey : (int) c, {}, c == '\n' ? 0 : c);
    }

    void caretTo (int line, int column) { editor->moveCaretTo (juce::CodeDocument::Position (document, line, column), false); }
    void select (int start, int end) { editor->setHighlightedRegion ({ start, end }); }
    std::string text() const { return document.getAllContent().toStdString(); }
    int caret() const { return editor->getCaretPos().getPosition(); }

    QueuedMenuPrompts prompts;
    juce::CodeDocument document;
    JavascriptTokeniser tokeniser;
    EditingWindow window;
    std::unique_ptr<JavascriptCodeEditor> editor;
};
} // namespace vexa::test
