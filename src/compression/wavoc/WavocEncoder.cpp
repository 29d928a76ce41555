/*
 * Turns one channel of a block into bytes: the shifts, a check word, then cycles that cover the
 * whole block. encodePart quantises into part, chooses a cycle layout and appends to encoded,
 * which each call starts afresh. Cycles are either templates or diff cycles, which store anchors
 * and the distances from the lines between them. The period search, the diff estimate and the diff
 * writer all overwrite scratch, so nothing in it may be kept from one to the next.
 */
#include "compression/wavoc/WavocEncoder.h"

#include "compression/wavoc/BitCompressors.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace wavoc
{
namespace
{
using BitCompressors::getBitsNeeded;
using BitCompressors::getCompressorFor;

// NaN becomes silence here, since clamp would pass it on to the integer conversion.
double limit (float sample) noexcept { return std::isnan (sample) ? 0.0 : std::clamp (sample, -1.0f, 1.0f); }
} // namespace

std::span<const std::uint8_t> WavocEncoder::encodePart (std::span<const float> samples)
{
    quantise (samples);
    encoded.assign (part.shifts.begin(), part.shifts.end());

    for (auto word = makeRandomCheckWord(), i = 0u; i < 4; ++i, word >>= 8)
        encoded.push_back ((std::uint8_t) word);

    const auto values = Values (part.values).first (samples.size());

    if (values.size() < blockSize)
    {
        writeTemplateCycles (values);
        // Rate 0 comes without a payload, so this header alone stands for the silent rest of the
        // block.
        writeCycleHeader (cycle::templateFlag, blockSize - values.size());
        return encoded;
    }

    const auto start = encoded.size();
    writeBlock (values);

    // Cycles that came out larger than the plain 16-bit values are replaced by one cycle at the
    // highest rate. The shifts and the check word lie before start and stay.
    if (encoded.size() - start > values.size_bytes())
    {
        encoded.resize (start);
        writeCycleHeader (cycle::templateFlag | BitCompressors::maxBitRate, blockSize);
        writePayload (*BitCompressors::getCompressor (BitCompressors::maxBitRate), values);
    }

    return encoded;
}

void WavocEncoder::quantise (std::span<const float> samples)
{
    std::transform (samples.begin(), samples.end(), part.values.begin(),
                    [] (float x) { return (std::int16_t) std::lrint (limit (x) * 32767.0); });
    part.shifts = {};

    if (options.normalisation != CompressorOptions::Normalisation::perChunk)
        return;

    for (size_t start = 0; start < samples.size(); start += chunkSize)
    {
        const auto chunk = samples.subspan (start, std::min<size_t> (chunkSize, samples.size() - start));
        const auto values = std::span (part.values).subspan (start, chunk.size());
        const auto bits = getBitsNeeded (values);
        // A chunk that needs 10 bits has room for a shift of 6, if maxShift allows it, and so for
        // a gain of 64. With a threshold of 4, a chunk that needs 13 bits is left as it is.
        const auto shift = std::min (maxShift, 16 - bits);

        if (bits == 0 || shift == 0 || shift < options.normalisationThreshold)
            continue;

        part.shifts[start / chunkSize] = (std::uint8_t) shift;
        // Scales the original floats, because the rounded values have already lost the lower bits.
        std::transform (chunk.begin(), chunk.end(), values.begin(),
                        [gain = (float) (1 << shift)] (float x) { return (std::int16_t) (gain * (float) limit (x) * 32767.0f); });
    }
}

void WavocEncoder::writeBlock (Values values)
{
    if (getBitsNeeded (values) <= options.bitThreshold)
        return writeTemplateCycles (values);

    while (! values.empty())
    {
        const auto wanted = options.fixedCycleLength > 0 ? (size_t) options.fixedCycleLength : findCycleLength (values);
        const auto next = values.first (values.size() > 4 ? std::min (wanted, values.size()) : values.size());

        if (prefersDiffCycle (next))
            writeDiffCycle (next);
        else
            writeTemplateCycle (next);

        values = values.subspan (next.size());
    }
}

// Tries the periods from 100 to 1023 that fit twice, and measures the bits of the difference
// between the first two periods. A signal that repeats every 200 samples, and no sooner, needs 0
// bits there and gives 201; 400 does as well, but a tie keeps the shorter one. If no period beats
// the highest rate, all the values become one cycle.
size_t WavocEncoder::findCycleLength (Values values)
{
    auto bestLength = values.size();
    auto fewestBits = BitCompressors::maxBitRate;

    for (size_t period = 100; period < 1024 && 2 * period <= values.size(); ++period)
    {
        for (size_t i = 0; i < period; ++i)
            scratch[i] = (std::int16_t) (values[i] - values[i + period]);

        if (const auto bits = getBitsNeeded (Values (scratch).first (period)); bits < fewestBits)
        {
            fewestBits = bits;
            bestLength = period + 1;
        }
    }

    return bestLength;
}

bool WavocEncoder::prefersDiffCycle (Values values)
{
    const auto length = values.size();

    // The header has room only for the exponent of a diff cycle's length, so other lengths are
    // ruled out.
    if (! options.useDiff || ! std::has_single_bit (length) || length < (1 << cycle::minDiffOrder))
        return false;

    // An estimate, which rounds differently from the real lines.
    const auto misses = std::span (scratch).first (length);
    const auto miss = [&] (size_t position, int line) { misses[position] = (std::int16_t) (line - values[position]); };
    std::fill (misses.begin(), misses.end(), 0);

    for (size_t i = 0; i < length - 4; i += 4)
    {
        const int from = values[i], to = values[i + 4];
        miss (i + 1, 3 * from / 4 + to / 4);
        miss (i + 2, from / 2 + to / 2);
        miss (i + 3, from / 4 + 3 * to / 4);
    }

    // The last group ends on the last sample, three steps on instead of four, and so is cut in
    // thirds: 90 and 120 give 100 and 110.
    const int from = values[length - 4], to = values[length - 1];
    miss (length - 3, 2 * from / 3 + to / 3);
    miss (length - 2, from / 3 + 2 * to / 3);

    const auto& plain = getCompressorFor (values);
    const auto numAnchors = cycle::getNumAnchors (length);

    return plain.getByteAmount (numAnchors) + getCompressorFor (misses).getByteAmount (length - numAnchors) != plain.getByteAmount (length);
}

void WavocEncoder::writeTemplateCycles (Values values)
{
    const auto length = (size_t) (options.fixedCycleLength > 0 ? options.fixedCycleLength : blockSize);

    for (size_t start = 0; start < values.size(); start += length)
        writeTemplateCycle (values.subspan (start, std::min (length, values.size() - start)));
}

void WavocEncoder::writeTemplateCycle (Values values)
{
    const auto& compressor = getCompressorFor (values);
    writeCycleHeader (cycle::templateFlag | compressor.getBitRate(), values.size());
    writePayload (compressor, values);
}

void WavocEncoder::writeDiffCycle (Values values)
{
    const auto anchors = std::span (scratch).first (cycle::getNumAnchors (values.size()));
    const auto residuals = std::span (scratch).subspan (anchors.size(), values.size() - anchors.size());

    // Every fourth value is an anchor; the index is held at the last value, which closes the final
    // group.
    for (size_t i = 0; i < anchors.size(); ++i)
        anchors[i] = values[std::min (4 * i, values.size() - 1)];

    // The decoder draws its lines with the same function, so the residuals must be measured
    // against these lines and not against the estimate in prefersDiffCycle.
    cycle::interpolateAnchors (anchors, std::span (lines).first (values.size()));
    cycle::forEachResidual (values.size(), [&] (size_t position, size_t index)
                            { residuals[index] = (std::int16_t) (lines[position] - values[position]); });

    const auto& anchorCompressor = getCompressorFor (anchors);
    const auto& residualCompressor = getCompressorFor (residuals);

    // For 1024 values and a residual rate of 5 the field is 0x050A: the exponent 10 in the low
    // byte, the rate in the high one.
    writeCycleHeader (cycle::diffFlags | anchorCompressor.getBitRate(),
                      (size_t) (residualCompressor.getBitRate() << 8 | std::countr_zero (values.size())));
    writePayload (anchorCompressor, anchors);
    writePayload (residualCompressor, residuals);
}

void WavocEncoder::writeCycleHeader (int kindAndRate, size_t field)
{
    for (const auto byte : { (size_t) kindAndRate, field, field >> 8 })
        encoded.push_back ((std::uint8_t) byte);
}

void WavocEncoder::writePayload (const BitCompressors::Base& compressor, Values values)
{
    const auto start = encoded.size();
    // Grows first, because resizing can move the buffer that data() points to.
    encoded.resize (start + compressor.getByteAmount (values.size()));
    compressor.compress (encoded.data() + start, values);
}
} // namespace wavoc
