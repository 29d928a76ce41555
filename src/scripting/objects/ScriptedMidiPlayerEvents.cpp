/*
 * Moves MIDI sequence data between the player and script values. Each list element holds its own
 * copy of an event, so editing the list changes nothing in the player until
 * flushMessageListToSequence hands it back. Reading and flushing both take their timestamp unit
 * from useTicks, so that setting has to stay the same between the two calls, or the numbers are
 * taken in the wrong unit.
 */
#include "core/controller/MainController.h"
#include "modules/midi/MidiEventListWriter.h"
#include "scripting/language/objects/ApiHelpers.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/objects/ScriptedMidiPlayer.h"
#include "scripting/objects/ScriptingMessageHolder.h"

// A sequence as a list of message holders and back, its notes as rectangles, and its current track as a MIDI file.
namespace vexa::ScriptingObjects
{
namespace
{
using Format = VexaMidiSequence::TimestampFormat;

// Elements that are not message holders are skipped without an error, so a list of a holder, the
// number 5 and another holder gives two events, in list order.
juce::Array<VexaEvent> collectEvents (const juce::Array<juce::var>& list)
{
    juce::Array<VexaEvent> events;

    for (const auto& element : list)
        if (const auto* holder = dynamic_cast<ScriptingMessageHolder*> (element.getObject()))
            events.add (holder->getMessageCopy());

    return events;
}

juce::var toRectangleArray (const juce::RectangleList<float>& rectangles)
{
    juce::Array<juce::var> result;

    for (const auto& rectangle : rectangles)
        result.add (ApiHelpers::rectangleToVar (rectangle));

    return result;
}

// A value that cannot be read as a rectangle gives an empty one, whatever the failed conversion
// returned.
juce::Rectangle<float> readBounds (const juce::var& targetBounds)
{
    auto result = juce::Result::ok();
    const auto bounds = ApiHelpers::getRectangleFromVar (targetBounds, &result);
    return result.wasOk() ? bounds : juce::Rectangle<float>();
}
} // namespace

double ScriptedMidiPlayer::getHostBpm() const
{
    const auto* player = getPlayer();
    const auto bpm = player != nullptr ? player->getMainController()->getBpm() : 0.0;
    // Without a player, or while the reported tempo is not above zero, 120 stands in, so callers
    // can rely on a positive tempo.
    return bpm > 0.0 ? bpm : 120.0;
}

juce::var ScriptedMidiPlayer::getEventListFromSequence (int oneBasedIndex) const
{
    juce::Array<juce::var> holders;
    // Index 0 is turned away before the lookup, while -1, the default of getSequence, passes.
    const auto sequence = oneBasedIndex == 0 ? nullptr : getSequence (oneBasedIndex);

    if (sequence == nullptr)
        return holders;

    // The unit has to be set before the events are read. It stays on the sequence afterwards,
    // where convertEventListToNoteRectangles picks it up.
    sequence->setTimestampFormat (useTicks ? Format::Ticks : Format::Samples);

    for (const auto& event : sequence->getEventList (getPlayer()->getSampleRate(), getHostBpm()))
        holders.add (new ScriptingMessageHolder (getScriptHost(), event));

    return holders;
}

void ScriptedMidiPlayer::flushMessageListToSequence (const juce::var& messageList, int oneBasedIndex)
{
    const auto* list = messageList.getArray();
    const auto sequence = list != nullptr && oneBasedIndex != 0 ? getSequence (oneBasedIndex) : nullptr;

    // A value that is no array ends here too, but an empty array goes on and is flushed as an
    // empty list of events.
    if (sequence == nullptr)
        return;

    const auto format = useTicks ? Format::Ticks : Format::Samples;
    sequence->setTimestampFormat (format);
    getPlayer()->flushEdit (collectEvents (*list), format, oneBasedIndex);
}

juce::var ScriptedMidiPlayer::getNoteRectangleList (const juce::var& targetBounds) const
{
    const auto sequence = getSequence();
    return sequence != nullptr ? toRectangleArray (sequence->getRectangleList (readBounds (targetBounds))) : juce::var (juce::Array<juce::var>());
}

juce::var ScriptedMidiPlayer::convertEventListToNoteRectangles (const juce::var& eventList, const juce::var& targetBounds) const
{
    const auto* list = eventList.getArray();

    if (list == nullptr)
        return juce::var::undefined();

    // The current sequence only lends its timestamp format. The events go into a temporary
    // sequence, so the player's own data stays untouched.
    const auto current = getSequence();
    VexaMidiSequence::Ptr sequence = new VexaMidiSequence();
    sequence->createEmptyTrack();
    sequence->setTimestampFormat (current != nullptr ? current->getTimestampFormat() : Format::Samples);

    auto events = collectEvents (*list);
    // Tempo and sample rate are fixed here: for timestamps in samples, a quarter note is 44100 *
    // 60 / 120 = 22050 samples long.
    writeEventListToSequence (sequence, events, 120.0, 44100.0, Format::UseSequenceSetting);
    return toRectangleArray (sequence->getRectangleList (readBounds (targetBounds)));
}

bool ScriptedMidiPlayer::saveAsMidiFile (const juce::var& file, int trackIndex)
{
    auto* player = getPlayer();
    const auto path = ScriptFile::pathFromFileArgument (file);
    return player != nullptr && path.isNotEmpty() && player->saveAsMidiFile (path, trackIndex);
}
} // namespace vexa::ScriptingObjects
