/*
 * Turns a byte index in a script's text into a line and column, and builds from it the texts,
 * links and errors that point a user to that place. A SourceLocation carries the whole program and
 * works out its position on demand, while an Error stores the finished numbers and needs no source
 * text.
 */
#include "scripting/language/runtime/Error.h"

namespace vexa::script
{
namespace
{
bool namesFile (const juce::String& name) { return name.isNotEmpty() && ! name.contains ("()"); }
juce::String positionText (int line, int column) { return "Line " + juce::String (line) + ", column " + juce::String (column); }
} // namespace

SourceLocation::LineAndColumn SourceLocation::lineAndColumn() const
{
    LineAndColumn position;
    auto text = program.getCharPointer();

    for (const auto* end = text.getAddress() + characterIndex; text.getAddress() < end && ! text.isEmpty();)
    {
        if (text.getAndAdvance() == '\n')
            position = { position.line + 1, 1 };
        else
            ++position.column;
    }

    return position;
}

juce::String SourceLocation::locationText() const
{
    const auto position = lineAndColumn();
    return (namesFile (externalFile) ? externalFile + " - " : juce::String()) + positionText (position.line, position.column);
}

juce::String SourceLocation::encodedLocation (const juce::String& ownerId, const juce::File& folder) const
{
    const auto position = lineAndColumn();
    const auto isPath = namesFile (externalFile) && juce::File::isAbsolutePath (externalFile);

    // The column comes before the line in this text, so whatever reads the link must keep to that
    // order.
    auto text = ownerId;
    text << "|" << (isPath ? juce::File (externalFile).getRelativePathFrom (folder) : externalFile) << "|" << characterIndex << "|"
         << position.column << "|" << position.line;

    return "{" + juce::Base64::toBase64 (text) + "}";
}

juce::String SourceLocation::callbackNameOfLocation() const
{
    if (program.startsWith ("function"))
        return program.fromFirstOccurrenceOf ("function ", false, false).upToFirstOccurrenceOf ("(", false, false);

    return externalFile.isEmpty() ? "onInit" : externalFile.replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false);
}

void SourceLocation::raise (const juce::String& message) const { throw Error::fromLocation (*this, message); }

Error Error::fromLocation (const SourceLocation& location, const juce::String& message)
{
    const auto position = location.lineAndColumn();
    return { location.characterIndex, position.line, position.column, message, location.externalFile };
}

Error Error::fromBreakpoint (const Breakpoint& hit)
{
    // The index counts from 0 and the message from 1: index 0 reads "Breakpoint 1 was hit".
    return { hit.characterIndex, hit.line, hit.column, "Breakpoint " + juce::String (hit.index + 1) + " was hit", hit.externalLocation };
}

juce::String Error::locationText() const
{
    return namesFile (externalLocation) ? externalLocation + " (" + juce::String (line) + ")" : positionText (line, column);
}
} // namespace vexa::script
