#pragma once

#include "base/containers/WeakListenerList.h"
#include "ui/widgets/web/PlatformWebView.h"

namespace vexa
{
class WebViewWrapper;

/** All that the views of one web page share: its files, the scripts sent to it, and the functions it may call.

    Views come and go with the interface, and each new one is brought up to date from here. Any thread but the audio thread
    may set it up; evaluate() and callFunction() are for the message thread, on which the page's calls arrive too.
*/
class WebViewData final : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<WebViewData>;
    using Resource = PlatformWebView::Resource;
    using Callback = PlatformWebView::Function;

    enum class ResourceMode
    {
        None = 0,
        RootDirectory = 1,
        Embedded = 2 ///< Final.
    };

    /** Embedded resources name the folder of their files below the base folder. */
    explicit WebViewData (const juce::File& baseDirectory = {});
    ~WebViewData() override;

    /** Serves the files below this folder, unless resources are embedded. */
    void setRootDirectory (const juce::File&);
    juce::File getRootDirectory() const;

    /** Makes the file's folder the root, and the file the answer to "/". */
    void setIndexFile (const juce::File&);

    /** Takes a tree of the type "WebViewResources". Where the base folder exists, its "RelativePath" below it becomes the root. */
    void restoreResources (const juce::ValueTree&);
    ResourceMode getResourceMode() const;

    /** An empty resource, and a call of the error function, if there is none or the path leaves the root. */
    Resource lookupResource (const juce::String& path);
    void setErrorFunction (std::function<void (const juce::String&)>);

    /** Runs a script in every view. With persistence on, later views run the last script of each key, whatever its case. */
    void evaluate (const juce::String& key, const juce::String& script);
    void callFunction (const juce::String& name, const juce::var& argument);

    /** Views that are made from now on offer it to the page. It is given the array of arguments. */
    void bindCallback (const juce::String& name, Callback);

    /** Without the cache, files are read for every request. */
    void setCacheEnabled (bool);

    /** With the cache off, this forgets the callbacks and the scripts. */
    void reset();

    void setPersistenceEnabled (bool shouldReplay) noexcept { enablePersistence = shouldReplay; }
    void setDebugModeEnabled (bool shouldDebug) noexcept { enableDebugMode = shouldDebug; }

    /** Whether the scale of the interface zooms the page or resizes its window. */
    void setScaleFactorToZoom (bool shouldZoom) noexcept { scaleFactorToZoom = shouldZoom; }

private:
    friend class WebViewWrapper;

    std::optional<Resource> findResource (const juce::String& path);
    juce::StringArray getPersistentScripts() const;
    std::map<juce::String, Callback> getCallbacks() const;

    std::atomic<bool> scaleFactorToZoom { true }, enablePersistence { true }, enableDebugMode { false };
    WeakListenerList<WebViewWrapper> views;

    const juce::File baseDirectory;

    juce::CriticalSection lock; // guards the rest
    ResourceMode resourceMode = ResourceMode::None;
    bool enableCache = true;
    juce::File rootDirectory;
    juce::String indexFile { "/" };
    std::map<juce::String, Resource> resources;
    std::map<juce::String, Callback> callbacks;
    juce::StringPairArray persistentCalls;
    std::function<void (const juce::String&)> errorFunction;
};
} // namespace vexa
