/*
 * Keeps the audio thread's progress through numbered changes in atomics that other threads read.
 * stamp() notes the position in a small ring of slots, and find() looks it up again for the two
 * queries. The current ticket and the playing stamp are thread-local; Scope and Playing put the
 * former value back, so nested ones must end in reverse order.
 */
#include "base/threads/ChangeStamp.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace vexa
{
namespace
{
thread_local ChangeStamp::Ticket currentTicket;
thread_local const ChangeStamp* playingStamp = nullptr;
} // namespace

ChangeStamp::Scope::Scope (const ChangeStamp& stamp, std::uint64_t change) noexcept : previous (currentTicket)
{
    currentTicket = { &stamp, change };
}

ChangeStamp::Scope::~Scope() { currentTicket = previous; }

ChangeStamp::Ticket ChangeStamp::getCurrent() noexcept { return currentTicket; }

ChangeStamp::Playing::Playing (const ChangeStamp& stamp) noexcept : previous (playingStamp) { playingStamp = &stamp; }

ChangeStamp::Playing::~Playing() { playingStamp = previous; }

const ChangeStamp* ChangeStamp::getPlaying() noexcept { return playingStamp; }

void ChangeStamp::markCarriedOut (std::uint64_t change) noexcept
{
    // The number never falls. A separate load and store is enough as long as one thread at a time
    // writes it.
    if (carriedOut.load (std::memory_order_relaxed) < change)
        carriedOut.store (change, std::memory_order_release);
}

void ChangeStamp::stamp (std::uint64_t change, bool atOnce) noexcept
{
    // Change 6 goes into slot 2, over change 2.
    auto& slot = stamps[change % stamps.size()];
    slot.change.store (0, std::memory_order_relaxed);
    slot.at.store (position.load (std::memory_order_relaxed), std::memory_order_relaxed);
    slot.atOnce.store (atOnce, std::memory_order_relaxed);
    // Stored after the position and the flag, so a reader that acquires this number sees what was
    // written with it.
    slot.change.store (change, std::memory_order_release);
    lastStamped.store (change, std::memory_order_release);
}

void ChangeStamp::release (std::uint64_t change) noexcept
{
    if (released.load (std::memory_order_relaxed) < change)
        released.store (change, std::memory_order_release);
}

const ChangeStamp::Stamped* ChangeStamp::find (std::uint64_t change) const noexcept
{
    // A change that a later one took the place of before it was stamped counts from the later one's stamp.
    const Stamped* first = nullptr;
    auto firstChange = std::numeric_limits<std::uint64_t>::max();

    // With 3, 5 and 6 stamped, asking for 4 gives the slot of 5, and asking for 7 gives null.
    for (const auto& slot : stamps)
        if (const auto stamped = slot.change.load (std::memory_order_acquire); stamped >= change && stamped < firstChange)
            std::tie (first, firstChange) = std::pair { &slot, stamped };

    return first;
}

std::int64_t ChangeStamp::getSamplesSince (std::uint64_t change) const noexcept
{
    const auto* first = find (change);

    if (first == nullptr)
        return 0;

    // A position set back below the stamp's gives 0, not a negative count.
    return std::max<std::int64_t> (0, position.load (std::memory_order_acquire) - first->at.load (std::memory_order_relaxed));
}

bool ChangeStamp::wasStampedAtOnce (std::uint64_t change) const noexcept
{
    const auto* first = find (change);
    return first != nullptr && first->atOnce.load (std::memory_order_relaxed);
}
} // namespace vexa
