/*
 * Shows a code block in a read-only editor coloured by language, and derives its height from the
 * number of lines. The constructor fills the document, builds the editor on it and lays a dimming
 * overlay and a button on top. A long block stays collapsed until the button sets a flag; the
 * renderer then lays the page out again, and getPreferredHeight() answers with the full height.
 * The snapshot variant hides the editor and paints a picture instead, which it fetches through the
 * parser while its height is being measured.
 */
#include "ui/markdown/MarkdownCodeComponent.h"

#include "ui/markdown/CodeBlockHtml.h"
#include "ui/markdown/MarkdownElement.h"
#include "ui/markdown/MarkdownRenderer.h"
#include "ui/style/Fonts.h"
#include "ui/widgets/JavascriptTokeniser.h"

namespace vexa
{
namespace
{
/** JUCE's editor draws line numbers in a gutter of this width. */
constexpr int gutterWidth = 35;
constexpr int maximumUncollapsedLines = 20;

// The script kinds share one tokeniser, a floating tile's JSON included. The caller owns the
// result and must keep it alive as long as the editor that uses it.
std::unique_ptr<juce::CodeTokeniser> createTokeniser (MarkdownParser::SyntaxType syntax)
{
    using Type = MarkdownParser::SyntaxType;

    switch (syntax)
    {
        case Type::cpp: return std::make_unique<juce::CPlusPlusCodeTokeniser>();
        case Type::javascript:
        case Type::scriptNoRun:
        case Type::scriptSilent:
        case Type::floatingTile:
        case Type::scriptContent: return std::make_unique<JavascriptTokeniser>();
        case Type::xml: return std::make_unique<juce::XmlTokeniser>();
        case Type::snippet: return std::make_unique<MarkdownParser::SnippetTokeniser>();
        case Type::none: break;
    }

    // Without a tokeniser the editor draws plain text in its default colour.
    return {};
}
} // namespace

juce::Path MarkdownCodeComponentBase::Factory::createPath (const juce::String& name) const
{
    // An empty path means that this factory has no icon of that name.
    if (name != "copy")
        return {};

    // Two overlapping sheets, drawn as outlines.
    juce::Path sheets;
    // Together the sheets cover 20 x 23 units, the second shifted 6 left and 6 down; the stroke
    // adds 0.75 on each side.
    sheets.addRoundedRectangle (6.0f, 0.0f, 14.0f, 17.0f, 2.0f);
    sheets.addRoundedRectangle (0.0f, 6.0f, 14.0f, 17.0f, 2.0f);

    juce::Path outline;
    juce::PathStrokeType (1.5f).createStrokedPath (outline, sheets);
    return outline;
}

// Returns an index into the colour scheme below: 1 for a brace, 0 for other text. "a{b" gives 0
// for "a", 1 for "{" and 0 for "b".
int MarkdownParser::SnippetTokeniser::readNextToken (juce::CodeDocument::Iterator& source)
{
    if (source.peekNextChar() == '{')
    {
        source.skip();
        return 1;
    }

    if (source.isEOF())
        return 0;

    // The first skip is unconditional, so a token that starts at a newline still moves on; the
    // loop then stops in front of the next brace or newline.
    for (source.skip(); ! source.isEOF() && source.peekNextChar() != '{' && source.peekNextChar() != '\n';)
        source.skip();

    return 0;
}

// The order counts: the first entry colours token 0, the second token 1.
juce::CodeEditorComponent::ColourScheme MarkdownParser::SnippetTokeniser::getDefaultColourScheme()
{
    juce::CodeEditorComponent::ColourScheme scheme;
    scheme.set ("normal", juce::Colour (0xffaaaaaa));
    scheme.set ("content", juce::Colour (0xff555555));
    return scheme;
}

// The tokeniser is made in the initialiser list because createEditor() hands it to the editor.
// Children added later lie in front, so the overlay covers the editor and the button stays
// clickable above both.
MarkdownCodeComponentBase::MarkdownCodeComponentBase (SyntaxType type, const juce::String& code, float size, MarkdownParser* owner)
    : syntax (type), fontSize (size), parser (owner), tokeniser (createTokeniser (type))
{
    document.replaceAllContent (code);
    createEditor();

    addAndMakeVisible (*editor);
    addAndMakeVisible (overlay);

    expandButton = std::make_unique<juce::TextButton> ("Expand this code");
    expandButton->setLookAndFeel (&buttonLookAndFeel);
    expandButton->addListener (this);
    addAndMakeVisible (*expandButton);
}

// The button lets go of the look-and-feel member before either is destroyed, as JUCE requires. The
// editor refers to the document and the tokeniser, so it goes while both still exist.
MarkdownCodeComponentBase::~MarkdownCodeComponentBase()
{
    expandButton->setLookAndFeel (nullptr);
    expandButton = nullptr;
    editor = nullptr;
}

// Needs the document and the tokeniser. Only C++ gets a scheme of its own here; the other
// languages keep the default scheme of their tokeniser, which the editor takes on construction.
void MarkdownCodeComponentBase::createEditor()
{
    editor = std::make_unique<juce::CodeEditorComponent> (document, tokeniser.get());

    if (syntax == SyntaxType::cpp)
    {
        juce::CodeEditorComponent::ColourScheme scheme;

        // The position in this list is the token type that JUCE's C++ tokeniser returns, from 0
        // for an error to 10 for preprocessor text. Moving an entry would colour another kind of
        // token.
        for (const auto& [name, colour] : { std::pair { "Error", 0xffbb3333u },
                                            { "Comment", 0xff77cc77u },
                                            { "Keyword", 0xffbbbbffu },
                                            { "Operator", 0xffccccccu },
                                            { "Identifier", 0xffddddffu },
                                            { "Integer", 0xffddaaddu },
                                            { "Float", 0xffeeaa00u },
                                            { "String", 0xffddaaaau },
                                            { "Bracket", 0xffffffffu },
                                            { "Punctuation", 0xffccccccu },
                                            { "Preprocessor Text", 0xffcc7777u } })
            scheme.set (name, juce::Colour (colour));

        editor->setColourScheme (scheme);
    }

    editor->setColour (juce::CodeEditorComponent::backgroundColourId, juce::Colour (0xff262626));
    editor->setColour (juce::CodeEditorComponent::defaultTextColourId, juce::Colour (0xffcccccc));
    editor->setColour (juce::CodeEditorComponent::lineNumberTextId, juce::Colour (0xffcccccc));
    editor->setColour (juce::CodeEditorComponent::lineNumberBackgroundId, juce::Colour (0xff363636));
    editor->setColour (juce::CodeEditorComponent::highlightColourId, juce::Colour (0xff666666));
    editor->setColour (juce::CaretComponent::caretColourId, juce::Colour (0xffdddddd));
    editor->setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x3dffffff));
    editor->setFont (fonts::monospace (fontSize));
    editor->setLineNumbersShown (true);
    editor->setReadOnly (true);
}

