#pragma once

#include "scripting/language/objects/ScriptingObject.h"

namespace vexa
{
class MainController;
class Processor;
} // namespace vexa

namespace vexa::ScriptingObjects
{
/** The script object "Builder": builds or rebuilds the module tree below the master chain from onInit code. Modules
    are named by their build index, their place in the builder's list, which starts with the master chain as 0 and only
    grows: an entry whose module has gone stays, and using it does nothing.

    Every misuse is silent. Modules are added and removed through the module handler, so that a change waits for the
    audio and for running scripts, and a removed module dies on the message thread.
*/
class ScriptBuilder final : public ConstScriptingObject
{
public:
    ScriptBuilder (ScriptHost*, MainController&);
    ~ScriptBuilder() override;

    juce::Identifier getObjectName() const override { return "Builder"; }

private:
    Processor* getModule (int buildIndex) const;
    int append (Processor*);

    /** A module that this builder made below the parent, which may still wait for its insertion into the tree. */
    Processor* findCreated (const Processor& parent, const juce::String& id) const;

    int create (const juce::var& type, const juce::var& id, int rootBuildIndex, int chainIndex);
    juce::var get (int buildIndex, const juce::String& interfaceType) const;
    int getExisting (const juce::String& processorId);
    void setAttributes (int buildIndex, const juce::var& attributeValues);
    void clear();
    void clearChildren (int buildIndex, int chainIndex);
    void connectToScript (int buildIndex, const juce::String& relativePath);
    void flush();

    MainController& controller;
    juce::Array<juce::WeakReference<Processor>> modules;

    /** Each module that this builder made, with the chain that it was made for. */
    struct Created
    {
        juce::WeakReference<Processor> module, chain;
    };

    std::vector<Created> created;
};
} // namespace vexa::ScriptingObjects
