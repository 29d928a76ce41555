/*
 * Moves data between blocks, texts, files and value trees, with or without zstd in the middle.
 * Nearly every public method ends in transfer(), which serialises the source to bytes, passes them
 * through compressRaw(), expandRaw() or nothing, and restores the target from the outcome.
 * Failures on the way are thrown as juce::String and become a Result there. The contexts and
 * digested dictionaries are made once and reused by later calls, which is why an instance serves
 * one thread at a time.
 */
#include "compression/zstd/ZCompressor.h"

#include "base/files/Decoding.h"
#include "base/files/SafeFiles.h"

#include <zstd.h>

namespace zstd
{
namespace
{
using detail::adopt;
using detail::check;
using juce::File;
using juce::MemoryBlock;
using juce::Result;
using juce::String;
using juce::ValueTree;

const MemoryBlock& serialise (const MemoryBlock& block) { return block; }
// The terminating zero is stored as well: "abc" gives 4 bytes, and an empty text still gives 1, so
// writing it to a file does not count as having no bytes.
MemoryBlock serialise (const String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() + 1 }; }
MemoryBlock serialise (const ValueTree& tree) { return vexa::writeValueTree (tree); }

MemoryBlock serialise (const File& file)
{
    MemoryBlock content;

    // A missing or empty file passes as an empty block. Only a file that has bytes but can't be
    // loaded is an error.
    if (file.getSize() > 0 && ! file.loadFileAsData (content))
        throw String ("Writing to memory failed");

    return content;
}

bool restore (MemoryBlock bytes, MemoryBlock& block)
{
    // Replaced rather than written over: the old bytes past a frame would keep it from ever being expanded.
    block = std::move (bytes);
    return true;
}

bool restore (const MemoryBlock& bytes, String& text)
{
    // Bytes that can't be decoded end up as an empty text and so as a failure. The target has lost
    // its old text by then.
    text = vexa::decodeUtf8 (bytes.getData(), bytes.getSize()).value_or (String());
    return text.isNotEmpty();
}

bool restore (const MemoryBlock& bytes, ValueTree& tree)
{
    tree = vexa::readValueTree (bytes);
    return tree.isValid();
}

// No bytes leave no file behind, rather than an empty one.
bool restore (const MemoryBlock& bytes, const File& file)
{
    // With nothing to write, a target that does not exist counts as success, because deleteFile()
    // is content if there is no file.
    return bytes.isEmpty() ? file.deleteFile() : vexa::replaceFile (file, bytes).wasOk();
}

template <typename Source, typename Target, typename Transform = std::identity>
Result transfer (const Source& source, Target& target, Transform transform = {})
{
    try
    {
        // The target is touched only once serialising and transforming have succeeded, so an
        // exception leaves it unchanged. That is also what lets source and target be the same
        // block. Only strings are caught: the std::bad_alloc from adopt() goes on to the caller.
        return restore (transform (serialise (source)), target) ? Result::ok() : Result::fail ("Creation from memory failed");
    }
    catch (const String& error)
    {
        return Result::fail (error);
    }
}

template <typename Kind>
Result assign (const Kind& source, Kind& target)
{
    target = source;
    return Result::ok();
}

/** The densest block that zstd has is a run of one value: four bytes for a whole block. */
size_t getLargestContent (size_t frameSize)
{
    // Both limits are counted in whole blocks of 128 KiB and multiplied last, so the product can't
    // overflow. A frame of 100 bytes may hold 100 / 4 = 25 blocks, which is 3276800 bytes, unless
    // maxDecodedSize allows fewer.
    return std::min (vexa::maxDecodedSize / ZSTD_BLOCKSIZE_MAX, frameSize / 4) * ZSTD_BLOCKSIZE_MAX;
}
} // namespace

ZCompressorBase::ZCompressorBase (MemoryBlock dictionaryOrEmpty) : dictionary (std::move (dictionaryOrEmpty)) {}
ZCompressorBase::~ZCompressorBase() = default;

MemoryBlock ZCompressorBase::compressRaw (const MemoryBlock& source)
{
    // Better to refuse now than to store what could never be expanded.
    if (source.getSize() > vexa::maxDecodedSize)
        throw String ("Content size is too large");

    if (compressionContext == nullptr)
        compressionContext = adopt (ZSTD_createCCtx());

    // The level goes into the digest here, so the call that uses the digest takes no level of its
    // own.
    if (compressionDictionary == nullptr && ! dictionary.isEmpty())
        compressionDictionary = adopt (ZSTD_createCDict (dictionary.getData(), dictionary.getSize(), compressionLevel));

    // Room for the worst case, or data that does not shrink would be refused as too large for its buffer.
    MemoryBlock frame (ZSTD_compressBound (source.getSize()));

    // Both zstd functions take the same five arguments and differ only in the last, which is
    // either the digest or the level.
    const auto run = [&] (auto function, auto setting)
    { return check (function (compressionContext.get(), frame.getData(), frame.getSize(), source.getData(), source.getSize(), setting)); };

    frame.setSize (compressionDictionary != nullptr ? run (ZSTD_compress_usingCDict, compressionDictionary.get())
                                                    : run (ZSTD_compressCCtx, compressionLevel));
    return frame;
}

