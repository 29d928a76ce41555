/*
 * Turns a path or a wildcard text into a reference and back into the parts that others need. A
 * full path is shortened to a wildcard form where a known folder holds it, and other text is
 * resolved to a file or marked as embedded. Either way the hash of the final text is the
 * reference's identity, as comparison uses nothing else. References from createEmbedded() or a
 * drag description skip the parsing and need no controller.
 */
#include "pools/PoolReference.h"

#include "base/files/SafeFiles.h"
#include "core/controller/MainController.h"
#include "core/controller/files/FrontendHandler.h"
#include "pools/expansions/ExpansionHandler.h"

namespace vexa::PoolHelpers
{
namespace
{
constexpr auto sampleWildcard = "{SAMPLE_FOLDER}", audioFilesWildcard = "{AUDIO_FILES}";

// An empty File for anything but a full path, as juce::File expects one.
juce::File toFile (const juce::String& path) { return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File(); }
} // namespace

// The controller may be null only for an empty text, which stays invalid.
Reference::Reference (const MainController* controller, const juce::String& input, Kind kindOfFile) : text (input), kind (kindOfFile)
{
    if (isAbsolutePathReference (text))
        parseAbsolutePath (*controller);
    else if (text.isNotEmpty())
        parseRelativePath (*controller);

    // This has to come last, as parsing may have rewritten the text. A full path and its wildcard
    // form thus get the same hash.
    hashCode = text.hashCode64();
}

// The hash is worked out from the text rather than read from the description. Numbers out of range
// are clamped, so a mode of 9 becomes 4, and a missing mode becomes 0, which is invalid.
Reference::Reference (const juce::var& description)
    : text (description["Reference"].toString()),
      file (toFile (description["File"].toString())),
      hashCode (text.hashCode64()),
      mode ((Mode) juce::jlimit (0, (int) Mode::EmbeddedResource, (int) description["Mode"])),
      kind ((Kind) juce::jlimit (0, (int) FileHandlerBase::numSubDirectories, (int) description["Type"]))
{
}

Reference Reference::createEmbedded (const juce::String& text, Kind kind)
{
    Reference reference;
    reference.text = text;
    reference.hashCode = text.hashCode64();
    reference.mode = Mode::EmbeddedResource;
    reference.kind = kind;
    return reference;
}

// Starts as a plain full path and keeps that form if no folder matches. A shortened audio file of
// the user's still has the mode AbsolutePath, so isValid() goes on checking that it exists.
void Reference::parseAbsolutePath (const MainController& controller)
{
    file = toFile (text);
    mode = Mode::AbsolutePath;

    const auto shorten = [this] (const FileHandlerBase& handler, const juce::String& wildcard, Mode newMode)
    {
        const auto folder = handler.getSubDirectory (kind);

        if (! file.isAChildOf (folder))
            return false;

        // Forward slashes give the same text, and so the same hash, on each platform. With the
        // folder /Project/Images, the file /Project/Images/knobs/a.png becomes "knobs/a.png" after
        // the wildcard.
        text = wildcard + file.getRelativePathFrom (folder).replaceCharacter ('\\', '/');
        mode = newMode;
        return true;
    };

    // Expansions come before the project, and the first one whose folder holds the file wins.
    for (const auto* expansion : controller.getExpansionHandler().getExpansions())
        if (expansion->keepsOnDisk (kind) && shorten (*expansion, expansion->getWildcard(), Mode::ExpansionPath))
            return;

    // The project wildcard would turn a user's audio file into an embedded one when it is read back.
    if (kind == FileHandlerBase::AudioFiles)
        shorten (controller.getFrontendHandler(), audioFilesWildcard, Mode::AbsolutePath);
    else
        shorten (controller.getFrontendHandler(), projectWildcard, Mode::ProjectPath);
}

// The order of the branches matters: an expansion is asked first, then come the folders on disk,
// and what is left of the project's own references is embedded. Text that fits no branch, such as
// an unknown wildcard, stays invalid.
void Reference::parseRelativePath (const MainController& controller)
{
    const auto& project = controller.getFrontendHandler();
    const auto isInProject = text.startsWith (projectWildcard) || ! text.startsWithChar ('{');

    if (const auto* expansion = controller.getExpansionHandler().getExpansionForReference (text))
    {
        if (expansion->keepsOnDisk (kind))
            resolveBelow (expansion->getSubDirectory (kind), Mode::ExpansionPath);
        else
            mode = Mode::EmbeddedResource;
    }
    else if (text.startsWith (sampleWildcard) || (isInProject && kind == FileHandlerBase::Samples))
        resolveBelow (project.getSampleLocation(), Mode::ProjectPath);
    else if (text.startsWith (audioFilesWildcard) && kind == FileHandlerBase::AudioFiles)
        resolveBelow (project.getAppDataAudioFilesFolder(), Mode::AbsolutePath);
    else if (isInProject)
        mode = Mode::EmbeddedResource;
}

void Reference::resolveBelow (const juce::File& folder, Mode newMode)
{
    // The mode is set only if a path below the folder was found. Otherwise it keeps its initial
    // value, Invalid.
    if (const auto found = getPathBelow (folder, getRelativePath()))
    {
        file = *found;
        mode = newMode;
    }
}

bool Reference::isValid() const { return mode == Mode::AbsolutePath ? file.existsAsFile() : mode != Mode::Invalid; }

juce::String Reference::getRelativePath() const
{
    // "{EXP::Name}Loops/a.wav" gives "Loops/a.wav". Text with an opening brace but no closing one
    // gives an empty path.
    return text.startsWithChar ('{') ? text.fromFirstOccurrenceOf ("}", false, false) : text;
}

std::unique_ptr<juce::InputStream> Reference::createInputStream() const { return file.existsAsFile() ? file.createInputStream() : nullptr; }

// The property names have to match those that the constructor from a var reads. Mode and kind
// travel as plain numbers, so both sides have to agree on the enum values.
juce::var Reference::createDragDescription() const
{
    const juce::DynamicObject::Ptr description = new juce::DynamicObject();
    description->setProperty ("HashCode", hashCode);
    description->setProperty ("Mode", (int) mode);
    description->setProperty ("Reference", text);
    description->setProperty ("Type", (int) kind);
    description->setProperty ("File", file.getFullPathName());
    return description.get();
}
} // namespace vexa::PoolHelpers
