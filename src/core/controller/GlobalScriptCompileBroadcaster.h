#pragma once

#include "base/containers/WeakListenerList.h"

#include <juce_data_structures/juce_data_structures.h>

namespace vexa
{
class ExternalScriptFile;
class Processor;

class GlobalScriptCompileListener
{
public:
    virtual ~GlobalScriptCompileListener() = default;

    /** Called on the thread that sends the compile message. */
    virtual void scriptWasCompiled (Processor*) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (GlobalScriptCompileListener)
};

/** What all script processors of a plug-in instance share. Any thread but the audio thread. */
class GlobalScriptCompileBroadcaster
{
public:
    GlobalScriptCompileBroadcaster();
    virtual ~GlobalScriptCompileBroadcaster();

    /** Listeners that go first hear of a compilation before all the others. */
    void addScriptListener (GlobalScriptCompileListener*, bool first = false);
    void removeScriptListener (GlobalScriptCompileListener*);

    void sendScriptCompileMessage (Processor*);
    void setCompileMessagesEnabled (bool enabled) noexcept { compileMessagesEnabled = enabled; }

    //==============================================================================
    /** The tree's children each have a FileName and a Content. */
    void setEmbeddedScripts (const juce::ValueTree&);

    /** Empty if there is no such script. {DEVICE} in the name stands for the current device type. */
    juce::String getEmbeddedScriptContent (const juce::String& fileName) const;

    /** The same name always gives the same object. */
    juce::ReferenceCountedObjectPtr<ExternalScriptFile> getExternalScriptFile (const juce::String& name);
    juce::ReferenceCountedArray<ExternalScriptFile> getExternalScriptFiles() const;
    void clearExternalScriptFiles();

    //==============================================================================
    /** The data of a web view lives here, so that it survives when the interface is rebuilt. A new one is made from the root, its base folder. */
    template <typename WebViewData>
    juce::ReferenceCountedObjectPtr<WebViewData> getOrCreateWebViewData (const juce::Identifier& id)
    {
        const std::scoped_lock guard (lock);

        for (const auto& view : webViews)
            if (view.id == id)
                return dynamic_cast<WebViewData*> (view.data.get());

        const juce::ReferenceCountedObjectPtr<WebViewData> created (new WebViewData (webViewRoot));

        if (webViewRoot != juce::File())
            created->setRootDirectory (webViewRoot);

        webViews.push_back ({ id, created.get(), [] (juce::ReferenceCountedObject& data)
                              { return static_cast<WebViewData&> (data).getRootDirectory(); } });
        return created;
    }

    void setWebViewRoot (const juce::File&);
    void clearWebViews();

    /** Web resources are not packed, so the tree has no content. Where the system names a folder for them, that folder is
        made below Images/exported_webviews of the root folder, if the root of a view lies inside the root folder.
    */
    juce::ValueTree exportWebViewResources (const juce::File& rootFolder, const char* systemFolder) const;

private:
    mutable std::recursive_mutex lock;
    juce::ValueTree embeddedScripts;
    std::vector<juce::ReferenceCountedObjectPtr<ExternalScriptFile>> includedFiles;
    struct WebView
    {
        juce::Identifier id;
        juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> data;
        juce::File (*getRootDirectory) (juce::ReferenceCountedObject&);
    };

    std::vector<WebView> webViews; // in the order of their making
    juce::File webViewRoot;

    std::atomic<bool> compileMessagesEnabled { true };
    WeakListenerList<GlobalScriptCompileListener> firstListeners, secondListeners;
};
} // namespace vexa
