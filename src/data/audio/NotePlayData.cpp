/*
 * Finds the sample a note is to play and puts it in the caller's NotePlayData. A view of a plain
 * file gives that file, and a view of an XYZ set gives its first item that matches and holds
 * audio. Nothing here waits for the data lock: if it can't be had at once, that counts as nothing
 * found.
 */
#include "data/audio/NotePlayData.h"

#include "base/events/VexaEvent.h"
#include "data/ExternalData.h"
#include "data/audio/MultiChannelAudioBuffer.h"

namespace vexa
{
bool MultiChannelAudioBuffer::findXYZSample (const plyx::ExternalData& view, NotePlayData& note, const VexaEvent& event) noexcept
{
    // rrGroup is an input and stays. loopRange is not reset, so it means something only after a
    // return of true.
    note.channels = {};
    note.rootNote = -1.0;
    note.noteNumber = event.getNoteNumber() + event.getTransposeAmount();
    note.velocity = event.getVelocity();

    const auto* file = dynamic_cast<const MultiChannelAudioBuffer*> (view.obj);
    const SpinReadWriteLock::ScopedTryReadLock guard (view.getDataLock());

    if (file == nullptr || ! guard)
        return false;

    if (! view.isXYZ)
    {
        // A file that waits to be decoded is no file yet here: decoding it would take the write lock that this holds.
        if (file->content.deferred != nullptr)
            return false;

        // Root and note are equal, so the file plays at its own speed on every key.
        note.rootNote = note.noteNumber;
        note.channels = { view.getChannelBlock (0), view.getChannelBlock (1) };
        note.loopRange = file->getLoopRangeWhileLocked().getIntersectionWith ({ 0, view.numSamples });
        return true;
    }

    for (const auto& item : std::span (static_cast<const XYZItem*> (view.data), (size_t) view.numSamples))
    {
        if (! item.matches ((int) note.noteNumber, note.velocity, note.rrGroup) || item.data == nullptr
            || item.data->buffer.getNumChannels() == 0)
            continue;

        const auto& buffer = item.data->buffer;
        const auto whole = juce::Range (0, buffer.getNumSamples()), loop = item.data->loopRange.getIntersectionWith (whole);

        for (int i = 0; i < 2; ++i)
            note.channels[(size_t) i] = { const_cast<float*> (buffer.getArrayOfReadPointers()[std::min (i, buffer.getNumChannels() - 1)]),
                                          (size_t) buffer.getNumSamples() };

        note.rootNote = item.root;
        // In a sample of 1000, a loop of 500 to 2000 has been cut to 500 to 1000. One that starts
        // at 1200 is empty, so the whole sample is used.
        note.loopRange = loop.isEmpty() ? whole : loop;
        return true;
    }

    return false;
}
} // namespace vexa