bool MarkdownCodeComponentBase::isCollapsed() const { return ! expanded && document.getNumLines() > maximumUncollapsedLines; }

int MarkdownCodeComponentBase::getPreferredHeight() const
{
    const auto lineHeight = editor->getLineHeight();
    return isCollapsed() ? 2 * lineHeight : (document.getNumLines() + 2) * lineHeight;
}

// Repeats the sums of isCollapsed() and getPreferredHeight() without creating an editor, so a
// change to one must be made to the other. A CodeDocument counts the lines here too, so both agree
// on how line ends count.
int MarkdownCodeComponentBase::getPreferredHeightFor (const juce::String& code, float fontSize)
{
    juce::CodeDocument document;
    document.replaceAllContent (code);

    // As the editor measures its lines.
    const auto lineHeight = juce::roundToInt (fonts::monospace (fontSize).getHeight());
    const auto lines = document.getNumLines();
    return lines > maximumUncollapsedLines ? 2 * lineHeight : (lines + 2) * lineHeight;
}

juce::String MarkdownCodeComponentBase::generateHtml() const { return createHighlightedCodeHtml (syntax, document.getAllContent()); }

void MarkdownCodeComponentBase::resized()
{
    editor->setBounds (getLocalBounds());
    editor->scrollToLine (0);

    // The overlay leaves the line numbers uncovered. The minimum keeps its width from turning
    // negative in a component narrower than the gutter.
    const auto gutter = std::min (gutterWidth, getWidth());
    const auto collapsed = isCollapsed();

    overlay.setVisible (collapsed);
    expandButton->setVisible (collapsed);

    if (collapsed)
    {
        const auto lineHeight = editor->getLineHeight();
        overlay.setBounds (gutter, 0, getWidth() - gutter, getHeight());
        // Centred in the area right of the gutter: at a width of 435 the button starts at 35 +
        // (435 - 35 - 130) / 2 = 170.
        expandButton->setBounds (gutter + (getWidth() - gutter - 130) / 2, (getHeight() - lineHeight) / 2, 130, lineHeight);
    }
}

