#pragma once

#include "pools/PoolDataProvider.h"
#include "pools/PoolDataTypes.h"

namespace vexa
{
/** The form that an entry has inside a pool file. Any thread. */
class PoolBase::DataProvider::Compressor
{
public:
    virtual ~Compressor() = default;

    /** False, and the data stays empty, if the chunk makes no sense. */
    template <typename Data>
    bool read (std::unique_ptr<juce::InputStream> chunk, Data& data) const
    {
        auto plain = unwrap (std::move (chunk));
        return plain != nullptr && decode (std::move (plain), data);
    }

    /** An image or a FLAC file is taken over from its original, if that is given, rather than encoded again. */
    template <typename Data>
    bool write (juce::OutputStream& output, const Data& data, const juce::File& original = {}) const
    {
        juce::MemoryBlock chunk;

        if (! encode (chunk, data, original))
            return false;

        wrap (chunk);
        return chunk.isEmpty() || output.write (chunk.getData(), chunk.getSize());
    }

protected:
    // For a further layer around each chunk.
    virtual void wrap (juce::MemoryBlock&) const {}
    virtual std::unique_ptr<juce::InputStream> unwrap (std::unique_ptr<juce::InputStream> chunk) const { return chunk; }

private:
    static bool decode (std::unique_ptr<juce::InputStream>, juce::AudioBuffer<float>&);
    static bool decode (std::unique_ptr<juce::InputStream>, juce::Image&);
    static bool decode (std::unique_ptr<juce::InputStream>, juce::ValueTree&);
    static bool decode (std::unique_ptr<juce::InputStream>, MidiFileReference&);
    static bool decode (std::unique_ptr<juce::InputStream>, TextFileReference&);

    static bool encode (juce::MemoryBlock&, const juce::AudioBuffer<float>&, const juce::File&);
    static bool encode (juce::MemoryBlock&, const juce::Image&, const juce::File&);
    static bool encode (juce::MemoryBlock&, const juce::ValueTree&, const juce::File&);
    static bool encode (juce::MemoryBlock&, const MidiFileReference&, const juce::File&);
    static bool encode (juce::MemoryBlock&, const TextFileReference&, const juce::File&);
};
} // namespace vexa
