#pragma once

#include <juce_core/juce_core.h>

namespace vexa
{
struct FrontMatter;

/** A link inside the documentation: to a page, folder, anchor, image, icon or web address.

    It is parsed once from its text, relative to the folder that holds the pages, and is a value from then on: every change
    makes a new link. Page urls are lower case, use "-" for blanks, start with "/" and carry no ".md". A link whose path
    leaves its root folder resolves to no file.
*/
class DocLink
{
public:
    /** Stored in the documentation cache: the numbers are fixed. */
    enum class Type
    {
        Invalid = 0,
        Reserved = 1,
        PageOrFolder = 2, ///< A page or folder that has no place: no root, or nothing at its path.
        Page = 3,
        Folder = 4,
        Anchor = 5,
        Web = 6,
        Icon = 7,
        Image = 8,
        SvgImage = 9,
        NumLinkTypes = 10 ///< Given to createWithoutRoot(), keeps the parsed type.
    };

    enum class Format
    {
        Full = 0,
        UrlAndAnchor,
        LastUrlPart,
        UrlOnly,
        WebSubPath,
        AnchorOnly,
        AnchorWithoutHash,
        HtmlPath,
        MarkdownReference,
        MarkdownImage,
        IconId,
        FileContent,
        ContentWithoutHeader,
        HeaderOnly
    };

    enum class FileKind
    {
        HtmlFile = 0,
        MarkdownFile,
        Directory,
        ImageFile
    };

    DocLink() = default;

    /** Looks the link up below the root when that is an existing folder. */
    DocLink (const juce::File& root, const juce::String& linkText);

    /** Touches no file. A forced type other than NumLinkTypes replaces the parsed one. */
    static DocLink createWithoutRoot (const juce::String& linkText, Type forcedType = Type::NumLinkTypes);

    Type getType() const noexcept { return type; }
    void setType (Type newType) noexcept { type = newType; }
    bool isValid() const noexcept { return type != Type::Invalid; }

    const juce::File& getRoot() const noexcept { return root; }
    const juce::String& getLinkText() const noexcept { return linkText; }
    const juce::String& getExtraString() const noexcept { return extraString; }
    const juce::String& getTag() const noexcept { return tag; }

    /** Compares the Full formats. */
    bool operator== (const DocLink&) const;
    bool isSamePage (const DocLink& other) const { return url == other.url; }

    /** Only a folder, or a link without a place, has children; any url that starts with its url is one. */
    bool isChildOf (const DocLink& parent) const;

    bool hasAnchorText() const;

    /** A root that is no existing folder means the link's own. */
    juce::String toString (Format, const juce::File& rootToUse = {}) const;
    juce::File getFile (FileKind, const juce::File& rootToUse = {}) const;

    juce::File getMarkdownFile (const juce::File& rootToUse = {}) const { return getFile (FileKind::MarkdownFile, rootToUse); }
    juce::File getDirectory (const juce::File& rootToUse = {}) const { return getFile (FileKind::Directory, rootToUse); }
    juce::File getImageFile (const juce::File& rootToUse = {}) const { return getFile (FileKind::ImageFile, rootToUse); }

    /** False for web links and icons. */
    bool fileExists (const juce::File& rootToUse = {}) const;

    FrontMatter getHeaderFromFile (const juce::File& rootToUse = {}) const;

    /** The page's first keyword, or else its prettified name. */
    juce::String getTitle() const;
    juce::String getPrettyName() const;

    DocLink withExtraString (const juce::String&) const;
    DocLink withTag (const juce::String&) const;
    DocLink withAnchor (const juce::String&) const;

    /** Reparsing looks the link up below the new root; otherwise only the root is replaced. */
    DocLink withRoot (const juce::File& newRoot, bool reparse) const;
    DocLink getChildLink (const juce::String& name) const;
    DocLink getChildLinkReparsed (const juce::String& name) const;

private:
    void parse();

    juce::File root;
    Type type = Type::Invalid;
    juce::String linkText, url, anchor, extraString, tag;
    juce::File file;
};

/** "http" stays as it is; anything else is sanitised and starts with "/". */
juce::String normaliseLinkUrl (const juce::String&);

bool isImageUrl (const juce::String&);

/** "50%" gives -0.5 (a fraction of the width there is), "64px" gives 64. */
double parseLinkSize (const juce::String&);

juce::String linkTextBeforeColon (const juce::String&);
juce::String linkTextAfterColon (const juce::String&);
juce::String linkTextBeforeHash (const juce::String&);
juce::String linkTextFromHash (const juce::String&);

enum class LinkFileMode
{
    Folder,
    Page
};

/** The file or folder that a page url names below the root, or an empty file for one that leaves it. */
juce::File resolveLinkFile (const juce::File& root, const juce::String& url, LinkFileMode);
} // namespace vexa
