#pragma once

#include <map>
#include <memory>
#include <mutex>

namespace vexa
{
/** Tables that depend on their key alone, such as a transform's sines for its size: made once, and shared, read-only, by
    every user in the process for as long as one of them holds the table. Nothing keeps a table that no user holds.

    Any thread but the audio thread may ask; a user may let go of its table on any thread, the audio thread too, as the
    registry keeps only a weak reference.
*/
template <typename Key, typename Table>
class SharedTables
{
public:
    /** The table that another user holds for this key, or else the one that make() returns. */
    template <typename Make>
    static std::shared_ptr<const Table> get (const Key& key, Make&& make)
    {
        auto& registry = getRegistry();
        const std::scoped_lock guard (registry.lock);
        auto& entry = registry.tables[key];

        if (auto table = entry.lock())
            return table;

        std::shared_ptr<const Table> table = std::make_shared<Table> (make());
        entry = table;
        return table;
    }

private:
    struct Registry
    {
        std::mutex lock;
        std::map<Key, std::weak_ptr<const Table>> tables; // a key each, so the number of entries stays small
    };

    static Registry& getRegistry()
    {
        static Registry registry;
        return registry;
    }
};
} // namespace vexa
