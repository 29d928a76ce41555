#include "core/processors/synths/SynthClock.h"

namespace vexa
{
void SynthClock::addEvents (VexaEventBuffer& events, Transport transport, double sampleRate, int numSamples) noexcept
{
    if (std::exchange (wasPlaying, transport.isPlaying) != transport.isPlaying)
        events.addEvent ({ transport.isPlaying ? VexaEvent::Type::MidiStart : VexaEvent::Type::MidiStop, 0, 0 });

    const auto speed = exponent.load();

    if (! transport.isPlaying || speed == off)
        return;

    // A host that has no tempo to give counts at the default one.
    const auto bpm = transport.bpm > 0.0 ? transport.bpm : 120.0;
    const auto ticksPerQuarter = std::exp2 (speed), samplesPerQuarter = 60.0 / bpm * sampleRate;
    const auto endPosition = transport.ppqPosition + numSamples / samplesPerQuarter;
    const auto tickAtEnd = std::trunc (ticksPerQuarter * endPosition);

    if (tickAtEnd == std::trunc (ticksPerQuarter * transport.ppqPosition))
        return;

    // A tick exactly on the end of the block doesn't count as new in the next one, so it takes this block's last sample.
    const auto offset = (int) std::clamp (samplesPerQuarter * (tickAtEnd / ticksPerQuarter - transport.ppqPosition), 0.0, numSamples - 1.0);

    VexaEvent tick (VexaEvent::Type::SongPosition, offset & 0x7f, (offset >> 7) & 0x7f);
    tick.setTimestamp (offset);
    events.addEvent (tick);
}
} // namespace vexa
