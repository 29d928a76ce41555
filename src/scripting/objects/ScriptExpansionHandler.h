#pragma once

#include "pools/expansions/ExpansionHandler.h"
#include "scripting/language/objects/ScriptingObject.h"
#include "scripting/language/objects/WeakCallbackHolder.h"

namespace vexa::ScriptingObjects
{
/** A script's reference to one expansion. Once the expansion is no longer loaded, every method gives its empty result. */
class ScriptExpansionReference final : public ConstScriptingObject
{
public:
    ScriptExpansionReference (ScriptHost*, MainController&, Expansion&);

    juce::Identifier getObjectName() const override { return "Expansion"; }
    bool objectExists() const override { return getExpansion() != nullptr; }

    /** Null once it is gone from the loaded expansions. The handler keeps every expansion that it found for as long as
        it lives, so one that is unloaded is the one that has gone.
    */
    Expansion* getExpansion() const;

private:
    juce::var getFileList (FileHandlerBase::SubDirectories) const;
    juce::var loadDataFile (const juce::String& relativePath) const;
    bool writeDataFile (const juce::String& relativePath, const juce::var& data) const;

    MainController& controller;
    const juce::WeakReference<Expansion> expansion;
};

/** The script face of the controller's expansion handler. Thread of the calling script; the expansion callback comes on
    the scripting thread.
*/
class ScriptExpansionHandler final : public ConstScriptingObject, private ExpansionHandler::Listener
{
public:
    class InstallState;

    ScriptExpansionHandler (ScriptHost*, MainController&);
    ~ScriptExpansionHandler() override;

    juce::Identifier getObjectName() const override { return "ExpansionHandler"; }

    /** A new reference to each loaded expansion, in the handler's order. */
    juce::var getExpansionList() const;

private:
    juce::var makeReference (Expansion*) const;
    bool setCurrentExpansion (const juce::var& nameOrReference);
    /** A value that is no function leaves the earlier one in place. */
    void setCallback (WeakCallbackHolder&, const juce::var& function, const juce::Identifier& name);
    WeakCallbackHolder copyCallback (const WeakCallbackHolder&) const;

    void currentExpansionChanged (Expansion*) override;
    void logMessage (const juce::String&, bool isCritical) override;
    void expansionInstallStarted (const juce::File& folder, const juce::File& archive, const juce::File& samples) override;
    void reportInstall (const juce::var& state);

    MainController& controller;
    ExpansionHandler& handler;
    mutable std::mutex callbackLock;
    WeakCallbackHolder errorFunction, expansionCallback, installCallback;
    bool hasErrorFunction = false, hasExpansionCallback = false;
    std::unique_ptr<InstallState> installState;
};
} // namespace vexa::ScriptingObjects
