/*
 * Pulls a FLAC stream through libFLAC and passes it on as float frames. The constructor runs the
 * decoder to the end of the metadata, which fills info; decode() then steps it on, and libFLAC
 * calls back into Callbacks to fetch bytes and to leave a converted frame there. Damage is noted
 * in isDamaged, which nothing resets, and decode() looks at it before it hands over a frame.
 */
#include "compression/flac/FlacDecoder.h"

#include <FLAC/stream_decoder.h>

namespace vexa
{
struct FlacDecoder::Callbacks
{
    static Callbacks& from (void* context) noexcept { return *static_cast<Callbacks*> (context); }

    // On entry size is the room in the buffer, on return the bytes read. The cap keeps the count
    // within an int, and a failed read's negative result becomes 0, which ends the stream.
    static FLAC__StreamDecoderReadStatus read (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* size, void* context)
    {
        *size = (size_t) std::max (0, from (context).input.read (buffer, (int) std::min<size_t> (*size, 1 << 20)));
        return *size > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }

    static FLAC__StreamDecoderWriteStatus write (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const channels[],
                                                 void* context)
    {
        auto& self = from (context);
        const auto& header = frame->header;
        self.isDamaged |= (int) header.channels != self.info.numChannels;

        if (self.isDamaged)
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;

        self.frame.setSize ((int) header.channels, (int) header.blocksize, false, false, true);

        // At 16 bits the factor is 2 to the power of -15, so -32768 becomes -1.0.
        for (int channel = 0; channel < self.frame.getNumChannels(); ++channel)
            juce::FloatVectorOperations::convertFixedToFloat (self.frame.getWritePointer (channel), channels[channel],
                                                              std::ldexp (1.0f, 1 - (int) header.bits_per_sample), (int) header.blocksize);

        self.hasFrame = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    // Unless told otherwise, libFLAC reports only the STREAMINFO block, so that member of the
    // union can be read unchecked.
    static void metadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* context)
    {
        const auto& stream = block->data.stream_info;
        from (context).info = { (double) stream.sample_rate, (int) stream.channels, (juce::int64) stream.total_samples };
    }

    // libFLAC itself carries on after such an error, so the flag is what makes decode() stop.
    static void error (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* context) { from (context).isDamaged = true; }

    juce::InputStream& input;
    Info& info;
    juce::AudioBuffer<float> frame {};
    bool hasFrame = false, isDamaged = false;
    std::unique_ptr<FLAC__StreamDecoder, decltype (&FLAC__stream_decoder_delete)> decoder { FLAC__stream_decoder_new(),
                                                                                            FLAC__stream_decoder_delete };
};

FlacDecoder::FlacDecoder (juce::InputStream& input) : callbacks (new Callbacks { input, info })
{
    auto* decoder = callbacks->decoder.get();

    // The null callbacks are those for seeking, so the input is only read forwards. A failure also
    // clears what metadata() may have filled in, which makes openedOk() false.
    if (decoder == nullptr
        || FLAC__stream_decoder_init_stream (decoder, Callbacks::read, nullptr, nullptr, nullptr, nullptr, Callbacks::write,
                                             Callbacks::metadata, Callbacks::error, callbacks.get())
               != FLAC__STREAM_DECODER_INIT_STATUS_OK
        || ! FLAC__stream_decoder_process_until_end_of_metadata (decoder) || callbacks->isDamaged)
        info = {};
}

FlacDecoder::~FlacDecoder() = default;

bool FlacDecoder::decode (const std::function<bool (const juce::AudioBuffer<float>&)>& receiver)
{
    if (! openedOk())
        return false;

    auto* decoder = callbacks->decoder.get();
    juce::int64 numDecoded = 0;

    while (info.length == 0 || numDecoded < info.length)
    {
        // Without a known length the end of the stream is the regular way out; with one, samples
        // are missing.
        if (FLAC__stream_decoder_get_state (decoder) == FLAC__STREAM_DECODER_END_OF_STREAM)
            return info.length == 0;

        if (! FLAC__stream_decoder_process_single (decoder) || callbacks->isDamaged)
            return false;

        if (std::exchange (callbacks->hasFrame, false))
        {
            if (! receiver (callbacks->frame))
                return false;

            numDecoded += callbacks->frame.getNumSamples();
        }
    }

    // The last frame may overshoot the claimed length, which fails although the receiver has had
    // that frame.
    return numDecoded == info.length;
}
} // namespace vexa