void MarkdownCodeComponentBase::setSearchHits (std::vector<juce::Rectangle<float>> hits)
{
    if (hits != searchHits)
    {
        searchHits = std::move (hits);
        repaint();
    }
}

// The editor covers the page beneath it, where the other elements draw their marks.
void MarkdownCodeComponentBase::paintOverChildren (juce::Graphics& g) { MarkdownParser::Element::drawSearchHits (g, searchHits, {}); }

void MarkdownCodeComponentBase::buttonClicked (juce::Button*)
{
    // Nothing sets this back, so a block stays expanded for the life of the component. The new
    // height takes effect only when the owner asks for it, hence the relayout. Without a renderer,
    // or once the parser is gone, resized() just removes the overlay and the button.
    expanded = true;

    if (auto* renderer = dynamic_cast<MarkdownRenderer*> (parser.get()))
        renderer->relayoutAndNotify();
    else
        resized();
}

//==============================================================================
namespace
{
constexpr int minimumSnapshotHeight = 50;
constexpr float snapshotWidth = 800.0f;
} // namespace

SnapshotMarkdownCodeComponent::SnapshotMarkdownCodeComponent (SyntaxType type, const juce::String& code, MarkdownParser& owner)
    : MarkdownCodeComponentBase (type, code, owner.getStyleData().fontSize, &owner)
{
    if (type == SyntaxType::floatingTile)
    {
        // Text that is not valid JSON, or has no "Type", gives an empty name here and so the link
        // "/images/floating-tile_.png".
        const auto tileType = juce::JSON::parse (code)["Type"].toString();
        snapshotLink = DocLink (juce::File(), "/images/floating-tile_" + tileType + ".png").withTag (code);
    }
}

void SnapshotMarkdownCodeComponent::addImageLinks (juce::Array<DocLink>& links)
{
    if (getSyntax() == SyntaxType::floatingTile)
        links.add (snapshotLink);
}

int SnapshotMarkdownCodeComponent::getPreferredHeight() const
{
    // Measuring is what loads the picture, at a fixed width whatever the component's own; paint()
    // only draws what was found here. The parser is held weakly and may be gone by now.
    if (getSyntax() == SyntaxType::floatingTile && ! snapshot.isValid())
        if (auto* owner = getParser())
            snapshot = owner->resolveImage (snapshotLink, snapshotWidth);

    return snapshot.isValid() ? std::max (snapshot.getHeight(), minimumSnapshotHeight) : minimumSnapshotHeight;
}

juce::String SnapshotMarkdownCodeComponent::generateHtml() const { return createCodeBlockHtml (getSyntax(), {}); }

void SnapshotMarkdownCodeComponent::paint (juce::Graphics& g)
{
    if (snapshot.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageAt (snapshot, 0, 0);
}

// Does not call the base method, so the overlay and the button get no bounds and stay out of the
// picture's way.
void SnapshotMarkdownCodeComponent::resized() { getEditor().setVisible (false); }
} // namespace vexa
