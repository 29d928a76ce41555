/*
 * Checks specs against each other, throwing at the first difference, and sizes the scratch buffer.
 * The order of the checks decides which error is seen when several values differ.
 */
#include "nodes/runtime/PrepareSpecs.h"

namespace nodalis
{
void checkSameSpecs (const PrepareSpecs& a, const PrepareSpecs& b)
{
    if (a.isEmpty() || b.isEmpty())
        return;

    if (a.numChannels != b.numChannels)
        throwNodeError (ErrorCode::ChannelMismatch, a.numChannels, b.numChannels);

    // Compared as doubles but reported as whole numbers, so 44100.5 against 44100 shows the same
    // figure twice.
    if (a.sampleRate != b.sampleRate)
        throwNodeError (ErrorCode::SampleRateMismatch, (int) a.sampleRate, (int) b.sampleRate);

    if (a.blockSize != b.blockSize)
        throwNodeError (ErrorCode::BlockSizeMismatch, a.blockSize, b.blockSize);
}

void checkSampleRate (const PrepareSpecs& specs, double networkSampleRate)
{
    if (specs.sampleRate != networkSampleRate)
        throwNodeError (ErrorCode::SampleRateMismatch, (int) networkSampleRate, (int) specs.sampleRate);
}

void FrameBuffer::setSize (const PrepareSpecs& specs)
{
    if (specs.blockSize == 1)
    {
        data.free();
        size = allocated = 0;
        return;
    }

    size = (size_t) std::max (0, specs.blockSize) * (size_t) std::max (0, specs.numChannels);

    // Memory is kept when the size shrinks: going from 1024 floats to 512 clears the first 512,
    // and get() shows no more than those.
    if (size > allocated)
    {
        data.calloc (size);
        allocated = size;
    }
    else
        std::fill_n (data.get(), size, 0.0f);
}
} // namespace nodalis
