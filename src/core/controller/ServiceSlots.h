#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

namespace vexa
{
/** Owns at most one object of each type, whatever room defines it, and destroys them in reverse order of their making. */
class ServiceSlots
{
public:
    ServiceSlots() = default;
    ~ServiceSlots() { clear(); }

    /** Null if there is none yet. Any thread, without locking. */
    template <typename Service>
    Service* find() const noexcept
    {
        return static_cast<Service*> (find (typeid (Service)));
    }

    /** Calls `create` for a unique_ptr if there is none yet. A service may ask for others while it is made. */
    template <typename Service, typename Factory>
    Service& getOrCreate (Factory&& create)
    {
        if (auto* service = find<Service>())
            return *service;

        const std::scoped_lock guard (creationLock);

        if (find<Service>() == nullptr)
            add (typeid (Service), std::shared_ptr<Service> (create()));

        return *find<Service>();
    }

    void clear();

private:
    struct Slot
    {
        const std::type_info* type;
        std::shared_ptr<void> service;
        Slot* older;
    };

    void* find (const std::type_info&) const noexcept;
    void add (const std::type_info&, std::shared_ptr<void>);

    std::recursive_mutex creationLock;
    std::atomic<Slot*> newest { nullptr };

    JUCE_DECLARE_NON_COPYABLE (ServiceSlots)
};
} // namespace vexa
