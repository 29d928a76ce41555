/*
 * Parses the text of a documentation link into url, anchor and extra string, and turns these back
 * into text, HTML paths and files. parse() runs once per constructed link and settles its type,
 * looking below the root only when that folder exists. toString() and getFile() build on the
 * parsed fields and accept another root than the link's own. Page content and headers are read
 * from disk anew on each call. The "with" methods change a copy.
 */
#include "ui/markdown/DocLink.h"

#include "base/files/SafeFiles.h"
#include "base/text/LinkNames.h"
#include "ui/markdown/FrontMatter.h"
#include "ui/markdown/MarkdownParser.h"

namespace vexa
{
namespace
{
juce::File childBelow (const juce::File& root, const juce::String& path) { return getPathBelow (root, path).value_or (juce::File()); }
} // namespace

juce::String normaliseLinkUrl (const juce::String& text)
{
    if (text.startsWith ("http"))
        return text;

    const auto path = normaliseLinkPath (text);
    return path.startsWithChar ('/') ? path : "/" + path;
}

bool isImageUrl (const juce::String& text)
{
    // Endings match in all lower or all upper case only: "a.Png" is no image.
    for (const auto* extension : { ".jpg", ".JPG", ".gif", ".GIF", ".png", ".PNG" })
        if (text.endsWith (extension))
            return true;

    return false;
}

double parseLinkSize (const juce::String& text)
{
    if (text.contains ("%"))
        return text.upToFirstOccurrenceOf ("%", false, false).getDoubleValue() / -100.0;

    if (text.contains ("px"))
        return text.upToFirstOccurrenceOf ("px", false, false).getDoubleValue();

    // A bare number counts as it stands, and text that starts with no number gives 0.
    return text.getDoubleValue();
}

// Text without the separator comes back whole from the two Before functions and empty from the
// other two, so links without a size or an anchor need no special case. The hash stays with the
// anchor: "/a#b" gives "/a" and "#b".
juce::String linkTextBeforeColon (const juce::String& text) { return text.upToFirstOccurrenceOf (":", false, false); }
juce::String linkTextAfterColon (const juce::String& text) { return text.fromFirstOccurrenceOf (":", false, false); }
juce::String linkTextBeforeHash (const juce::String& text) { return text.upToFirstOccurrenceOf ("#", false, false); }
juce::String linkTextFromHash (const juce::String& text) { return text.fromFirstOccurrenceOf ("#", true, false); }

juce::File resolveLinkFile (const juce::File& root, const juce::String& url, LinkFileMode mode)
{
    const auto relative = url.startsWithChar ('/') ? url.substring (1) : url;

    // "/" is the root's own page.
    if (relative.isEmpty() && root.isDirectory())
        return mode == LinkFileMode::Folder ? root : root.getChildFile ("Readme.md");

    const auto below = getPathBelow (root, relative);

    if (! below.has_value())
        return {};

    if (below->isDirectory())
        return mode == LinkFileMode::Folder ? *below : below->getChildFile ("Readme.md");

    // In either mode an existing file is taken as it is, such as an image with its extension.
    // Otherwise ".md" takes the place of any extension: "/intro" gives "intro.md", which need not
    // exist.
    return below->existsAsFile() ? *below : below->withFileExtension (".md");
}

DocLink::DocLink (const juce::File& rootFolder, const juce::String& text) : root (rootFolder), linkText (text) { parse(); }

DocLink DocLink::createWithoutRoot (const juce::String& text, Type forcedType)
{
    DocLink link ({}, text);

    if (forcedType != Type::NumLinkTypes)
        link.type = forcedType;

    return link;
}

// The special forms are tested first and return early, since the general split at the end would
// normalise their text and look it up as a page.
void DocLink::parse()
{
    if (linkText.isEmpty())
    {
        type = Type::Invalid;
        return;
    }

    if (linkText.startsWithChar ('#'))
    {
        anchor = linkText;
        type = Type::Anchor;
        return;
    }

    if (linkText.startsWith ("http"))
    {
        // The scheme is split off first, as its own colon would otherwise be taken for the start
        // of the size.
        const auto scheme = linkText.upToFirstOccurrenceOf (":", true, false);
        auto rest = linkText.fromFirstOccurrenceOf (scheme, false, false);
        url = scheme + linkTextBeforeColon (rest);
        extraString = linkTextAfterColon (rest);

        // A port is part of the address; only what follows it can be a size.
        if (const auto port = extraString.initialSectionContainingOnly ("0123456789");
            port.isNotEmpty() && (port == extraString || extraString[port.length()] == '/'))
        {
            // With "//host:8080/a.png:50%" after the scheme, the port is "8080", "/a.png" joins
            // the url behind it and "50%" is left as the extra string. In "//host/a.png:64px" a
            // "p" follows the digits, so they stay a size.
            rest = extraString.substring (port.length());
            url << ":" << port << linkTextBeforeColon (rest);
            extraString = linkTextAfterColon (rest);
        }
        type = Type::Web;
        return;
    }

    // Icon links name no extension and are not looked up on disk here; ".png" is added when a path
    // is built from them.
    if (linkText.startsWith ("/images/icon_"))
    {
        url = normaliseLinkUrl (linkTextBeforeColon (linkText));
        extraString = linkTextAfterColon (linkText);
        type = Type::Icon;
        return;
    }

    // The size stands after the anchor, so the colon is split first: "/a#b:50%" gives "50%", then
    // "#b".
    extraString = linkTextAfterColon (linkText);
    const auto fullUrl = normaliseLinkUrl (linkTextBeforeColon (linkText));
    anchor = linkTextFromHash (fullUrl);
    url = normaliseLinkUrl (linkTextBeforeHash (fullUrl));

    const auto hasRoot = root.isDirectory();

    if (linkText.contains (".svg") || isImageUrl (url))
    {
        type = linkText.contains (".svg") ? Type::SvgImage : Type::Image;

        if (hasRoot)
            file = resolveLinkFile (root, url, LinkFileMode::Page);

        return;
    }

    type = Type::PageOrFolder;

    if (! hasRoot)
        return;

    // Folder mode yields the directory if there is one, so a folder wins over a page of the same
    // name. Otherwise it names a file, which makes the link a page only if that file exists.
    if (const auto folder = resolveLinkFile (root, url, LinkFileMode::Folder); folder.isDirectory())
    {
        file = folder;
        type = Type::Folder;
    }
    else if (folder != juce::File() && folder.existsAsFile())
    {
        file = resolveLinkFile (root, url, LinkFileMode::Page);
        type = Type::Page;
    }
}

// Root, type and tag take no part, so links with the same text below different roots are equal.
bool DocLink::operator== (const DocLink& other) const { return toString (Format::Full) == other.toString (Format::Full); }

bool DocLink::isChildOf (const DocLink& parent) const
{
    return (parent.type == Type::PageOrFolder || parent.type == Type::Folder) && url.startsWith (parent.url);
}

bool DocLink::hasAnchorText() const { return toString (Format::AnchorWithoutHash).isNotEmpty(); }

juce::String DocLink::toString (Format format, const juce::File& rootToUse) const
{
    const auto folder = rootToUse.isDirectory() ? rootToUse : root;

    switch (format)
    {
        case Format::Full: return url + anchor + (extraString.isNotEmpty() ? ":" + extraString : juce::String());
        case Format::UrlAndAnchor: return url + anchor;
        case Format::LastUrlPart: return url.fromLastOccurrenceOf ("/", false, false);
        case Format::UrlOnly: return url;
        case Format::WebSubPath:
        {
            const auto afterScheme = url.fromFirstOccurrenceOf ("://", false, false);
            const auto slash = afterScheme.indexOfChar ('/');
            return slash < 0 ? juce::String() : afterScheme.substring (slash + 1).upToFirstOccurrenceOf ("?", false, false);
        }
        case Format::AnchorOnly: return anchor;
        case Format::AnchorWithoutHash: return anchor.substring (1);
        case Format::HtmlPath:
        {
            if (type == Type::Web)
                return url;

            // A page "/a/b" with the anchor "#c" becomes "a/b.html#c", and the folder "/" becomes
            // "index.html". Dropping the first slash at the end makes the path relative.
            auto path = url;

            switch (type)
            {
                case Type::Page: path << ".html"; break;
                case Type::Folder: path << (path.endsWithChar ('/') ? "index.html" : "/index.html"); break;
                case Type::Icon: path << ".png"; break;
                default: break;
            }

            if (anchor.isNotEmpty() && anchor != "#")
                path << anchor;

            return path.substring (1);
        }
        case Format::MarkdownReference: return "[" + getTitle() + "](" + toString (Format::UrlAndAnchor) + ")";
        case Format::MarkdownImage: return "!" + toString (Format::MarkdownReference);
        case Format::IconId:
            return url.contains ("/images/icon_") ? url.fromFirstOccurrenceOf ("/images/icon_", false, false) : juce::String();
        case Format::FileContent:
            return fileExists (folder) ? getMarkdownFile (folder).loadFileAsString().replace ("\r\n", "\n") : juce::String();
        case Format::ContentWithoutHeader: return stripFrontMatter (toString (Format::FileContent, folder));
        case Format::HeaderOnly: return extractFrontMatter (toString (Format::FileContent, folder));
    }

    return {};
}

juce::File DocLink::getFile (FileKind kind, const juce::File& rootToUse) const
{
    const auto folder = rootToUse.isDirectory() ? rootToUse : root;

    // The file kept by parse() serves only while no other root is asked for. A folder fails
    // existsAsFile() and is looked up again below.
    if (folder == root && file.existsAsFile())
        return file;

    switch (kind)
    {
        case FileKind::HtmlFile: return childBelow (folder, linkTextBeforeHash (toString (Format::HtmlPath)));
        case FileKind::MarkdownFile:
        {
            // The result may name a page that does not exist, so callers have to check it, as
            // fileExists() does.
            const auto page = resolveLinkFile (folder, url, LinkFileMode::Page);

            if (page.existsAsFile())
                return page;

            const auto directory = resolveLinkFile (folder, url, LinkFileMode::Folder);
            return directory.isDirectory() ? directory.getChildFile ("Readme.md") : page;
        }
        case FileKind::Directory: return childBelow (folder, url.substring (1));
        case FileKind::ImageFile:
            return childBelow (folder, (url.startsWithChar ('/') ? url.substring (1) : url) + (type == Type::Icon ? ".png" : ""));
    }

    return {};
}

bool DocLink::fileExists (const juce::File& rootToUse) const
{
    if (type == Type::Web || type == Type::Icon)
        return false;

    const auto page = getMarkdownFile (rootToUse);
    return page != juce::File() && page.existsAsFile();
}

FrontMatter DocLink::getHeaderFromFile (const juce::File& rootToUse) const
{
    const auto header = toString (Format::HeaderOnly, rootToUse);

    if (header.isEmpty())
        return {};

    MarkdownParser parser (header);
    parser.parse();
    return parser.getFrontMatter();
}

juce::String DocLink::getTitle() const
{
    if (root.isDirectory())
        if (const auto title = getHeaderFromFile().getFirstKeyword(); title.isNotEmpty())
            return title;

    return getPrettyName();
}

juce::String DocLink::getPrettyName() const { return prettifyLinkName (toString (Format::LastUrlPart)); }

DocLink DocLink::withExtraString (const juce::String& text) const
{
    auto copy = *this;
    // Stored without the colon, since the Full format puts it back.
    copy.extraString = text.startsWithChar (':') ? text.substring (1) : text;
    return copy;
}

DocLink DocLink::withTag (const juce::String& text) const
{
    auto copy = *this;
    copy.tag = text;
    return copy;
}

DocLink DocLink::withAnchor (const juce::String& text) const
{
    auto copy = *this;
    // Stored with the hash, as the formats append the anchor unchanged: "b" becomes "#b".
    copy.anchor = text.isEmpty() || text.startsWithChar ('#') ? text : "#" + text;
    return copy;
}

DocLink DocLink::withRoot (const juce::File& newRoot, bool reparse) const
{
    if (! reparse)
    {
        auto copy = *this;
        copy.root = newRoot;
        return copy;
    }

    // The tag is no part of the text and has to be carried over by hand. A type set from outside
    // gives way to the parsed one.
    return DocLink (newRoot, toString (Format::Full)).withTag (tag);
}

DocLink DocLink::getChildLink (const juce::String& name) const { return DocLink (root, toString (Format::UrlAndAnchor) + "/" + name); }

DocLink DocLink::getChildLinkReparsed (const juce::String& name) const
{
    return DocLink (root, toString (Format::UrlAndAnchor)).getChildLink (name);
}
} // namespace vexa
