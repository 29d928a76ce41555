/*
 * Compresses and expands zstd data piece by piece on top of other JUCE streams. On the way out,
 * each write() is pushed through to the destination at once, and flush() ends the frame; call it
 * after the last write(), as the destructor only flushes the destination. On the way in, read()
 * and isExhausted() share refill(), which carries on from one frame into the next.
 */
#include "compression/zstd/ZstdStreams.h"

#include <zstd.h>
#include <zstd_errors.h>

namespace zstd
{
ZstdOutputStream::ZstdOutputStream (std::unique_ptr<juce::OutputStream> stream)
    : destination (std::move (stream)), context (detail::adopt (ZSTD_createCCtx())), staging (ZSTD_CStreamOutSize())
{
}

ZstdOutputStream::~ZstdOutputStream() { destination->flush(); }

bool ZstdOutputStream::write (const void* data, size_t size) { return compress (data, size, false); }
void ZstdOutputStream::flush() { compress (nullptr, 0, true); }

bool ZstdOutputStream::compress (const void* data, size_t size, bool endFrame)
{
    ZSTD_inBuffer input { data, size, 0 };

    // The staging buffer may be too small for one pass, so this repeats until zstd has taken the
    // whole input and holds nothing back.
    for (;;)
    {
        ZSTD_outBuffer output { staging.data(), staging.size(), 0 };
        const auto pending = detail::check (ZSTD_compressStream2 (context.get(), &output, &input, endFrame ? ZSTD_e_end : ZSTD_e_flush));

        if (! destination->write (staging.data(), output.pos))
            return false;

        if (pending == 0 && input.pos == input.size)
            return true;
    }
}

ZstdInputStream::ZstdInputStream (std::unique_ptr<juce::InputStream> stream)
    : source (std::move (stream)), context (detail::adopt (ZSTD_createDCtx()))
{
    compressed.bytes.resize (ZSTD_DStreamInSize());
    decoded.bytes.resize (ZSTD_DStreamOutSize());
}

int ZstdInputStream::read (void* buffer, int count)
{
    int numRead = 0;

    while (numRead < count && refill())
    {
        const auto length = std::min (decoded.end - decoded.start, (size_t) (count - numRead));
        std::memcpy (static_cast<char*> (buffer) + numRead, decoded.bytes.data() + decoded.start, length);
        decoded.start += length;
        numRead += (int) length;
    }

    // A frame that breaks off first yields what could be decoded; the next read, which gets
    // nothing, throws.
    if (numRead == 0 && count > 0 && isInsideFrame)
        throw juce::String (ZSTD_getErrorString (ZSTD_error_srcSize_wrong));

    position += numRead;
    return numRead;
}

// Stays false inside a broken-off frame, so that a loop over the stream calls read() again and
// meets its exception.
bool ZstdInputStream::isExhausted() { return ! refill() && ! isInsideFrame; }

bool ZstdInputStream::refill()
{
    while (decoded.isEmpty())
    {
        if (compressed.isEmpty())
        {
            compressed.start = 0;
            compressed.end = (size_t) std::max (0, source->read (compressed.bytes.data(), (int) compressed.bytes.size()));
        }

        // Even without new input, zstd may still hold output that did not fit before, so inside a
        // frame it is called once more.
        const auto isSourceDry = compressed.isEmpty();

        if (isSourceDry && ! isInsideFrame)
            return false;

        ZSTD_inBuffer input { compressed.bytes.data(), compressed.end, compressed.start };
        ZSTD_outBuffer output { decoded.bytes.data(), decoded.bytes.size(), 0 };
        isInsideFrame = detail::check (ZSTD_decompressStream (context.get(), &output, &input)) != 0;

        compressed.start = input.pos;
        decoded.start = 0;
        decoded.end = output.pos;

        if (isSourceDry && decoded.isEmpty())
            return false;
    }

    return true;
}
} // namespace zstd
