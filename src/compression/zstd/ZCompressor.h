#pragma once

#include "compression/zstd/DictionaryProviders.h"
#include "compression/zstd/Handles.h"

#include <juce_data_structures/juce_data_structures.h>

namespace zstd
{
/** Turns a block, a text, a file or a value tree into one zstd frame, and back.

    The frame may come from anywhere: damage is reported in the result. An empty text and an invalid tree count as
    failures. For one thread at a time; keep an instance for a job of many items, as digesting a dictionary takes a while.
*/
class ZCompressorBase
{
public:
    virtual ~ZCompressorBase();

    juce::Result compressValueTreeToMemoryBlock (const juce::ValueTree&, juce::MemoryBlock&);
    juce::Result compressValueTreeToFile (const juce::ValueTree&, const juce::File&);
    juce::Result compressStringToMemoryBlock (const juce::String&, juce::MemoryBlock&);
    juce::Result compressStringToFile (const juce::String&, const juce::File&);
    juce::Result compressFileToMemoryBlock (const juce::File&, juce::MemoryBlock&);
    juce::Result compressFileToFile (const juce::File& source, const juce::File& target);

    juce::Result expandToValueTree (const juce::MemoryBlock&, juce::ValueTree&);
    juce::Result expandToString (const juce::MemoryBlock&, juce::String&);
    juce::Result expandToFile (const juce::MemoryBlock&, const juce::File&);
    juce::Result expandFileToValueTree (const juce::File&, juce::ValueTree&);
    juce::Result expandFileToString (const juce::File&, juce::String&);
    juce::Result expandFileToFile (const juce::File& source, const juce::File& target);
    juce::Result expandStringToValueTree (const juce::String&, juce::ValueTree&);

    /** A failure leaves the block as it was. */
    juce::Result compressInPlace (juce::MemoryBlock&);
    juce::Result expandInPlace (juce::MemoryBlock&);

    /** These two throw a juce::String where the others return a failure. */
    juce::MemoryBlock compressRaw (const juce::MemoryBlock&);
    juce::MemoryBlock expandRaw (const juce::MemoryBlock&);

    // The same changes of form without compression. Between equal kinds it is an assignment: of the path, for a file.
    static juce::Result convertValueTreeToFile (const juce::ValueTree&, const juce::File&);
    static juce::Result convertFileToValueTree (const juce::File&, juce::ValueTree&);
    static juce::Result convertStringToFile (const juce::String&, const juce::File&);
    static juce::Result convertFileToString (const juce::File&, juce::String&);
    static juce::Result convertFileToFile (const juce::File& source, juce::File& target);
    static juce::Result convertStringToString (const juce::String& source, juce::String& target);
    static juce::Result convertValueTreeToValueTree (const juce::ValueTree& source, juce::ValueTree& target);

    static constexpr int compressionLevel = 19;

protected:
    explicit ZCompressorBase (juce::MemoryBlock dictionaryOrEmpty);

private:
    template <typename Source, typename Target>
    juce::Result compress (const Source&, Target&);

    template <typename Source, typename Target>
    juce::Result expand (const Source&, Target&);

    const juce::MemoryBlock dictionary;

    // Made on first use: most compressors only ever work in one direction.
    detail::Handle<ZSTD_CCtx_s> compressionContext;
    detail::Handle<ZSTD_DCtx_s> decompressionContext;
    detail::Handle<ZSTD_CDict_s> compressionDictionary;
    detail::Handle<ZSTD_DDict_s> decompressionDictionary;
};

/** ZCompressor<> works without a dictionary. */
template <typename DictionaryProvider = NoDictionaryProvider<>>
class ZCompressor final : public ZCompressorBase
{
public:
    ZCompressor() : ZCompressorBase (DictionaryProvider().createDictionary()) {}
};
} // namespace zstd
