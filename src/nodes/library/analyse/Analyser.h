#pragma once

#include "data/ring/AnalyserProperties.h"
#include "nodes/runtime/data/DisplayBufferBase.h"

namespace nodalis::analyse
{
/** Copies the signal, unchanged, into a display ring buffer for a spectrum, an oscilloscope or a goniometer.

    The spectrum takes the first channel; the other two take two, and a mono signal as both. The oscilloscope syncs its
    window to one period of each note that starts.
*/
template <typename Display>
class analyse_base : public data::display_buffer_base
{
public:
    static constexpr bool isSpectrum = std::is_same_v<Display, Helpers::FFT>;
    static constexpr bool isOscilloscope = std::is_same_v<Display, Helpers::Oscilloscope>;

    static constexpr NodeTraits traits { .id = isSpectrum       ? "fft"
                                               : isOscilloscope ? "oscilloscope"
                                                                : "goniometer",
                                         .description = isSpectrum       ? "A FFT analyser"
                                                        : isOscilloscope ? "an oscilloscope with optional MIDI input sync"
                                                                         : "A goniometer (stereo correlation display).",
                                         .numDataObjects = { .displayBuffers = 1 },
                                         .isProcessingVexaEvent = isOscilloscope };

    analyse_base();

    void reset() noexcept;
    void process (const ProcessDataDyn&) noexcept;
    void handleVexaEvent (vexa::VexaEvent&) noexcept;
};

using fft = analyse_base<Helpers::FFT>;
using oscilloscope = analyse_base<Helpers::Oscilloscope>;
using goniometer = analyse_base<Helpers::GonioMeter>;

extern template class analyse_base<Helpers::FFT>;
extern template class analyse_base<Helpers::Oscilloscope>;
extern template class analyse_base<Helpers::GonioMeter>;
} // namespace nodalis::analyse
