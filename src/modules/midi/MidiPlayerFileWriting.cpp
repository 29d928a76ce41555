#include "base/files/SafeFiles.h"
#include "modules/midi/MidiPlayer.h"
#include "pools/SharedPoolBase.h"

namespace vexa
{
namespace
{
constexpr int ticksPerQuarter = VexaMidiSequence::TicksPerQuarter;

juce::MidiMessage makeTimeSignatureEvent (const VexaMidiSequence::TimeSignature& signature)
{
    const auto numerator = (int) signature.nominator;
    int power = 0;

    while ((1 << power) < (int) signature.denominator && power < 7)
        ++power;

    const juce::uint8 data[] { 0xff, 0x58, 0x04, (juce::uint8) numerator, (juce::uint8) power, 0x01, 0x60 };
    return juce::MidiMessage (data, (int) sizeof (data), 0.0);
}

/** A track of another resolution, in ticks of 960 to the quarter, so that one file has one resolution. */
juce::MidiMessageSequence rescaled (const juce::MidiMessageSequence& track, short timeFormat)
{
    juce::MidiMessageSequence copy (track);

    if (timeFormat > 0 && timeFormat != ticksPerQuarter)
        for (auto* holder : copy)
            holder->message.setTimeStamp (holder->message.getTimeStamp() * ticksPerQuarter / timeFormat);

    return copy;
}
} // namespace

bool MidiPlayer::saveAsMidiFile (const juce::String& referenceText, int trackIndex)
{
    auto sequence = getCurrentSequence();
    const auto index = currentTrackIndex.load();
    const auto* track = sequence != nullptr ? sequence->getReadPointer (index == -1 ? -1 : index) : nullptr;

    if (track == nullptr || trackIndex < 0)
        return false;

    const auto signature = sequence->getTimeSignature();
    const auto timeSignatureEvent = makeTimeSignatureEvent (signature);
    const auto endOfTrack = juce::MidiMessage::endOfTrack().withTimeStamp (sequence->getLength());

    // The signature comes first among the events of tick 0.
    juce::MidiMessageSequence newTrack;
    newTrack.addEvent (timeSignatureEvent);
    newTrack.addSequence (*track, 0.0);
    newTrack.addEvent (endOfTrack);
    newTrack.updateMatchedPairs();
    newTrack.sort();

    const PoolHelpers::Reference reference (getMainController(), referenceText, FileHandlerBase::MidiFiles);
    const auto target = reference.getFile();

    if (target == juce::File())
        return false;

    auto& pool = getMidiFilePool (reference);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);

    if (! target.existsAsFile())
    {
        juce::MidiMessageSequence filler;
        filler.addEvent (juce::MidiMessage::tempoMetaEvent (juce::roundToInt (60000000.0 / signature.bpm)));

        for (int i = 0; i < trackIndex; ++i)
            file.addTrack (filler);

        file.addTrack (newTrack);
    }
    else
    {
        auto handle = pool.loadFromReference (reference, PoolLoadMode::ReloadKeep);

        // A file that the pool can't read gives an entry without tracks: it is left alone.
        if (! handle || handle.getData() == nullptr || handle.getData()->getFile().getNumTracks() == 0)
            return false;

        const auto& existing = handle.getData()->getFile();
        const auto timeFormat = existing.getTimeFormat();

        for (int i = 0; i < existing.getNumTracks(); ++i)
            file.addTrack (i == trackIndex ? newTrack : rescaled (*existing.getTrack (i), timeFormat));

        if (trackIndex >= existing.getNumTracks())
        {
            juce::MidiMessageSequence filler;
            filler.addEvent (juce::MidiMessage::pitchWheel (1, 8192));
            filler.addEvent (timeSignatureEvent);
            filler.addEvent (endOfTrack);

            for (int i = existing.getNumTracks(); i < trackIndex; ++i)
                file.addTrack (filler);

            file.addTrack (newTrack);
        }
    }

    // The old file stays whole until the new one is complete.
    const auto result = replaceFile (target, [&] (juce::OutputStream& out) { return file.writeTo (out); });

    if (result.failed())
        return false;

    // Only this file is read again, as after an append: clearing the pool to read its whole folder would drop the entries
    // that it keeps of embedded files.
    pool.loadFromReference (reference, PoolLoadMode::ReloadKeep);
    return true;
}
} // namespace vexa
