#pragma once

#include "base/containers/WeakListenerList.h"
#include "core/processors/Processor.h"

namespace vexa
{
/** Eight controls of a container, each of which drives any number of attributes.

    Any thread may set a macro's value, also while another changes the connections. Those are not for the audio thread to change.
*/
class MacroControlBroadcaster
{
public:
    static constexpr int numMacros = 8;
    static constexpr float maxMacroValue = 127.0f;

    /** The slot of Processor::sendOtherChangeMessage() that says that a macro, or a module's connection to one, has changed. */
    static constexpr int macroChangeSlot = 1;

    using Range = juce::NormalisableRange<double>;

    class MacroConnectionListener
    {
    public:
        virtual ~MacroConnectionListener() = default;
        virtual void macroConnectionChanged (int macroIndex, Processor*, int parameterIndex, bool wasAdded) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (MacroConnectionListener)
    };

    /** One connection: a target, and how the macro's travel maps onto it. */
    class MacroControlledParameterData
    {
    public:
        MacroControlledParameterData (Processor&, int parameterIndex, const juce::String& name, const Range&, bool readOnly,
                                      bool customAutomation);

        /** If the attribute at the stored index has another name by now, it is looked for by name. */
        MacroControlledParameterData (const Processor& root, const juce::ValueTree&);

        juce::ValueTree exportAsValueTree() const;

        /** The target's value for a position from 0 to 1. The range's step is not applied. */
        float getNormalizedValue (double position) const;
        void setParameterValue (double position) const;

        /** Null once the module is gone. */
        Processor* getProcessor() const noexcept { return processor.get(); }

        /** An attribute, or a custom automation slot. */
        int getParameter() const noexcept { return parameter; }
        const juce::String& getParameterName() const noexcept { return parameterName; }
        bool isCustomAutomation() const noexcept { return customAutomation; }
        void setIsCustomAutomation (bool isCustom) noexcept { customAutomation = isCustom; }
        bool matchesCustomAutomation (const juce::String& id) const;

        /** Whether the macro alone sets the target, which then announces each change. */
        bool isReadOnly() const noexcept { return readOnly; }

        bool isInverted() const noexcept { return inverted; }
        void setInverted (bool shouldInvert) noexcept { inverted = shouldInvert; }

        /** All that the target can take. */
        const Range& getParameterRange() const noexcept { return parameterRange; }

        /** The part that the macro sweeps. */
        Range getRange() const;
        void setRangeStart (double);
        void setRangeEnd (double);

    private:
        void findParameterByName();

        juce::WeakReference<Processor> processor;
        juce::String processorId, parameterName;
        int parameter;
        Range parameterRange, range;
        mutable SpinLock rangeLock;
        bool readOnly;
        std::atomic<bool> inverted { false }, customAutomation { false };
    };

    using Connection = std::shared_ptr<MacroControlledParameterData>;

    /** One macro. */
    class MacroControlData : public RestorableObject
    {
    public:
        MacroControlData (MacroControlBroadcaster&, int index);

        /** From 0 to 127. */
        void setValue (float);
        float getCurrentValue() const noexcept { return currentValue; }

        juce::String getMacroName() const;
        void setMacroName (const juce::String&);

        /** -1 for none. */
        int getMidiController() const noexcept { return midiController; }
        void setMidiController (int number) noexcept { midiController = number; }

        Connection addParameter (Processor*, int parameterIndex, const juce::String& name, const Range&, bool readOnly = true,
                                 bool customAutomation = false, juce::NotificationType = juce::sendNotificationSync);

        /** Removes the first connection of that name, on any module if the processor is null. */
        void removeParameter (const juce::String& name, const Processor* = nullptr, juce::NotificationType = juce::sendNotificationSync);
        void removeParametersByIndex (const juce::Array<int>& indexes, juce::NotificationType);
        void removeAllParametersWithProcessor (const Processor*);

        /** In the order in which they were added. */
        std::vector<Connection> getParameters() const;
        int getNumParameters() const noexcept { return connections.size(); }

        /** Null if there is none. */
        Connection getParameterWithProcessorAndIndex (const Processor*, int parameterIndex) const;
        bool hasParameter (const Processor* p, int index) const { return getParameterWithProcessorAndIndex (p, index) != nullptr; }
        bool isDanglingParameter (int index) const;

        juce::ValueTree exportAsValueTree() const override;
        void restoreFromValueTree (const juce::ValueTree&) override;

    private:
        friend class MacroControlBroadcaster;

        Connection findFirst (const std::function<bool (const MacroControlledParameterData&)>&) const;
        void remove (const Connection&, juce::NotificationType);

        MacroControlBroadcaster& owner;
        const int macroIndex;
        mutable std::mutex nameLock;
        juce::String macroName;
        std::atomic<float> currentValue { 0.0f };
        std::atomic<int> midiController { -1 };
        CallbackList<Connection> connections;

        JUCE_DECLARE_WEAK_REFERENCEABLE (MacroControlData)
    };

    explicit MacroControlBroadcaster (Processor& container);
    virtual ~MacroControlBroadcaster();

    /** Null for an index out of range. */
    MacroControlData* getMacroControlData (int index) const noexcept;

    /** Sets the value, and announces the change. Any thread. */
    void setMacroControl (int index, float value);
    void sendMacroChangeMessage();

    /** Connects an attribute of the module with that id, taking it from any macro that has it. */
    void addControlledParameter (int macroIndex, const juce::String& processorId, int parameterIndex, const juce::String& name,
                                 const Range&);

    /** These give the first macro with such a connection, or -1. */
    int getMacroControlIndexForProcessorParameter (const Processor*, int parameterIndex) const;
    int getMacroControlIndexForCustomAutomation (const juce::String& id) const;

    void clearData (int index);
    void clearAllMacroControls();

    /** The macros are the child "macro_controls" of the given tree. */
    void saveMacrosToValueTree (juce::ValueTree& parent) const;
    void loadMacrosFromValueTree (const juce::ValueTree& parent, bool loadValues = true);
    void loadMacroValuesFromValueTree (const juce::ValueTree& parent);

    void addMacroConnectionListener (MacroConnectionListener* listener) { connectionListeners.add (listener); }
    void removeMacroConnectionListener (MacroConnectionListener* listener) { connectionListeners.remove (listener); }

    void sendMacroConnectionChangeMessage (int macroIndex, Processor*, int parameterIndex, bool wasAdded, juce::NotificationType);

    /** Posts a message for each connection that there is now. */
    void sendMacroConnectionChangeMessageForAll (bool wasAdded);

private:
    int findMacro (const std::function<bool (const MacroControlledParameterData&)>&) const;

    Processor& macroContainer;
    std::array<std::unique_ptr<MacroControlData>, numMacros> macros;
    WeakListenerList<MacroConnectionListener> connectionListeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MacroControlBroadcaster)
    const juce::WeakReference<MacroControlBroadcaster> weakSelf { this }; // two threads must not race to make the first one
};
} // namespace vexa
