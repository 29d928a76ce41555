#pragma once

#include "pools/PoolDataProvider.h"

namespace vexa
{
/** Packs files into a pool file. It needs no controller. */
class PoolWriter
{
public:
    /** Without a compressor it uses the plain one. */
    explicit PoolWriter (std::shared_ptr<const PoolBase::DataProvider::Compressor> = {});

    /** Adds an audio file, an image, a sample map, a MIDI file or a text under a reference such as "{PROJECT_FOLDER}Hall.wav". */
    [[nodiscard]] juce::Result addFile (FileHandlerBase::SubDirectories kind, const juce::String& reference, const juce::File&);

    [[nodiscard]] bool writeTo (juce::OutputStream&) const;

private:
    template <typename Data>
    bool add (const juce::String& reference, const juce::File&);

    const std::shared_ptr<const PoolBase::DataProvider::Compressor> compressor;
    juce::ValueTree index { PoolIndex::root };
    juce::MemoryOutputStream entries;
};
} // namespace vexa