MemoryBlock ZCompressorBase::expandRaw (const MemoryBlock& frame)
{
    // This is the size that the frame claims in its header. Frames made by compressRaw() have it;
    // those begun by ZstdOutputStream::write() don't, as their size is unknown at the start, and
    // are refused.
    const auto contentSize = ZSTD_getFrameContentSize (frame.getData(), frame.getSize());

    if (contentSize == ZSTD_CONTENTSIZE_UNKNOWN || contentSize == ZSTD_CONTENTSIZE_ERROR)
        throw String ("Can't resolve content size");

    // Checked before the allocation below, or a few damaged bytes could ask for an enormous block.
    if (contentSize > getLargestContent (frame.getSize()))
        throw String ("Content size is too large");

    if (decompressionContext == nullptr)
        decompressionContext = adopt (ZSTD_createDCtx());

    if (decompressionDictionary == nullptr && ! dictionary.isEmpty())
        decompressionDictionary = adopt (ZSTD_createDDict (dictionary.getData(), dictionary.getSize()));

    MemoryBlock content ((size_t) contentSize);
    // Without a dictionary the handle is null, which zstd takes as plain decompression. Content
    // that exceeds the claimed size makes zstd return an error, so check() throws rather than the
    // block overflowing.
    content.setSize (check (ZSTD_decompress_usingDDict (decompressionContext.get(), content.getData(), content.getSize(), frame.getData(),
                                                        frame.getSize(), decompressionDictionary.get())));
    return content;
}

template <typename Source, typename Target>
Result ZCompressorBase::compress (const Source& source, Target& target)
{
    return transfer (source, target, [this] (const MemoryBlock& bytes) { return compressRaw (bytes); });
}

template <typename Source, typename Target>
Result ZCompressorBase::expand (const Source& source, Target& target)
{
    return transfer (source, target, [this] (const MemoryBlock& bytes) { return expandRaw (bytes); });
}

Result ZCompressorBase::compressValueTreeToMemoryBlock (const ValueTree& source, MemoryBlock& target) { return compress (source, target); }
Result ZCompressorBase::compressValueTreeToFile (const ValueTree& source, const File& target) { return compress (source, target); }
Result ZCompressorBase::compressStringToMemoryBlock (const String& source, MemoryBlock& target) { return compress (source, target); }
Result ZCompressorBase::compressStringToFile (const String& source, const File& target) { return compress (source, target); }
Result ZCompressorBase::compressFileToMemoryBlock (const File& source, MemoryBlock& target) { return compress (source, target); }
Result ZCompressorBase::compressFileToFile (const File& source, const File& target) { return compress (source, target); }
Result ZCompressorBase::compressInPlace (MemoryBlock& block) { return compress (block, block); }

Result ZCompressorBase::expandToValueTree (const MemoryBlock& source, ValueTree& target) { return expand (source, target); }
Result ZCompressorBase::expandToString (const MemoryBlock& source, String& target) { return expand (source, target); }
Result ZCompressorBase::expandToFile (const MemoryBlock& source, const File& target) { return expand (source, target); }
Result ZCompressorBase::expandFileToValueTree (const File& source, ValueTree& target) { return expand (source, target); }
Result ZCompressorBase::expandFileToString (const File& source, String& target) { return expand (source, target); }
Result ZCompressorBase::expandFileToFile (const File& source, const File& target) { return expand (source, target); }
Result ZCompressorBase::expandStringToValueTree (const String& source, ValueTree& target) { return expand (source, target); }
Result ZCompressorBase::expandInPlace (MemoryBlock& block) { return expand (block, block); }

// With no transform given, the serialised bytes go straight to restore(), so such a file holds
// exactly what serialise() made.
Result ZCompressorBase::convertValueTreeToFile (const ValueTree& source, const File& target) { return transfer (source, target); }
Result ZCompressorBase::convertFileToValueTree (const File& source, ValueTree& target) { return transfer (source, target); }
Result ZCompressorBase::convertStringToFile (const String& source, const File& target) { return transfer (source, target); }
Result ZCompressorBase::convertFileToString (const File& source, String& target) { return transfer (source, target); }
Result ZCompressorBase::convertFileToFile (const File& source, File& target) { return assign (source, target); }
Result ZCompressorBase::convertStringToString (const String& source, String& target) { return assign (source, target); }
Result ZCompressorBase::convertValueTreeToValueTree (const ValueTree& source, ValueTree& target) { return assign (source, target); }
} // namespace zstd
