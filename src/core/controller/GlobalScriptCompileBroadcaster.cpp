/*
 * Keeps what the script processors have in common: compile listeners, embedded scripts, external
 * files and web view data. One recursive mutex guards the scripts, files, views and view root,
 * while the listener lists and the enabling flag stay outside it. Lookups go through the stored
 * entries in order and take the first match.
 */
#include "core/controller/GlobalScriptCompileBroadcaster.h"

#include "base/platform/DeviceSimulator.h"
#include "core/controller/files/ExternalScriptFile.h"

namespace vexa
{
// Defined here because the header only forward-declares ExternalScriptFile, and destroying
// includedFiles needs the complete type.
GlobalScriptCompileBroadcaster::GlobalScriptCompileBroadcaster() = default;
GlobalScriptCompileBroadcaster::~GlobalScriptCompileBroadcaster() = default;

void GlobalScriptCompileBroadcaster::addScriptListener (GlobalScriptCompileListener* listener, bool first)
{
    (first ? firstListeners : secondListeners).add (listener);
}

void GlobalScriptCompileBroadcaster::removeScriptListener (GlobalScriptCompileListener* listener)
{
    // The caller doesn't say which list the listener joined, so both are tried.
    firstListeners.remove (listener);
    secondListeners.remove (listener);
}

void GlobalScriptCompileBroadcaster::sendScriptCompileMessage (Processor* processor)
{
    if (! compileMessagesEnabled)
        return;

    for (const auto* listeners : { &firstListeners, &secondListeners })
        listeners->call ([processor] (GlobalScriptCompileListener& listener) { listener.scriptWasCompiled (processor); });
}

void GlobalScriptCompileBroadcaster::setEmbeddedScripts (const juce::ValueTree& scripts)
{
    const std::scoped_lock guard (lock);
    // A ValueTree is a handle to shared data, so later edits through the caller's tree show here
    // too.
    embeddedScripts = scripts;
}

juce::String GlobalScriptCompileBroadcaster::getEmbeddedScriptContent (const juce::String& fileName) const
{
    const auto wanted = fileName.replace ("{DEVICE}", DeviceSimulator::getDeviceTypeName());
    const std::scoped_lock guard (lock);

    // Only stored names have their backslashes turned: "UI\Main.js" is found as "UI/Main.js", so
    // callers must ask with forward slashes.
    for (const auto& script : embeddedScripts)
        if (script["FileName"].toString().replaceCharacter ('\\', '/') == wanted)
            return script["Content"];

    return {};
}

ExternalScriptFile::Ptr GlobalScriptCompileBroadcaster::getExternalScriptFile (const juce::String& name)
{
    const std::scoped_lock guard (lock);

    for (const auto& file : includedFiles)
        if (file->getName() == name)
            return file;

    // Search and creation share one lock, so two threads asking for a new name get the same
    // object.
    return includedFiles.emplace_back (new ExternalScriptFile (name));
}

juce::ReferenceCountedArray<ExternalScriptFile> GlobalScriptCompileBroadcaster::getExternalScriptFiles() const
{
    const std::scoped_lock guard (lock);
    juce::ReferenceCountedArray<ExternalScriptFile> files;

    for (const auto& file : includedFiles)
        files.add (file);

    return files;
}

void GlobalScriptCompileBroadcaster::clearExternalScriptFiles()
{
    const std::scoped_lock guard (lock);
    // Files still referenced elsewhere live on, but the next request for such a name makes a new
    // object.
    includedFiles.clear();
}

void GlobalScriptCompileBroadcaster::setWebViewRoot (const juce::File& root)
{
    const std::scoped_lock guard (lock);
    // Views that exist already keep their root.
    webViewRoot = root;
}

void GlobalScriptCompileBroadcaster::clearWebViews()
{
    const std::scoped_lock guard (lock);
    webViews.clear();
}

juce::ValueTree GlobalScriptCompileBroadcaster::exportWebViewResources (const juce::File& rootFolder, const char* systemFolder) const
{
    const juce::ValueTree exported ("WebViewResources");

    if (systemFolder == nullptr)
        return exported;

    const std::scoped_lock guard (lock);

    for (const auto& view : webViews)
    {
        // A view rooted at rootFolder itself is skipped too, as a folder isn't its own child.
        if (! view.getRootDirectory (*view.data).isAChildOf (rootFolder))
            continue;

        // The views' files would go here as their ids with ".dat", but none is written.
        rootFolder.getChildFile ("Images").getChildFile ("exported_webviews").getChildFile (systemFolder).createDirectory();
    }

    return exported;
}
} // namespace vexa
