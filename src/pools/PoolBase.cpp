#include "pools/PoolBase.h"

#include "core/controller/MainController.h"
#include "core/services/log/DebugLogger.h"
#include "pools/PoolDataProvider.h"

namespace vexa
{
struct PoolBase::Notifier final : juce::AsyncUpdater
{
    explicit Notifier (PoolBase& owner) : pool (owner) {}
    ~Notifier() override { cancelPendingUpdate(); }

    void post (EventType type, const Reference& reference)
    {
        const std::scoped_lock guard (lock);
        latest = { type, reference };
        triggerAsyncUpdate();
    }

    void handleAsyncUpdate() override
    {
        std::unique_lock guard (lock);
        const auto event = latest;
        guard.unlock();

        pool.deliver (event.first, event.second);
    }

    PoolBase& pool;
    std::mutex lock;
    std::pair<EventType, Reference> latest;
};

PoolBase::PoolBase (MainController* controller, FileHandlerBase& handler, Reference::Kind kindOfData)
    : ControlledObject (controller),
      fileHandler (handler),
      kind (kindOfData),
      dataProvider (std::make_unique<DataProvider> (kind)),
      notifier (std::make_unique<Notifier> (*this))
{
}

PoolBase::~PoolBase() = default;

void PoolBase::setDataProvider (std::unique_ptr<DataProvider> provider) { dataProvider = std::move (provider); }

juce::Array<PoolBase::Reference> PoolBase::collectReferences() const
{
    juce::Array<Reference> references;

    for (int i = 0; i < getNumLoadedEntries(); ++i)
        if (const auto reference = getEntryReference (i); reference.getMode() != Reference::Mode::Invalid)
            references.addIfNotAlreadyThere (reference);

    for (const auto& reference : dataProvider->collectEmbeddedReferences())
        references.addIfNotAlreadyThere (reference);

    return references;
}

void PoolBase::notifyPoolChange (EventType type, juce::NotificationType notification, const Reference& reference)
{
    if (notification != juce::sendNotificationAsync)
        deliver (type, reference);
    else if (numSuspensions == 0)
        notifier->post (type, reference);
}

void PoolBase::deliver (EventType type, const Reference& reference) const
{
    listeners.call (
        [&] (Listener& listener)
        {
            switch (type)
            {
                case EventType::Added: return listener.poolEntryAdded();
                case EventType::Removed: return listener.poolEntryRemoved();
                case EventType::Changed: return listener.poolEntryChanged (reference);
                case EventType::Reloaded: return listener.poolEntryReloaded (reference);
            }
        });
}

void PoolBase::logProblem (const juce::String& message) const { getMainController()->getDebugLogger().logMessage (message); }

PoolBase::ScopedNotificationSuspender::ScopedNotificationSuspender (PoolBase& owner, EventType type) noexcept : pool (owner), summary (type)
{
    ++pool.numSuspensions;
}

PoolBase::ScopedNotificationSuspender::~ScopedNotificationSuspender()
{
    --pool.numSuspensions;
    pool.notifyPoolChange (summary);
}
} // namespace vexa
