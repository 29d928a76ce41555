/*
 * Feeds audio blocks, unaltered, into a display ring buffer for the three display types
 * instantiated at the end. Each access goes through withRingBuffer: process fills the buffer,
 * reset empties it, and in the oscilloscope a note-on sets the sync length.
 */
#include "nodes/library/analyse/Analyser.h"

#include "nodes/runtime/properties/NodePropertyRegistry.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis::analyse
{
using DisplayType = vexa::SimpleRingBuffer::DisplayType;

template <typename Display>
analyse_base<Display>::analyse_base()
    : display_buffer_base (isSpectrum       ? DisplayType::Spectrum
                           : isOscilloscope ? DisplayType::Oscilloscope
                                            : DisplayType::Goniometer)
{
    // The spectrum runs only in interpreted networks.
    if constexpr (isSpectrum)
        NodePropertyRegistry::Handle()->addNodeId (traits.id, PropertyIds::UncompileableNode);
}

template <typename Display>
void analyse_base<Display>::reset() noexcept
{
    withRingBuffer ([] (vexa::SimpleRingBuffer& buffer) { buffer.clear(); });
}

template <typename Display>
void analyse_base<Display>::process (const ProcessDataDyn& block) noexcept
{
    // The code below reads channel 0, which an empty block does not have.
    if (block.getNumChannels() == 0)
        return;

    withRingBuffer (
        [&] (vexa::SimpleRingBuffer& buffer)
        {
            if (! buffer.isActive())
                return;

            if constexpr (isSpectrum)
                buffer.write (block.channels.data(), 1, block.numSamples);
            else
            {
                // One channel gives the indices 0 and 0; two or more give 0 and 1.
                const std::array<float* const, 2> pair { block.channels[0], block.channels[block.getNumChannels() > 1 ? 1 : 0] };
                buffer.write (pair.data(), 2, block.numSamples);
            }
        });
}

template <typename Display>
void analyse_base<Display>::handleVexaEvent (vexa::VexaEvent& event) noexcept
{
    // At 48000 Hz a note of 480 Hz sets 100 samples. Other events leave the length as it is.
    if constexpr (isOscilloscope)
        if (event.isNoteOn())
            withRingBuffer ([&] (vexa::SimpleRingBuffer& buffer) { buffer.setSyncLength (buffer.getSamplerate() / event.getFrequency()); });
}

// The member bodies are defined in this source, so a further display type needs its own line here.
template class analyse_base<Helpers::FFT>;
template class analyse_base<Helpers::Oscilloscope>;
template class analyse_base<Helpers::GonioMeter>;
} // namespace nodalis::analyse
