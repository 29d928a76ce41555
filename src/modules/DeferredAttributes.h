#pragma once

#include <atomic>
#include <vector>

namespace vexa
{
class Processor;

/** Keeps the changes of a module's attributes that allocate, lock or tell listeners off the audio thread.

    On the audio thread such a value is only stored, and the message thread sets it again soon after. The newest value of
    each attribute wins, a change made elsewhere meanwhile cancels the stored one, and the request is dropped if the module
    goes first. Until then the attribute reads as before.
*/
class DeferredAttributes
{
public:
    DeferredAttributes (Processor& owner, int numAttributes);

    /** Any thread. True if the value has been kept for later: the module's setter returns then. */
    bool defer (int index, float value) noexcept;

private:
    void setPendingValues();

    Processor& owner;
    std::vector<std::atomic<float>> values;
    std::atomic<bool> posted { false };
};
} // namespace vexa
