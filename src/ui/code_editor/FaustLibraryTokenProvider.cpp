/*
 * Fills a completion list with the vocabulary of Faust: library functions parsed from text
 * compiled into the program, composition operators, and snippets for controls and iterations. They
 * are added in that order, and a token's constructor settles its colour, priority and Markdown
 * help text. After that a token answers queries: whether the typed text matches, what to insert
 * and which parts are arguments. Library and operator tokens share one rule for leaving out a
 * prefix that is already typed, while snippets build a call from a name and a list of argument
 * names.
 */
#include "ui/code_editor/FaustLibraryTokenProvider.h"

#include "ui/code_editor/SimpleDocumentTokenProvider.h"
#include "ui/code_editor/TextEditor.h"

#include <CodeEditorData.h>

namespace vxed
{
namespace
{
/** Where the published library documentation lives; each function's section is a path below it. */
constexpr auto documentationSite = "https://faustlibraries.grame.fr";

juce::String quoteLine (const juce::String& code, const juce::String& description)
{
    // Two spaces before the line feed make a hard line break in Markdown; without them the
    // description would run on in the same line as the code.
    return "> `" + code + "`  \n" + description;
}

/** After the last full stop once the input holds one, so that "os." followed by a word inserts the rest. */
juce::String insertTextFor (const juce::String& insertText, const juce::String& input)
{
    // Both texts need a full stop before anything is cut. For "os.osc(freq)", the input "os.o"
    // gives "osc(freq)", while the input "osc" gives the whole text, prefix included.
    if (! input.containsChar ('.') || ! insertText.containsChar ('.'))
        return insertText;

    return insertText.fromLastOccurrenceOf (".", false, false);
}
} // namespace

// Parses a line-based format: "#" starts a comment, "@" names the library for the lines after it,
// and other lines hold a name, a usage and an anchor separated by tabs. An "@" line must therefore
// come before its functions, or their links lack the library part.
juce::Array<FaustLibraryTokenProvider::LibraryEntry> FaustLibraryTokenProvider::createLibraryTable()
{
    juce::Array<LibraryEntry> table;
    auto text = juce::String::fromUTF8 (vexa_code_editor_data::FaustLibrary_txt, vexa_code_editor_data::FaustLibrary_txtSize);
    juce::String library;

    for (auto& line : juce::StringArray::fromLines (text))
    {
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;

        if (line.startsWithChar ('@'))
        {
            library = line.substring (1).trim();
            continue;
        }

        // Reading a StringArray past its end yields an empty string, so a line may leave out the
        // usage and the anchor.
        auto fields = juce::StringArray::fromTokens (line, "\t", {});
        LibraryEntry e;
        e.name = fields[0];
        e.usage = fields[1];
        // Without an anchor of its own, an entry gets one from its name in lower case with the
        // full stops removed. Under "@oscillators", the name "os.osc" ends up at
        // "/libs/oscillators/#ososc".
        auto anchor = fields[2].isNotEmpty() ? fields[2] : e.name.toLowerCase().replace (".", "");
        e.link = juce::String (documentationSite) + "/libs/" + library + "/#" + anchor;
        table.add (e);
    }

    return table;
}

FaustLibraryTokenProvider::LibraryToken::LibraryToken (const LibraryEntry& e) : Token (e.name)
{
    // An entry without a usage inserts its bare name, so choosing it still writes something.
    insertText = e.usage.isEmpty() ? e.name : e.usage;
    colour = juce::Colour (0xff772299);
    priority = 5;
    helpText = "`" + e.usage + "`  \nReference: [" + e.name + "](" + e.link + ")";
}

// With the previous token "os." and the input "osc", the text "os.osc" passes the prefix test and
// only "osc" is compared with the input. A previous token that doesn't begin the name rules the
// entry out, so functions of other libraries drop away after a prefix.
bool FaustLibraryTokenProvider::LibraryToken::matches (const juce::String& input, const juce::String& previousToken, int) const
{
    if (previousToken.isEmpty())
        return inputMatchesText (input, text);

    if (! text.startsWith (previousToken))
        return false;

    return inputMatchesText (input, text.substring (previousToken.length()));
}

juce::String FaustLibraryTokenProvider::LibraryToken::getInsertText (const juce::String& input) const
{
    return insertTextFor (insertText, input);
}

FaustLibraryTokenProvider::OperatorToken::OperatorToken (const juce::String& symbol, const juce::String& example,
                                                         const juce::String& description)
    : Token (symbol), insertText (example)
{
    colour = juce::Colour (0xff44aa99);
    priority = 1000;
    helpText = quoteLine (insertText, description);
}

// Finds the operands by their letters, taking the first occurrence of each. "(A <: B)" gives the
// ranges 1 to 2 and 6 to 7; "@(A)" has no B and gives just 2 to 3. An example expression must
// therefore hold no other capital A or B ahead of its operands.
juce::Array<juce::Range<int>> FaustLibraryTokenProvider::OperatorToken::getArgumentRanges (const juce::String&) const
{
    juce::Array<juce::Range<int>> ranges;

    for (auto c : { 'A', 'B' })
        if (auto i = insertText.indexOfChar (c); i >= 0)
            ranges.add ({ i, i + 1 });

    return ranges;
}

juce::String FaustLibraryTokenProvider::OperatorToken::getInsertText (const juce::String& input) const
{
    // The examples passed in by addTokens contain no full stop, so they are inserted whole and the
    // offsets from getArgumentRanges fit the inserted text.
    return insertTextFor (insertText, input);
}

template <int QuoteFirst>
FaustLibraryTokenProvider::UISnippet<QuoteFirst>::UISnippet (const juce::String& name, const juce::String& description,
                                                             const juce::StringArray& names)
    : Token (name), argumentNames (names)
{
    colour = juce::Colour (QuoteFirst ? 0xff8833aa : 0xff1499cc);
    priority = QuoteFirst ? 50 : 60;
    // Needs the name and argumentNames, which the initialiser list has set by now. The help shows
    // the very text that will be inserted.
    helpText = quoteLine (getInsertText ({}), description);
}

template <int QuoteFirst>
juce::String FaustLibraryTokenProvider::UISnippet<QuoteFirst>::getInsertText (const juce::String&) const
{
    // Works on a copy, because the quotes are added at each call and would pile up in the member.
    juce::StringArray args (argumentNames);

    if (QuoteFirst && ! args.isEmpty())
        args.set (0, args[0].quoted ('"'));

    // "button" becomes button("label") with QuoteFirst set, and "par" becomes par(iterator,
    // numIterations, expression) without it.
    return text + "(" + args.joinIntoString (", ") + ")";
}

// The member templates are defined in this source file, so other files can link only to the
// variants instantiated here. A further value of QuoteFirst needs its own line.
template struct FaustLibraryTokenProvider::UISnippet<0>;
template struct FaustLibraryTokenProvider::UISnippet<1>;

void FaustLibraryTokenProvider::addTokens (TokenCollection::Token::List& tokens)
{
    for (auto& e : createLibraryTable())
        tokens.add (new LibraryToken (e));

    // Naming this type in every element below lets the loop deduce the type of the braced list.
    struct Operator
    {
        const char *symbol, *example, *description;
    };

    for (auto& o : { Operator { ",", "(A, B)", "Parallel composition: **A** and **B** run side by side; the inputs of both "
                                              "are the inputs of the result, and so are the outputs." },
                     Operator { ":", "(A : B)", "Sequential composition: the outputs of **A** feed the inputs of **B**.  \n"
                                                "`outputs(A) == inputs(B)`" },
                     Operator { "<:", "(A <: B)", "Split composition: the outputs of **A** are spread over the inputs of "
                                                  "**B**.  \n`inputs(B)` is a multiple of `outputs(A)`" },
                     Operator { ":>", "(A :> B)", "Merge composition: the outputs of **A** are summed into the inputs of "
                                                  "**B**.  \n`outputs(A)` is a multiple of `inputs(B)`" },
                     Operator { "~", "(A ~ B)", "Recursive composition: the outputs of **A** go back through **B**, one "
                                                "sample late, into the inputs of **A**.  \n"
                                                "`outputs(A) >= inputs(B)` and `inputs(A) >= outputs(B)`" },
                     Operator { "@", "@(A)", "Delays a signal by a number of samples, which may change over time." } })
        tokens.add (new OperatorToken (o.symbol, o.example, o.description));

    // The lists that start with "label" go with UISnippet<1>, which quotes it as a string. The
    // iterations start with a variable name, which must stay unquoted, and so use UISnippet<0>.
    const juce::StringArray slider { "label", "init", "min", "max", "step" }, label { "label" }, group { "label", "x" },
        meter { "label", "min", "max" }, iteration { "iterator", "numIterations", "expression" };

    tokens.add (new UISnippet<1> ("hslider", "A horizontal slider.", slider));
    tokens.add (new UISnippet<1> ("vslider", "A vertical slider.", slider));
    tokens.add (new UISnippet<1> ("nentry", "A numerical entry.", slider));
    tokens.add (new UISnippet<1> ("button", "A button.", label));
    tokens.add (new UISnippet<1> ("checkbox", "A checkbox or toggle.", label));
    tokens.add (new UISnippet<1> ("hgroup", "Lays out the controls of `x` in a horizontal group.", group));
    tokens.add (new UISnippet<1> ("vgroup", "Lays out the controls of `x` in a vertical group.", group));
    tokens.add (new UISnippet<1> ("tgroup", "Lays out the controls of `x` on tabs, one for each parallel part.", group));
    tokens.add (new UISnippet<1> ("vbargraph", "A vertical bar graph: a level meter.", meter));
    tokens.add (new UISnippet<1> ("hbargraph", "A horizontal bar graph.", meter));
    tokens.add (new UISnippet<0> ("par", "Puts copies of the expression in parallel.  \n`par(i, 3, f(i))` is `f(0), f(1), f(2)`", iteration));
    tokens.add (new UISnippet<0> ("seq", "Puts copies of the expression in series.  \n`seq(i, 3, f(i))` is `f(0) : f(1) : f(2)`", iteration));
    tokens.add (new UISnippet<0> ("sum", "Adds copies of the expression.  \n`sum(i, 3, f(i))` is `f(0) + f(1) + f(2)`", iteration));
    tokens.add (new UISnippet<0> ("prod", "Multiplies copies of the expression.  \n`prod(i, 3, f(i))` is `f(0) * f(1) * f(2)`", iteration));
}

void addFaustTokenProviders (TextEditor& editor, TokenCollection* collection)
{
    collection->addTokenProvider (new FaustLibraryTokenProvider());
    collection->addTokenProvider (new SimpleDocumentTokenProvider (editor.getTextDocument().getCodeDocument()));
}
} // namespace vxed
