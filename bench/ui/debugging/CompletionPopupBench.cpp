// A keystroke in the completion popup over 2000 entries: one that only filters the rows, against one that gathers them
// again because a "." came or went. The first should cost at most half of the second.

#include "ui/debugging/JavascriptCodeEditor.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace vexa;

struct ManyEntries final : ApiProviderBase::Holder, ApiProviderBase
{
    ManyEntries()
    {
        // Every third entry is a control, from control0 to control1998, which makes 667 of them
        // against 1333 values. The text "con" that the popup starts with is therefore the start of
        // only a third of the names.
        for (int i = 0; i < 2000; ++i)
        {
            auto* entry = new SettableDebugInfo();
            entry->name = entry->codeToInsert = (i % 3 == 0 ? "control" : "value") + juce::String (i);
            entry->valueText = juce::String (i);
            entries.add (entry);
        }
    }

    ApiProviderBase* getProvider() override { return this; }
    int countDebugEntries() const override { return entries.size(); }
    DebugInformationBase::Ptr getDebugEntry (int index) override { return entries[index]; }

    juce::ReferenceCountedArray<DebugInformationBase> entries;
};

// The keys alternate, so the second has to undo the first; otherwise the text would grow with the
// number of passes and the passes would not be alike. The time reported is the mean over both
// keys.
void keystroke (benchmark::State& state, juce::KeyPress first, juce::KeyPress second)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ManyEntries holder;
    juce::CodeDocument document;
    document.replaceAllContent ("con");
    JavascriptCodeEditor editor (document, nullptr, &holder);
    editor.setSize (600, 400);
    // Puts the caret behind the three letters, in line with the "con" given to the popup.
    editor.moveCaretTo (juce::CodeDocument::Position (document, 3), false);
    JavascriptCodeEditor::AutoCompletePopup popup (14, editor, &holder, "con");
    bool useFirst = true;

    for (auto _ : state)
    {
        popup.handleKeyFromEditor (useFirst ? first : second);
        useFirst = ! useFirst;
    }
}

void keystrokeThatFilters (benchmark::State& state)
{
    keystroke (state, juce::KeyPress ('a', {}, 'a'), juce::KeyPress (juce::KeyPress::backspaceKey));
}

void keystrokeThatRebuilds (benchmark::State& state)
{
    // Both keys belong to the case measured: one brings the ".", the other takes it away.
    keystroke (state, juce::KeyPress ('.', {}, '.'), juce::KeyPress (juce::KeyPress::backspaceKey));
}

BENCHMARK (keystrokeThatFilters)->Unit (benchmark::kMicrosecond);
BENCHMARK (keystrokeThatRebuilds)->Unit (benchmark::kMicrosecond);
} // namespace
