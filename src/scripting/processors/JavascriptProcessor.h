#pragma once

#include "base/async/SafeChangeBroadcaster.h"
#include "base/containers/WeakListenerList.h"
#include "base/debug/ApiProviderBase.h"
#include "core/controller/LockHelpers.h"
#include "core/controller/files/ExternalScriptFile.h"
#include "core/processors/data/ProcessorWithExternalData.h"
#include "nodes/graph/network/DspNetwork.h"
#include "scripting/content/ProcessorWithScriptingContent.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/language/objects/WeakCallbackHolder.h"
#include "scripting/processors/SnippetDocument.h"

#include <deque>

namespace vexa
{
class JavascriptThreadPool;

/** Mixed into a module whose behaviour is a script: it keeps the callbacks' texts, and compiles them into an engine.

    A module's constructor adds its callbacks and creates its content, and its destructor calls cleanupBeforeDeletion().
*/
class JavascriptProcessor : public ScriptHost,
                            public VexaJavascriptEngine::Breakpoint::Listener,
                            public ProcessorWithDynamicExternalData,
                            public ApiProviderBase::Holder,
                            public WeakCallbackHolder::CallableObjectManager,
                            public nodalis::DspNetwork::Holder
{
public:
    struct SnippetResult
    {
        juce::Result result = juce::Result::ok();

        /** Of the callback that failed; after a success, the number of callbacks. */
        int callbackIndex = 0;
    };

    using CompletionFunction = std::function<void (const SnippetResult&)>;

    explicit JavascriptProcessor (ProcessorWithScriptingContent& owner);
    ~JavascriptProcessor() override;

    /** Any thread. Compiles on the scripting thread, in silence; before the first block, on this one. The completion function is
        called on the message thread.
    */
    void compileScript (CompletionFunction = {});

    /** Null until the first compilation. Each one makes another, so use it under the script lock or on the audio thread. */
    VexaJavascriptEngine* getScriptEngine() override { return scriptEngine.get(); }
    ApiProviderBase* getProvider() override;

    /** The setting "CodeFontSize" as a whole number, and never below 14. */
    float getEditorFontSize() const override;

    /** Ends whatever the script is doing now. Any thread but the audio thread. */
    void abortScript();

    bool wasLastCompileOk() const noexcept { return lastCompileWasOK; }
    bool hasFailed() const noexcept { return lastResultFailed; }
    juce::String getLastErrorMessage() const;

    /** Keeps the outcome of something that the script ran, and writes a failure to the console. Any thread. */
    void setLastResult (const juce::Result&, bool writeFailureToConsole = true);

    /** The outcome of a queued task or a control, which may have found nothing to run: only a failure is kept. */
    void reportFailure (const juce::Result& result)
    {
        if (result.failed())
            setLastResult (result);
    }
    void setCallStackEnabled (bool);

    /** Whether the script is being compiled, which is when it may look modules up. */
    bool isCreationWindowOpen() const noexcept { return creationWindowOpen; }

    MainController& getScriptController() const noexcept { return controller; }

    /** What serves the module's parameters: the active network's, while it takes the controls, else the interface's. */
    ScriptParameterHandler& getActiveParameterHandler();
    const ScriptParameterHandler& getActiveParameterHandler() const
    {
        return const_cast<JavascriptProcessor*> (this)->getActiveParameterHandler();
    }

    /** What serves the parameters of a module that hands them to its network whenever it has one, forwarding or not. */
    ScriptParameterHandler& getNetworkFirstParameterHandler();
    const ScriptParameterHandler& getNetworkFirstParameterHandler() const
    {
        return const_cast<JavascriptProcessor*> (this)->getNetworkFirstParameterHandler();
    }
    JavascriptThreadPool& getThreadPool() const noexcept { return threadPool; }

    /** Told of each soft error. The product leaves it empty, and so the texts are dropped; a test collects them.
        Set it before the scripts run: it is read from every thread that runs them.
    */
    using SoftErrorObserver = std::function<void (const juce::String&)>;
    void setSoftErrorObserver (SoftErrorObserver observer) { softErrorObserver = std::move (observer); }
    void handleSoftError (const juce::String&) override;
    bool listensForSoftErrors() const noexcept override { return softErrorObserver != nullptr; }

    void enqueueCallback (Task, Priority) override;
    std::optional<juce::String> findExternalScript (const juce::String& referenceName) override;
    void writeToConsole (const juce::String&) override;
    bool acquireScriptedLock (LockKind) override;
    void releaseScriptedLock (LockKind) override;
    void setDispatchDeferred (const dispatch::HashedPath&, bool deferred) override;

    /** An engine that holds this module's interface content resets the value state of each of its components as it goes. */
    void engineWillBeCleared (VexaJavascriptEngine&) override;

    //==============================================================================
    int getNumSnippets() const noexcept { return (int) snippets.size(); }

    /** Null for an index out of range. */
    SnippetDocument* getSnippet (int index) noexcept;

    /** Splits a whole script into its callbacks. Unless each header is there, in order, none changes and the user is told. */
    bool parseSnippetsFromString (const juce::String& script);
    bool parseCompressedScript (const juce::String& base64);
    juce::String mergeCallbacksToScript (const juce::String& separator = {}) const;

    /** With each included file in the place of its first include statement. */
    juce::String getMergedScriptWithIncludes() const;

    /** From now on the script is an embedded one, and only its name is stored. */
    void setConnectedFile (const juce::String& reference, bool compileNow = true);
    void reloadConnectedFile();
    bool isConnectedToExternalFile() const;

    /** The files that the last compilation included. Message thread. */
    int getNumWatchedFiles() const noexcept { return watchers.size(); }
    ExternalScriptFile::Ptr getWatchedFile (int index) const { return watchers[index]; }

    /** Gives the text to the watched files of that name: a full path, or the name of an embedded script. Message thread. */
    void setWatcherText (const juce::String& path, const juce::String& text);

    //==============================================================================
    /** The code editor's breakpoints, in the order whose indexes the script reports. Any thread but the audio thread. */
    void addBreakpoint (const VexaJavascriptEngine::Breakpoint&);
    void clearBreakpoints();

    /** Whether it is the one that the script stopped at last. */
    bool isBreakpointHit (int index) const;

    /** Told the index of each breakpoint that a script of this module hits, on the thread that ran it; -1 when none. */
    void addBreakpointListener (VexaJavascriptEngine::Breakpoint::Listener* listener) { breakpointListeners.add (listener); }
    void removeBreakpointListener (VexaJavascriptEngine::Breakpoint::Listener* listener) { breakpointListeners.remove (listener); }

    /** Marks that breakpoint as the one hit, and tells the listeners. For any but -1 the editors are asked to repaint. */
    void breakpointWasHit (int index);
    void onBreakpointHit (int index) override { breakpointWasHit (index); }

    /** Sent when the editors of the module's scripts have something new to show. */
    SafeChangeBroadcaster& getRepaintUpdater() noexcept { return repaintUpdater; }

    //==============================================================================
    /** The stored components of a device type's interface, or else the desktop's. -1 is the current type. */
    juce::ValueTree getContentPropertiesForDevice (int deviceType = -1) const;
    void setDeviceTypeForInterface (int deviceType);

protected:
    /** Callback 0 is "onInit", and holds the script's top level. */
    void addSnippet (const juce::Identifier& callbackName, const juce::String& parameterNames = {});

    /** Gives a new engine the namespaces of this kind of module. */
    virtual void registerApiClasses (VexaJavascriptEngine&) = 0;
    virtual void postCompileHook() {}

    /** Runs a callback, if it is active, on the calling thread. Ok if it isn't. */
    juce::Result runCallback (int index);

    /** A module calls these last as it saves, and first as it restores. They include the networks. */
    void saveScript (juce::ValueTree& moduleState) const;
    void restoreScript (const juce::ValueTree& moduleState);

    /** Waits for a task of this module that is running, and cancels those that wait. */
    void cleanupBeforeDeletion();

private:
    /** The interface's components as the module's parameters. */
    struct ContentParameterHandler final : ScriptParameterHandler
    {
        explicit ContentParameterHandler (ProcessorWithScriptingContent& m) : module (m) {}

        int getNumParameters() const override { return module.getNumScriptParameters(); }
        juce::Identifier getParameterId (int index) const override { return module.getScriptParameterId (index); }
        int getParameterIndex (const juce::Identifier& id) const override { return module.getScriptParameterIndex (id); }
        void setParameter (int index, float value) override { module.setComponentValue (index, value); }
        float getParameter (int index) const override { return module.getComponentValue (index); }

        ProcessorWithScriptingContent& module;
    };

    struct IncludedFile
    {
        juce::String name, error, text;
    };

    SnippetResult compileInternal();
    void replaceEngine (std::unique_ptr<VexaJavascriptEngine>);
    void rebuildEngine();
    SnippetResult runSnippets();
    void keepInterfaceValues();
    void restoreInterfaceValues();
    bool usesCustomDataModel() const;
    std::vector<IncludedFile> listIncludedFiles() const;
    void finishCompilation (const SnippetResult&, const std::vector<IncludedFile>&);

    ProcessorWithScriptingContent& module;
    ContentParameterHandler contentParameters { module };
    MainController& controller;
    JavascriptThreadPool& threadPool;
    std::deque<SnippetDocument> snippets;

    std::mutex engineLock; // for replacing the engine, and for reaching it without the script lock
    std::unique_ptr<VexaJavascriptEngine> scriptEngine;
    std::atomic<bool> lastCompileWasOK { false }, lastResultFailed { false }, creationWindowOpen { false }, callStackEnabled;

    mutable SpinLock errorLock;
    juce::String lastErrorMessage;

    // These are guarded by the script lock.
    juce::String connectedFileReference, unparsedScript;
    juce::ValueTree allInterfaceData;
    bool restoredValuesPending = false, layoutPending = false;

    // Each is touched only by the thread that holds its lock.
    std::array<std::unique_ptr<LockHelpers::ScopedTypeLock>, LockHelpers::numLockTypes> scriptedLocks;

    juce::ReferenceCountedArray<ExternalScriptFile> watchers;

    /** Recompiles the module when one of the included files on disk has changed since the last compilation. Message thread. */
    struct FileWatch final : juce::Timer
    {
        explicit FileWatch (JavascriptProcessor& o) : owner (o) {}

        void watch (const juce::ReferenceCountedArray<ExternalScriptFile>&);
        void timerCallback() override;

        JavascriptProcessor& owner;
        std::vector<std::pair<juce::File, juce::Time>> files;
    } fileWatch { *this };

    struct EditorBreakpoint
    {
        VexaJavascriptEngine::Breakpoint place;
        bool hit = false;
    };

    mutable std::mutex breakpointLock;
    std::vector<EditorBreakpoint> breakpoints;
    WeakListenerList<VexaJavascriptEngine::Breakpoint::Listener> breakpointListeners;
    SafeChangeBroadcaster repaintUpdater { "Script Repaint" };

    SoftErrorObserver softErrorObserver;

    JUCE_DECLARE_WEAK_REFERENCEABLE (JavascriptProcessor)
};
} // namespace vexa
