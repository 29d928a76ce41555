/*
 * Converts the event times to ticks, collects the events in a fresh track and hands it over only
 * at the end, so that the sequence keeps its old track until the new one is complete. The events
 * are changed in place, which the caller sees in its own list.
 */
#include "modules/midi/MidiEventListWriter.h"

#include "base/tempo/TempoDivisions.h"

namespace vexa
{
void writeEventListToSequence (VexaMidiSequence::Ptr sequence, juce::Array<VexaEvent>& events, double bpm, double sampleRate,
                               VexaMidiSequence::TimestampFormat format)
{
    using Format = VexaMidiSequence::TimestampFormat;

    if (sequence == nullptr)
        return;

    if (bpm == 0.0)
        bpm = 120.0;

    if (format == Format::UseSequenceSetting)
        format = sequence->getTimestampFormat();

    // With a factor of 1, 120 bpm at 44100 Hz give 22050 samples, so sample 11025 becomes half of
    // TicksPerQuarter.
    const auto samplesPerQuarter = 60.0 / bpm * TempoDivisions::getFactor (TempoDivisions::quarterNote) * sampleRate;
    const auto length = sequence->getLength();
    auto track = std::make_unique<juce::MidiMessageSequence>();

    for (int i = 0; i < events.size(); ++i)
    {
        auto& event = events.getReference (i);

        if (event.isEmpty())
            continue;

        auto ticks = (double) event.getTimestamp();

        if (format == Format::Samples)
            ticks = ticks / samplesPerQuarter * VexaMidiSequence::TicksPerQuarter;

        // A length of 0 sets no limit; otherwise an empty sequence would pull later events back to
        // tick 0.
        if (length != 0.0)
            ticks = std::min (ticks, length);

        if (event.getChannel() == 0)
            event.setChannel (1);

        if (event.isNoteOn() && event.getTransposeAmount() != 0)
        {
            for (int j = 0; j < events.size(); ++j)
            {
                if (auto& other = events.getReference (j); other.isNoteOff() && other.getEventId() == event.getEventId())
                {
                    other.setTransposeAmount (event.getTransposeAmount());
                    break;
                }
            }
        }

        track->addEvent (event.toMidiMessage().withTimeStamp (ticks));
    }

    track->updateMatchedPairs();
    track->sort();
    sequence->replaceCurrentTrack (std::move (track));
}
} // namespace vexa
