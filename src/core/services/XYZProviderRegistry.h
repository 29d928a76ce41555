#pragma once

#include "data/audio/MultiChannelAudioBuffer.h"

#include <mutex>

namespace vexa
{
/** The kinds of sample set, such as "SampleMap" and "SFZ", that the audio slots of networks, hosted or interpreted, can load.

    A service of the controller. Whoever defines a kind adds it, before any preset is loaded.
*/
class XYZProviderRegistry
{
public:
    using Maker = std::function<MultiChannelAudioBuffer::XYZProviderBase*()>;

    void add (const juce::Identifier& id, Maker maker)
    {
        const std::scoped_lock guard (lock);
        makers.emplace_back (id, std::move (maker));
    }

    void offerTo (MultiChannelAudioBuffer& buffer) const
    {
        const std::scoped_lock guard (lock);

        for (const auto& [id, maker] : makers)
            buffer.registerXYZProvider (id, maker);
    }

private:
    mutable std::mutex lock;
    std::vector<std::pair<juce::Identifier, Maker>> makers;
};
} // namespace vexa
