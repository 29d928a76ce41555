#pragma once

#include "base/dispatch/Listener.h"
#include "base/dispatch/Source.h"

namespace vexa::dispatch::library
{
class Processor;

/** The manager of all of a plug-in instance's module sources, and the listeners to them. */
class ProcessorHandler final : public SourceManager
{
public:
    explicit ProcessorHandler (RootObject& rootObject) : SourceManager (rootObject, "modules") {}

    class AttributeListener final : public Listener
    {
    public:
        using Callback = std::function<void (Processor*, int attributeIndex)>;

        explicit AttributeListener (Callback f) : callback (std::move (f)) {}
        ~AttributeListener() override { disconnectAll(); }

        /** Adds to what it listens to. An index whose sender doesn't exist is passed over. */
        void setAttributes (Processor&, std::span<const int> attributeIndexes, DispatchType);
        void slotChanged (const EventData&) override;

    private:
        const Callback callback;
    };

    class BypassListener final : public Listener
    {
    public:
        using Callback = std::function<void (Processor*, bool bypassed)>;

        explicit BypassListener (Callback f) : callback (std::move (f)) {}
        ~BypassListener() override { disconnectAll(); }

        void listenTo (Processor&, DispatchType);
        void slotChanged (const EventData&) override;

    private:
        const Callback callback;
    };

    class OtherChangeListener final : public Listener
    {
    public:
        using Callback = std::function<void (Processor*)>;

        /** A slot filter of 0 lets every slot through. */
        explicit OtherChangeListener (Callback f, int slot = 0) : callback (std::move (f)), slotFilter (slot) {}
        ~OtherChangeListener() override { disconnectAll(); }

        void listenTo (Processor&, DispatchType);
        void slotChanged (const EventData&) override;

    private:
        const Callback callback;
        const int slotFilter;
    };
};

/** The source through which one module, of whatever kind, reports its changes. */
class Processor : public Source
{
public:
    /** Attribute n is slot n % 32 of the sender firstAttributeSender + n / 32. */
    enum SenderIndex
    {
        nameAndColourSender = 0,
        bypassSender = 1,
        otherSender = 2,
        firstAttributeSender = 3
    };

    Processor (ProcessorHandler&, SourceOwner*, HashedName id);

    /** The count only grows. */
    void setNumAttributes (int count);
    void sendAttributeChangeMessage (int attributeIndex, DispatchType);

    void setBypassed (bool shouldBeBypassed, DispatchType);
    bool isBypassed() const noexcept { return bypassed; }

    /** Tells the bypass listeners again of the state they already know, for a change that moves the module without bypassing it. */
    void resendBypassState (DispatchType);

    void setId (HashedName);
    void sendColourChangeMessage();

    /** Slots 0 to 4, whose meaning is the module's. */
    void sendOtherChangeMessage (int slot, DispatchType);

private:
    std::atomic<bool> bypassed { false };
};
} // namespace vexa::dispatch::library
