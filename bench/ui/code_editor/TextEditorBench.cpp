// A keystroke with its repaint, in a short file and in a long one: the cost should not grow with the file.

#include "ui/code_editor/TextEditor.h"

#include <benchmark/benchmark.h>

namespace
{
juce::String makeScript (int numLines)
{
    juce::StringArray lines;

    for (int i = 0; i < numLines; ++i)
        lines.add (i % 10 == 0 ? "function f" + juce::String (i) + " (a, b)" : i % 10 == 1 ? "{" : i % 10 == 9 ? "}"
                                                                           : "    var x = a + b * " + juce::String (i) + "; // sum");

    return lines.joinIntoString ("\n");
}

void keystrokeWithRepaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::CodeDocument code;
    code.replaceAllContent (makeScript ((int) state.range (0)));
    vxed::TextDocument document (code);
    vxed::TextEditor editor (document);
    editor.setSize (900, 700);

    auto line = (int) state.range (0) / 2 + 3;
    document.setSelections ({ vxed::Selection ({ line, 8 }) }, false);
    editor.ensureCaretVisible();

    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    bool type = true;

    for (auto _ : state)
    {
        // Typing and deleting in turn keeps the file as it was.
        if (type)
            editor.keyPressed (juce::KeyPress ('q', {}, 'q'));
        else
            editor.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));

        type = ! type;
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
    }
}

BENCHMARK (keystrokeWithRepaint)->Arg (200)->Arg (20000)->Unit (benchmark::kMicrosecond);
} // namespace
