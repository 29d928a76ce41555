/*
 * Cuts the text of a whole script into the processor's callback snippets and joins the snippets
 * into one text again. Loading a connected file leads from its embedded text, unpacked first for a
 * .cjs reference, through parseSnippetsFromString() to an optional compile and a change message.
 * In the other direction, the merged text can have its include statements replaced by the files
 * they name. The snippets and the file reference are written under the script lock.
 */
#include "base/files/Decoding.h"
#include "base/files/SafeFiles.h"
#include "base/text/Regex.h"
#include "core/controller/CodeHandler.h"
#include "core/controller/files/FrontendHandler.h"
#include "core/controller/settings/AudioProcessorDriver.h"
#include "core/processors/Processor.h"
#include "core/services/PresetHandler.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace vexa
{
namespace
{
constexpr auto globalFolderWildcard = "{GLOBAL_SCRIPT_FOLDER}";
// Group 0 is the whole statement and group 1 the name without the wildcard:
// include("{GLOBAL_SCRIPT_FOLDER}ui/Knob.js"); gives ui/Knob.js. A statement in another form, such
// as one with a space before the bracket, doesn't match and stays in the text.
constexpr auto includePattern = R"re(include\("(?:\{GLOBAL_SCRIPT_FOLDER\})?([/\w\s]+\.\w+)"\);)re";

class IncludeResolver
{
public:
    explicit IncludeResolver (MainController& controller)
        : projectFolder (controller.getFrontendHandler().getSubDirectory (FileHandlerBase::Scripts)),
          globalFolder (controller.getSettingManager().getSettingsObject().getSetting ("GlobalScriptPath").toString())
    {
    }

    juce::String resolve (const juce::String& script)
    {
        const auto statements = regexGetAllMatches (includePattern, script, 0);
        const auto names = regexGetAllMatches (includePattern, script, 1);
        juce::String resolved, rest = script;

        for (int i = 0; i < statements.size(); ++i)
        {
            // Inlined text goes to the result and not back into the rest, so it isn't searched
            // again, and a repeated statement is found at its own place.
            resolved << rest.upToFirstOccurrenceOf (statements[i], false, false);
            resolved << inlineFile (names[i], statements[i].contains (globalFolderWildcard));
            rest = rest.fromFirstOccurrenceOf (statements[i], false, false);
        }

        return resolved + rest;
    }

private:
    juce::File locate (const juce::String& name, bool isGlobal) const
    {
        if (isGlobal)
            return juce::File::isAbsolutePath (globalFolder) ? getPathBelow (globalFolder, name).value_or (juce::File()) : juce::File();

        if (juce::File::isAbsolutePath (name))
            return name;

        return projectFolder != juce::File() ? projectFolder.getChildFile (name) : juce::File();
    }

    juce::String inlineFile (const juce::String& name, bool isGlobal)
    {
        const auto file = locate (name, isGlobal);
        const auto reference = isGlobal ? globalFolderWildcard + name : name;

        // The entry is made before the file is read, and the recursion shares the list. If A
        // includes B and B includes A, the inner A gives an empty text and the recursion ends.
        if (! included.addIfNotAlreadyThere (file != juce::File() ? file.getFullPathName() : reference))
            return {};

        return "\n//{BEGIN}" + reference + "\n" + resolve (file.loadFileAsString()) + "\n//{END}" + reference + "\n";
    }

    const juce::File projectFolder;
    const juce::String globalFolder;
    juce::StringArray included;
};
} // namespace

bool JavascriptProcessor::parseSnippetsFromString (const juce::String& script)
{
    const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
    // The pieces are gathered first, so that a missing header leaves all snippets as they were.
    std::vector<juce::String> pieces (snippets.size());
    auto rest = script;

    // Cutting from the end needs the headers in snippet order. With two snippets and the second
    // header at 40 in a text of 100 characters, the second gets 40 to 99 and the first 0 to 39.
    // The first needs no header, since it takes what is left.
    for (auto index = snippets.size() - 1; index > 0; --index)
    {
        const auto header = snippets[index].getHeader();
        const auto start = rest.lastIndexOf (header);

        if (start < 0)
        {
            const auto message =
                "The script you are trying to load is not a valid Vexa script file.\nThe callback " + header + " is not defined.";

            controller.getConsoleHandler().writeToConsole (message, MainController::CodeHandler::Level::Error, &module.asProcessor());

            if (juce::MessageManager::existsAndIsCurrentThread())
                PresetHandler::showMessageWindow (controller, "Invalid script", message, PresetHandler::IconType::Error);

            return false;
        }

        pieces[index] = rest.substring (start);
        rest = rest.substring (0, start);
    }

    pieces.front() = rest;
    unparsedScript.clear();

    for (size_t index = 0; index < snippets.size(); ++index)
        snippets[index].replaceContent (pieces[index]);

    return true;
}

bool JavascriptProcessor::parseCompressedScript (const juce::String& base64)
{
    const auto compressed = decodeBase64 (base64);

    if (! compressed)
        return false;

    // The stream reads from the decoded block without a copy, so the block must outlive it.
    juce::MemoryInputStream source (*compressed, false);
    juce::GZIPDecompressorInputStream inflater (source);
    juce::MemoryBlock bytes;
    inflater.readIntoMemoryBlock (bytes, (ssize_t) maxScriptTextBytes);

    const auto script = decodeUtf8 (bytes.getData(), bytes.getSize());
    return script && script->isNotEmpty() && parseSnippetsFromString (*script);
}

juce::String JavascriptProcessor::mergeCallbacksToScript (const juce::String& separator) const
{
    juce::String script;

    for (const auto& snippet : snippets)
        script << snippet.getSnippetAsFunction() << separator;

    return script;
}

juce::String JavascriptProcessor::getMergedScriptWithIncludes() const
{
    return IncludeResolver (controller).resolve (mergeCallbacksToScript ("\n"));
}

//==============================================================================
void JavascriptProcessor::setConnectedFile (const juce::String& reference, bool compileNow)
{
    if (reference.isEmpty())
        return;

    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        const auto text = controller.getEmbeddedScriptContent (reference);

        // Stored before the text is parsed, so a reference that fails to load can still be tried
        // again by reloadConnectedFile().
        connectedFileReference = reference;

        if (text.isEmpty() || ! (reference.endsWith (".cjs") ? parseCompressedScript (text) : parseSnippetsFromString (text)))
            controller.getConsoleHandler().writeToConsole ("The script " + reference + " can't be loaded.",
                                                           MainController::CodeHandler::Level::Error, &module.asProcessor());
    }

    // The lock taken above has been released by now. After a failed load this compiles the
    // snippets that were there before.
    if (compileNow)
        compileScript();

    module.asProcessor().sendOtherChangeMessage (Processor::childrenChangedSlot);
}

void JavascriptProcessor::reloadConnectedFile()
{
    const auto reference = [this]
    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        return connectedFileReference;
    };

    setConnectedFile (reference());
}

bool JavascriptProcessor::isConnectedToExternalFile() const
{
    const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
    return connectedFileReference.isNotEmpty();
}
} // namespace vexa
