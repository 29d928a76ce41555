#pragma once

#include "base/async/SafeChangeBroadcaster.h"
#include "base/valuetree/RestorableObject.h"
#include "core/controller/MainController.h"

/** The building blocks of a product whose interface is native code. */
namespace vexa::raw
{
/** An AsyncUpdater on the controller's pooled tick: the audio thread may trigger it, and it sleeps when that does. */
class SuspendableAsyncUpdater : private SafeChangeListener
{
public:
    explicit SuspendableAsyncUpdater (MainController& controller)
    {
        broadcaster.enablePooledUpdate (controller.getGlobalUIUpdater());
        broadcaster.addChangeListener (this);
    }

    virtual void handleAsyncUpdate() = 0;
    void triggerAsyncUpdate() { broadcaster.sendPooledChangeMessage(); }

private:
    void changeListenerCallback (SafeChangeBroadcaster*) final { handleAsyncUpdate(); }

    SafeChangeBroadcaster broadcaster;
};

/** A named value that is stored as a "Control" tree. */
class GenericStorage : public RestorableObject
{
public:
    explicit GenericStorage (const juce::Identifier& name) : id (name) {}

    virtual juce::var load() const = 0;
    virtual void store (const juce::var&) = 0;

    juce::ValueTree exportAsValueTree() const override { return { "Control", { { "id", id.toString() }, { "value", load() } } }; }

    /** Ignores the tree of another value. */
    void restoreFromValueTree (const juce::ValueTree& tree) override
    {
        if (tree["id"].toString() == id.toString())
            store (tree["value"]);
    }

    const juce::Identifier id;
};

/** One whose value lives behind two functions, either of which may be left out. */
template <typename Value>
class LambdaStorage : public GenericStorage
{
public:
    LambdaStorage (const juce::Identifier& name, std::function<Value()> get, std::function<void (Value)> set)
        : GenericStorage (name), getter (std::move (get)), setter (std::move (set))
    {
    }

    juce::var load() const override { return getter ? juce::var (getter()) : juce::var(); }

    void store (const juce::var& value) override
    {
        if (setter)
            setter ((Value) value);
    }

private:
    const std::function<Value()> getter;
    const std::function<void (Value)> setter;
};
} // namespace vexa::raw
