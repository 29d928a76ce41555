/*
 * Answers a page's requests for files and keeps what a new view needs to catch up.
 * lookupResource() turns a request into a path and takes the file from memory or, in folder mode,
 * from the disk. evaluate() stores a script under its key before it runs in the live views, and a
 * view that is built later fetches copies of the scripts and callbacks. The lock is held while
 * state is read or changed, but not while scripts or the error function run.
 */
#include "ui/widgets/web/WebViewData.h"

#include "base/files/SafeFiles.h"
#include "base/values/Json.h"
#include "ui/widgets/web/WebViewWrapper.h"

namespace vexa
{
namespace
{
// Built from the extension without its dot: "logo.png" gives "image/png", "index.html" gives
// "text/html" and "app.js" gives "text/javascript".
juce::String getMimeType (const juce::File& file)
{
    const auto extension = file.getFileExtension().substring (1).toLowerCase();
    const auto isImage = juce::ImageFileFormat::findImageFormatForFileExtension (file) != nullptr;
    return (isImage ? "image/" : "text/") + (extension == "js" ? "javascript" : extension);
}

/** Escaped, so that a text from outside cannot end the literal and go on as code. Quotes around the whole are not doubled. */
juce::String toStringLiteral (const juce::String& text)
{
    // The text "abc" with its quotes gives the same literal as abc without them. A single quote
    // character is too short to count as quoted and is escaped instead.
    const auto isQuoted = text.length() >= 2 && text.startsWithChar ('"') && text.endsWithChar ('"');
    return toJson (isQuoted ? text.unquoted() : text);
}
} // namespace

WebViewData::WebViewData (const juce::File& base) : baseDirectory (base) {}
WebViewData::~WebViewData() = default;

void WebViewData::setRootDirectory (const juce::File& folder)
{
    const juce::ScopedLock guard (lock);

    if (resourceMode == ResourceMode::Embedded)
        return;

    // Files cached from another folder would go on being served in place of this one's.
    if (std::exchange (rootDirectory, folder) != folder)
        resources.clear();

    resourceMode = ResourceMode::RootDirectory;
}

// For "/web/app.html" the root becomes "/web" and the index "/app.html". The lock is re-entrant,
// so setRootDirectory() may take it again.
void WebViewData::setIndexFile (const juce::File& file)
{
    const juce::ScopedLock guard (lock);
    setRootDirectory (file.getParentDirectory());
    indexFile = "/" + file.getFileName();
}

void WebViewData::restoreResources (const juce::ValueTree& tree)
{
    if (! tree.hasType ("WebViewResources"))
        return;

    const juce::ScopedLock guard (lock);
    resourceMode = ResourceMode::Embedded;
    enableCache = true;

    if (baseDirectory.isDirectory())
    {
        // A path that leads out of the base folder leaves the root as it was.
        const auto relativePath = tree["RelativePath"].toString();

        if (relativePath.isEmpty())
            rootDirectory = baseDirectory;
        else if (const auto below = getPathBelow (baseDirectory, relativePath))
            rootDirectory = *below;
    }

    indexFile = tree.getProperty ("IndexFile", "/").toString();

    for (const auto& entry : tree)
    {
        const auto* bytes = entry["data"].getBinaryData();
        // emplace() keeps what is there, so the first of two entries with one path counts. An
        // entry without binary data becomes an empty resource, not a missing one.
        resources.emplace (entry["path"].toString(),
                           Resource { entry["mime-type"].toString(), bytes != nullptr ? *bytes : juce::MemoryBlock() });
    }
}

WebViewData::ResourceMode WebViewData::getResourceMode() const
{
    const juce::ScopedLock guard (lock);
    return resourceMode;
}

juce::File WebViewData::getRootDirectory() const
{
    const juce::ScopedLock guard (lock);
    return rootDirectory;
}

// Call it with the lock held. Memory comes first in every mode, and only folder mode goes on to
// the disk, where "/js/app.js" is looked up as "js/app.js" below the root. The result is a copy,
// which stays valid after the lock is released.
std::optional<WebViewData::Resource> WebViewData::findResource (const juce::String& path)
{
    if (const auto found = resources.find (path); found != resources.end())
        return found->second;

    const auto file = resourceMode == ResourceMode::RootDirectory ? getPathBelow (rootDirectory, path.substring (1)) : std::nullopt;
    Resource resource;

    // A file that cannot be read whole counts as missing, rather than going out with zeros where it could not be read.
    if (! file || ! file->existsAsFile() || ! file->loadFileAsData (resource.data))
        return std::nullopt;

    resource.mimeType = getMimeType (*file);

    if (enableCache)
        resources.emplace (path, resource);

    return resource;
}

WebViewData::Resource WebViewData::lookupResource (const juce::String& request)
{
    // The query goes first, so "/?page=2" still counts as "/" and leads to the index file.
    auto path = request.upToFirstOccurrenceOf ("?", false, false);
    decltype (errorFunction) report;

    {
        const juce::ScopedLock guard (lock);

        if (path == "/")
            path = indexFile;

        if (auto resource = findResource (path))
            return std::move (*resource);

        // Copied under the lock and called after it, so the function may use this object from any
        // thread without blocking others.
        report = errorFunction;
    }

    if (report)
        report ("WebView Resource for " + path + " not found");

    return {};
}

void WebViewData::setErrorFunction (std::function<void (const juce::String&)> function)
{
    const juce::ScopedLock guard (lock);
    // The swap leaves the old function in the parameter, which is destroyed after the lock has
    // been released. What it holds may therefore call back in here.
    errorFunction.swap (function);
}

void WebViewData::evaluate (const juce::String& key, const juce::String& script)
{
    // The lock ends with this if statement, before the views run anything. A later script replaces
    // the earlier one of its key.
    if (const juce::ScopedLock guard (lock); enablePersistence)
        persistentCalls.set (key, script);

    views.call ([&] (WebViewWrapper& view) { view.evaluate (script); });
}

// Arrays and objects go as JSON, strings as escaped literals, and the rest as plain text: 0.5 for
// "setValue" runs setValue(0.5);. The name is also the key, so a later view replays just the last
// call of each function.
void WebViewData::callFunction (const juce::String& name, const juce::var& argument)
{
    const auto text = argument.isArray() || argument.isObject() ? toJsonOrNull (argument)
                      : argument.isString()                     ? toStringLiteral (argument.toString())
                                                                : argument.toString();

    evaluate (name, name + "(" + text + ");");
}

void WebViewData::bindCallback (const juce::String& name, Callback callback)
{
    const juce::ScopedLock guard (lock);
    callbacks[name].swap (callback);
}

void WebViewData::setCacheEnabled (bool shouldCache)
{
    const juce::ScopedLock guard (lock);
    enableCache = shouldCache;

    // Embedded resources are no cache: there is nowhere to read them from again.
    if (! enableCache && resourceMode != ResourceMode::Embedded)
        resources.clear();
}

void WebViewData::reset()
{
    const juce::ScopedLock guard (lock);

    // With the cache on, nothing is forgotten.
    if (enableCache)
        return;

    // The resources stay: with the cache off only embedded ones are kept, and those could not be read again.
    callbacks.clear();
    persistentCalls.clear();
}

juce::StringArray WebViewData::getPersistentScripts() const
{
    const juce::ScopedLock guard (lock);
    return enablePersistence ? persistentCalls.getAllValues() : juce::StringArray();
}

// A copy, so that a view can bind the callbacks without holding the lock.
std::map<juce::String, WebViewData::Callback> WebViewData::getCallbacks() const
{
    const juce::ScopedLock guard (lock);
    return callbacks;
}
} // namespace vexa
