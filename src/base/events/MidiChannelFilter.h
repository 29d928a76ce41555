#pragma once

#include <atomic>
#include <cstdlib>

namespace vexa
{
/** Which MIDI channels the plug-in listens to. Any thread. */
class MidiChannelFilter
{
public:
    bool areAllChannelsEnabled() const noexcept { return (bits & 1) != 0; }
    void setAllChannelsEnabled (bool enabled) noexcept { setBit (0, enabled); }

    /** The flag of one channel, by index from 0 to 15, whatever the all-channels flag says. */
    bool isChannelEnabled (int index) const noexcept { return index >= 0 && index < 16 && (bits >> (index + 1) & 1) != 0; }

    void setChannelEnabled (int index, bool enabled) noexcept
    {
        if (index >= 0 && index < 16)
            setBit (index + 1, enabled);
    }

    /** Bit 0 is the all-channels flag, and bits 1 to 16 are the channels. */
    int exportData() const noexcept { return bits; }
    void restoreFromData (int data) noexcept { bits = (int) (std::llabs (data) & 0x1ffff); }

private:
    void setBit (int bit, bool on) noexcept { on ? bits.fetch_or (1 << bit) : bits.fetch_and (~(1 << bit)); }

    std::atomic<int> bits { 1 };
};
} // namespace vexa
