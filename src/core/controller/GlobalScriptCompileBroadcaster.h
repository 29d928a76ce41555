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
    /** The data of a web view lives here, so that it survives when the interface is rebuilt. A new one is made from the root. */
    template <typename WebViewData>
    juce::ReferenceCountedObjectPtr<WebViewData> getOrCreateWebViewData (const juce::Identifier& id)
    {
        const std::scoped_lock guard (lock);

        if (! webViews.contains (id))
        {
            const juce::ReferenceCountedObjectPtr<WebViewData> created (new WebViewData);
            webViews.set (id, created.get());

            if (webViewRoot != juce::File())
                created->setRootDirectory (webViewRoot);
        }

        return dynamic_cast<WebViewData*> (webViews[id].getObject());
    }

    void setWebViewRoot (const juce::File&);
    void clearWebViews();

    /** Web resources are not packed, so the tree has no content. */
    juce::ValueTree exportWebViewResources() const { return juce::ValueTree ("WebViewResources"); }

private:
    mutable std::recursive_mutex lock;
    juce::ValueTree embeddedScripts;
    std::vector<juce::ReferenceCountedObjectPtr<ExternalScriptFile>> includedFiles;
    juce::NamedValueSet webViews;
    juce::File webViewRoot;

    std::atomic<bool> compileMessagesEnabled { true };
    WeakListenerList<GlobalScriptCompileListener> firstListeners, secondListeners;
};
} // namespace vexa
