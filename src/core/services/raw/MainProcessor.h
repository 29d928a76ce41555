#pragma once

#include "base/async/LambdaBroadcaster.h"
#include "base/threads/LockfreeQueue.h"
#include "core/processors/midi/MidiProcessor.h"
#include "core/services/raw/Storage.h"

namespace vexa::raw
{
/** The main interface of a product that is written in C++ and not in script. Derive from it, and add its parameters. */
class MainProcessor : public MidiProcessor
{
public:
    /** A float attribute. Any thread may set it. */
    class ParameterBase final : public LambdaStorage<float>
    {
    public:
        ParameterBase (MainController&, const juce::Identifier& id, float initialValue);

        float getValue() const noexcept { return value; }
        void setValue (float);

        /** The function takes the owner and the value: at once on the setting thread, or the latest on the message thread. */
        template <typename Owner, typename Function>
        void addListener (Owner& owner, Function&& function, bool synchronously)
        {
            (synchronously ? syncListeners : asyncListeners).addListener (owner, std::forward<Function> (function), false);
        }

    private:
        std::atomic<float> value;
        LambdaBroadcaster<float> syncListeners, asyncListeners;
    };

    /** Hears on the message thread of the events that pass the processor. Either may be deleted first. */
    class AsyncVexaEventListener
    {
    public:
        virtual ~AsyncVexaEventListener();
        virtual void handleAsyncVexaEvent (const VexaEvent&) = 0;

    private:
        friend class MainProcessor;
        juce::WeakReference<MainProcessor> processor;

        JUCE_DECLARE_WEAK_REFERENCEABLE (AsyncVexaEventListener)
    };

    explicit MainProcessor (MainController*, const juce::String& id = "Interface");

    juce::Identifier getType() const override { return "Interface"; }
    juce::String getName() const override { return "Interface"; }
    juce::String getDescription() const override { return "the main interface"; }

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float value) override;

    /** A "Preset" tree with a property for each parameter. One that is missing restores as 0. */
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

    void processVexaEvent (VexaEvent&) final;

    void addAsyncListener (AsyncVexaEventListener&);
    void removeAsyncListener (AsyncVexaEventListener& listener) { asyncListeners.remove (&listener); }

protected:
    /** Gives it the next attribute index. Call this before the processor joins a chain. */
    ParameterBase& addParameter (const juce::Identifier& id, float initialValue);

    /** Audio thread. */
    virtual void onVexaEvent (VexaEvent&) {}

private:
    struct AsyncMessageHandler final : SuspendableAsyncUpdater
    {
        explicit AsyncMessageHandler (MainProcessor& processor)
            : SuspendableAsyncUpdater (*processor.getMainController()), owner (processor)
        {
        }
        void handleAsyncUpdate() override;

        MainProcessor& owner;
        LockfreeQueue<VexaEvent> events { 1023 };
    };

    WeakListenerList<AsyncVexaEventListener> asyncListeners;
    AsyncMessageHandler asyncHandler { *this };
    juce::OwnedArray<ParameterBase> parameters;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MainProcessor)
};
} // namespace vexa::raw
