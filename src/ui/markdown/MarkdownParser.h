#pragma once

#include "ui/markdown/DocLink.h"
#include "ui/markdown/FrontMatter.h"
#include "ui/markdown/HyperLink.h"
#include "ui/markdown/MarkdownLayout.h"
#include "ui/markdown/MarkdownText.h"
#include "ui/style/MarkdownStyleData.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
class MarkdownDatabaseSource;

/** Turns a text in the documentation's markdown dialect into a list of elements with their fonts, colours and links.

    It is a dialect of its own, which scripts rely on: the lines of a paragraph join with no separator, two blanks make a
    line break, a bar outside code ends a cell and is not shown, and a text that begins with "---" has front matter.

    Parsing is synchronous, on the caller's thread, and never throws: an error ends the parse and becomes its result, and
    the elements before it stay. One thread at a time; the parser owns its elements, resolvers and providers.
*/
class MarkdownParser
{
public:
    using StringWidthFunction = MarkdownLayout::StringWidthFunction;

    class Element;
    class TextBlock;
    class HorizontalRuler;
    class Headline;
    class BulletPointList;
    class EnumerationList;
    class Comment;
    class MarkdownTable;
    class ImageElement;
    class CodeBlock;
    class ActionButton;

    class LinkResolver;
    class DefaultLinkResolver;
    class FileLinkResolver;
    class FolderTocCreator;

    class ImageProvider;
    class FileBasedImageProvider;
    class URLImageProvider;
    class GlobalPathProvider;

    class SnippetTokeniser;

    /** The word after a code block's opening fence. Stored in nothing, but scripts see the kinds. */
    enum class SyntaxType
    {
        none = 0,
        cpp = 1,
        javascript = 2,
        scriptNoRun = 3,
        scriptSilent = 4,
        floatingTile = 5,
        xml = 6,
        snippet = 7,
        scriptContent = 8
    };

    /** Makes the element that ends every page, when an owner wants one. */
    using FooterFactory = std::function<std::unique_ptr<Element> (MarkdownParser&, int lineNumber)>;

    /** Does not parse yet. An empty function measures with the font. */
    explicit MarkdownParser (const juce::String& markdownText, StringWidthFunction = {});
    virtual ~MarkdownParser();

    /** Reads from where the last parse stopped: call setNewText() to read a text again. */
    virtual void parse();

    /** Called when a followed link stays on the page or brings a new anchor. */
    virtual void revealCurrentAnchor() {}

    /** Opens a link: a resolver may handle it itself, else its page replaces the text. An in-page anchor only reveals. */
    virtual bool gotoLink (const DocLink&);

    /** Deletes the elements and parses the text. */
    void setNewText (const juce::String&);

    /** Parses the text again with the new fonts and colours. */
    void setStyleData (const MarkdownStyleData&);
    const MarkdownStyleData& getStyleData() const noexcept { return styleData; }

    /** No new parse. */
    void setDefaultTextSize (float);

    /** Kept in descending order of priority, a newcomer behind its equals. One whose type id is there already is dropped. */
    void setImageProvider (std::unique_ptr<ImageProvider>);
    void setLinkResolver (std::unique_ptr<LinkResolver>);
    void clearResolvers();

    const std::vector<std::unique_ptr<LinkResolver>>& getLinkResolvers() const noexcept { return linkResolvers; }
    const std::vector<std::unique_ptr<ImageProvider>>& getImageProviders() const noexcept { return imageProviders; }

    /** Not owned. Links are parsed against its pages folder, and looked up in it for export. */
    void setDatabaseHolder (MarkdownDatabaseSource*) noexcept;
    MarkdownDatabaseSource* getDatabaseHolder() const noexcept { return databaseHolder; }

    void setFooterFactory (FooterFactory);

    juce::String getCurrentText() const { return markdownCode; }
    DocLink getLastLink() const { return lastLink; }
    juce::Result getParseResult() const { return parseResult; }
    const FrontMatter& getFrontMatter() const noexcept { return frontMatter; }

    int getNumElements() const noexcept { return (int) elements.size(); }
    Element* getElement (int index) const;

    const StringWidthFunction& getStringWidthFunction() const noexcept { return stringWidthFunction; }

    /** The markdown of the first resolver that has the page, or a text that says that none has. */
    juce::String resolveLink (const DocLink&);

    /** The first provider's image, or a null one. */
    juce::Image resolveImage (const DocLink&, float width);

    juce::Array<DocLink> getImageLinks() const;

    /** The smallest link under a position of the area that the document was laid out in; one that is not valid if none. */
    HyperLink getHyperLink (juce::Point<int> position, juce::Rectangle<float> area);
    HyperLink getHyperLink (const juce::MouseEvent&, juce::Rectangle<float> area);
    DocLink getLinkForMouseEvent (const juce::MouseEvent&, juce::Rectangle<float> area);

    /** Between source lines and positions of the last layout. */
    float getYForLine (int lineNumber) const;
    int getLineForY (float y) const;

protected:
    std::vector<std::unique_ptr<Element>> elements;
    DocLink lastLink;
    MarkdownStyleData styleData;

private:
    class Cursor;
    friend class Element;

    void parseFrontMatter (Cursor&);
    void parseBlock (Cursor&);
    void parseParagraph (Cursor&);
    void parseInlineLine (Cursor&);
    void parseLink (Cursor&);
    void parseHeadline (Cursor&);
    void parseBulletList (Cursor&);
    void parseEnumeration (Cursor&);
    void parseComment (Cursor&);
    std::unique_ptr<ImageElement> parseImage (Cursor&);
    void parseButton (Cursor&);
    void parseCodeBlock (Cursor&);
    void parseTable (Cursor&);

    void clearCurrentBlock();
    void resetForNewBlock();
    void append (juce::juce_wchar);
    int getCurrentFlags() const noexcept;
    juce::Font getRegularFont() const;
    juce::Font getCodeFont() const;
    juce::File getLinkRoot() const;

    juce::String markdownCode;
    std::unique_ptr<Cursor> cursor;
    bool hasLinks = false, isBold = false, isItalic = false, isCode = false, footerAppended = false;
    bool boldOutsideCode = false, italicOutsideCode = false;
    MarkdownDatabaseSource* databaseHolder = nullptr;
    FooterFactory footerFactory;
    FrontMatter frontMatter;

    juce::Colour currentColour;
    juce::Font currentFont;
    StringWidthFunction stringWidthFunction;
    juce::Result parseResult = juce::Result::fail ("Nothing parsed yet");

    std::vector<std::unique_ptr<ImageProvider>> imageProviders;
    std::vector<std::unique_ptr<LinkResolver>> linkResolvers;

    MarkdownText currentBlock;
    std::vector<HyperLink> currentLinks;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MarkdownParser)
    JUCE_DECLARE_NON_COPYABLE (MarkdownParser)
};
} // namespace vexa
