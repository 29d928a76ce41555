/*
 * Publishes a single atomic value through one sender with one slot. The events say only that
 * something changed; the nested listener reads index and value from the source when it is called,
 * so several quick changes may be heard as one, with the newest value.
 */
#pragma once

#include "base/dispatch/Listener.h"
#include "base/dispatch/Source.h"

namespace vexa::dispatch
{
/** One numbered value, such as a custom automation slot. Any thread may set it. */
template <typename ValueType>
class SingleValueSource : public Source
{
public:
    class Listener final : public dispatch::Listener
    {
    public:
        using Callback = std::function<void (int index, ValueType)>;

        explicit Listener (Callback f) : callback (std::move (f)) {}
        // Disconnecting in the base destructor would be too late, as the callback is already
        // destroyed by then.
        ~Listener() override { disconnectAll(); }

        void listenToSingleValue (SingleValueSource& source, DispatchType type, bool sendInitialValue = false)
        {
            listenToSender (source, 0, type);

            // This call bypasses the queues and runs on the caller's thread. Connecting first
            // means that a value set in between isn't missed, though it may be heard twice.
            if (sendInitialValue)
                slotChanged ({ &source, 0, 1 });
        }

        void slotChanged (const EventData& event) override
        {
            const auto& source = static_cast<const SingleValueSource&> (*event.source);
            callback (source.getIndex(), source.getValue());
        }

    private:
        const Callback callback;
    };

    SingleValueSource (SourceManager& sourceManager, SourceOwner* sourceOwner, int valueIndex, HashedName name)
        : Source (sourceManager, sourceOwner, name), index (valueIndex)
    {
        addSlotSender ("value", 1);
        answerEveryIndexWithTheFirstSender();
    }

    void setValue (ValueType newValue, DispatchType type)
    {
        // The value is stored before the message, since a synchronous listener reads it during the
        // send. It isn't compared with the old one, so setting the same value again is also sent.
        value = newValue;

        if (type != DispatchType::none)
            getSlotSender (0)->sendChangeMessage (0, type);
    }

    ValueType getValue() const noexcept { return value; }
    int getIndex() const noexcept { return index; }

private:
    const int index;
    std::atomic<ValueType> value {};
};

namespace library
{
struct CustomAutomationSourceManager final : SourceManager
{
    explicit CustomAutomationSourceManager (RootObject& rootObject) : SourceManager (rootObject, "automation") {}
};
} // namespace library
} // namespace vexa::dispatch
