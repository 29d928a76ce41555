/*
 * Plays mapped samples: settings come in as attributes, and work on voices or buffers goes to the
 * loading thread through runOnLoadingThread. A note-on first settles the active round-robin group
 * in handleVexaEvent; soundCanBePlayed then decides which sounds fit, and preStartVoice fixes the
 * start position and stretch ratio of the new voice. Groups chosen for a particular event wait in
 * records until the end of a rendered block, when the last record becomes the sampler's own group
 * state. Restoring a state depends on its order, since some steps reset what later ones fill in.
 */
#include "modules/sampler/ModulatorSampler.h"

#include "core/controller/KillStateHandler.h"
#include "core/controller/PreviewPlayer.h"
#include "core/controller/files/FrontendHandler.h"
#include "core/services/log/DebugLogger.h"
#include "modules/sampler/GroupedRoundRobinCollector.h"
#include "modules/sampler/ModulatorSamplerSoundPool.h"
#include "modules/sampler/ModulatorSamplerVoice.h"

#include <cmath>

namespace vexa
{
namespace
{
// Child indices of the two chains that follow the base class's internal ones. They must stay in
// the order in which the constructor adds the chains.
enum SamplerChains
{
    SampleStartChain = ModulatorSynth::numInternalChains,
    GroupFadeChain
};

/** Where the "Group Fade" chain lies in the sampler's modChains. */
constexpr int groupFadeEntry = ModulatorSynth::numBasicEntries + 1;

} // namespace

//==============================================================================
juce::ValueTree ModulatorSampler::ChannelData::exportAsValueTree() const
{
    juce::ValueTree tree ("channelData");
    tree.setProperty ("enabled", enabled, nullptr);
    tree.setProperty ("level", level, nullptr);
    tree.setProperty ("suffix", suffix, nullptr);
    return tree;
}

void ModulatorSampler::ChannelData::restoreFromValueTree (const juce::ValueTree& tree)
{
    // The flag is read first, because a state without a level takes 1 or 0 from it. An invalid
    // tree, as getChild gives past the last child, yields an enabled position at level 1 with no
    // suffix.
    enabled = (bool) tree.getProperty ("enabled", true);
    level = (float) tree.getProperty ("level", enabled ? 1.0f : 0.0f);
    suffix = tree["suffix"].toString();
}

//==============================================================================
ModulatorSampler::ModulatorSampler (MainController* controller, const juce::String& initialId, int numVoices)
    : ModulatorSynth (controller, initialId, numVoices), LookupTableProcessor (controller, numCrossfadeTables), voiceLimitValue (numVoices),
      constructedVoiceCount (numVoices)
{
    // Shows a gain in decibels with one decimal: 0.5 becomes -6.0 dB. A gain of 0 has no logarithm
    // and is shown as -100.0 dB, which is also the lowest value shown.
    addYValueConverter (
        [] (float value)
        { return juce::String (value > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (value)) : -100.0f, 1) + " dB"; },
        this);

    // The order of the two additions matters, since the chains are later found by position: this
    // one at numBasicEntries in preStartVoice, the next one at groupFadeEntry.
    modChains.add ({ this, "Sample Start", ModChainEntry::Type::VoiceStartOnly }).getChain()->setColour (juce::Colour (0xff5e8127));
    // The voices turn the chain's values into table gains in place, so no voice may see the monophonic values themselves.
    auto& groupFade = modChains.add ({ this, "Group Fade" });
    groupFade.disableMonoValuesByReference();
    groupFade.getChain()->setColour (juce::Colour (0xff884b29));
    addParameterIds ({ "PreloadSize", "BufferSize", "VoiceAmount", "RRGroupAmount", "SamplerRepeatMode", "PitchTracking", "OneShot",
                       "CrossfadeGroups", "Purged", "Reversed", "UseStaticMatrix", "LowPassEnvelopeOrder", "Timestretching" });
    addEditorStates ({ "SampleStartChainShown", "SettingsShown", "WaveformShown", "MapPanelShown", "TableShown", "MidiSelectActive",
                       "CrossfadeTableShown", "BigSampleMap", "ChannelShown" });

    groupVolumes.fill (1.0f);
    rrTable.clear();
    sampleMap = std::make_unique<SampleMap> (*this);
    finaliseModChains();

    setVoiceAmount (numVoices);
    displayTimer.startTimer (30);
}

ModulatorSampler::~ModulatorSampler()
{
    displayTimer.stopTimer();
    // A GroupedRoundRobinCollector takes itself off the sample map's listeners when it is
    // destroyed, so it must go while the map still exists.
    soundCollector = nullptr;
    sampleMap = nullptr;
    removeAllSounds();
    deleteAllVoices();
}

void ModulatorSampler::DisplayTimer::timerCallback()
{
    const auto play = sampler.displayValues.playPosition.load();
    const auto start = sampler.displayValues.sampleStartPosition.load();

    // Both positions are exchanged before the test. Inside the condition, a moved play position
    // would skip the second exchange, and the old start position would cause another message at
    // the next tick.
    const auto playMoved = play != std::exchange (lastPlayPosition, play);
    const auto startMoved = start != std::exchange (lastSampleStartPosition, start);

    if (playMoved || startMoved)
        sampler.sendOtherChangeMessage (displayChangedSlot);
}

std::unique_ptr<ProcessorDocumentation> ModulatorSampler::createDocumentation() const
{
    auto help = ModulatorSynth::createDocumentation();
    help->name = "Sampler";
    help->description = getDescription()
                        + "\nFeatures:\n- Disk Streaming with fast MemoryMappedFile reading\n- Looping with crossfades & sample start modulation"
                          "\n- Round - Robin groups\n- Application - wide sample pool with reference counting to ensure minimal memory usage."
                          "\n- Different playback modes(pitch tracking / one shot, etc.)";

    const std::initializer_list<ProcessorDocumentation::Entry> parameters {
        { PreloadSize, "PreloadSize", "Preload Size",
          "The preload size in samples for all samples that are loaded into the sampler. If the preload size is `-1`, then the whole sample will "
          "be loaded into memory." },
        { BufferSize, "BufferSize", "Buffer Size",
          "The buffer size of the streaming buffers (2 per voice) in samples.  The sampler uses two buffers which are swapped (one is used for "
          "reading from disk and one is used to supply the sampler with the audio data)" },
        { VoiceAmount, "VoiceAmount", "Soft Limit", "The amount of voices that the sampler can play. " },
        { RRGroupAmount, "RRGroupAmount", "RR Groups",
          "The number of groups that are cycled in a round robin manier. This is effectively just another dimension for mapping samples and can "
          "be used for many different purposes (handling round robins is just the default)." },
        { SamplerRepeatMode, "SamplerRepeatMode", "Retrigger", "Determines how the sampler treats repeated notes.  " },
        { PitchTracking, "PitchTracking", "PitchTracking",
          "Enables pitch ratio modification for different notes than the root note. Disable this for drum samples." },
        { OneShot, "OneShot", "OneShot", "Plays the whole sample (ignores the note off) if set to enabled." },
        { CrossfadeGroups, "CrossfadeGroups", "Group XF",
          "If enabled, the groups are played simultanously and can be crossfaded with the Group-Fade Modulation Chain." },
        { Purged, "Purged", "Purged",
          "If *Enabled*, it will unload all preload buffers and deactivate the sample playback to save memory. The **Lazy load** option unloads "
          "all preload buffers and delays the preloading of a sample until it is triggered for the first time." },
        { Reversed, "Reversed", "Reversed", "If this is true, the samples will be fully loaded into preload buffer and reversed" },
        { UseStaticMatrix, "UseStaticMatrix", "UseStaticMatrix",
          "If this is true, then the routing matrix will not be resized when you load a sample map with another mic position amount." }
    };

    for (const auto& entry : parameters)
        help->addParameter (entry);

    help->addChain ({ SampleStartChain, "SampleStartModulation", "Sample Start",
                      "Allows modification of the sample start if the sound allows this. The modulation range is depending on the "
                      "*SampleStartMod* value of each sample." });
    help->addChain ({ GroupFadeChain, "CrossFadeModulation", "Group Fade",
                      "Fades between the RR groups. This can be used for crossfading dynamics samples." });
    return help;
}

//==============================================================================
float ModulatorSampler::getAttribute (int index) const
{
    switch (index)
    {
        // The limit as it was set. The one in force can differ, as refreshVoiceLimit multiplies it
        // by the number of groups and caps it at the voice amount.
        case VoiceLimit: return (float) voiceLimitValue;
        case PreloadSize: return (float) preloadSize;
        case BufferSize: return (float) bufferSize;
        case VoiceAmount: return (float) voiceAmount;
        case RRGroupAmount: return (float) std::max (1, rrGroupAmount);
        case SamplerRepeatMode: return (float) repeatMode.load();
        case PitchTracking: return pitchTracking ? 1.0f : 0.0f;
        case OneShot: return oneShot ? 1.0f : 0.0f;
        case CrossfadeGroups: return crossfadeGroups ? 1.0f : 0.0f;
        // Three states share one value: 0 for normal playback, 1 for purged and 2 for lazy
        // loading, which takes precedence over the purged flag.
        case Purged: return playFromPurge ? 2.0f : (purged ? 1.0f : 0.0f);
        case Reversed: return reversed ? 1.0f : 0.0f;
        case UseStaticMatrix: return useStaticMatrix ? 1.0f : 0.0f;
        // Reverses the division by 6 in setInternalAttribute: a value of 24 is kept as 4 and
        // reported as 24 again.
        case LowPassEnvelopeOrder: return (float) lowPassOrder.load() * 6.0f;
        case Timestretching: return -1.0f;
        // The base class is asked only about its own indices; an unknown index above them gives
        // -1.
        default: return index < numModulatorSynthParameters ? ModulatorSynth::getAttribute (index) : -1.0f;
    }
}

float ModulatorSampler::getDefaultValue (int index) const
{
    switch (index)
    {
        case PreloadSize: return 8192.0f;
        case BufferSize: return 4096.0f;
        // Uses the count given to the constructor, so the default does not move when the voice
        // amount is changed later.
        case VoiceLimit: return (float) constructedVoiceCount;
        case VoiceAmount: return (float) std::min (constructedVoiceCount, maxVoiceAmount);
        case RRGroupAmount: return 1.0f;
        case SamplerRepeatMode: return 3.0f;
        case PitchTracking: return 1.0f;
        case Timestretching: return -1.0f;
        default: return index < numModulatorSynthParameters ? ModulatorSynth::getDefaultValue (index) : 0.0f;
    }
}

void ModulatorSampler::setInternalAttribute (int index, float value)
{
    // Switches arrive as floats and count as on above 0.5. Purged has three states and is rounded
    // instead.
    const auto on = value > 0.5f;

    switch (index)
    {
        case VoiceLimit: setVoiceLimit ((int) value); break;
        case PreloadSize: setPreloadSizeAsync ((int) value); break;
        case BufferSize:
            // The field changes at once, with a negative size taken as 0, but the voices' loaders
            // follow when the job runs.
            bufferSize = std::max (0, (int) value);
            runOnLoadingThread ([] (ModulatorSampler& sampler) { sampler.refreshVoiceLoaders(); }, JobThreads::LoadingOrScriptingThread);
            break;
        case VoiceAmount: setVoiceAmount ((int) value); break;
        case RRGroupAmount:
            setRRGroupAmount ((int) value);
            refreshVoiceLimit();
            break;
        case SamplerRepeatMode: repeatMode = std::clamp ((int) value, 0, 3); break;
        case PitchTracking: pitchTracking = on; break;
        case OneShot: oneShot = on; break;
        case UseStaticMatrix: useStaticMatrix = on; break;
        case CrossfadeGroups:
            crossfadeGroups = on;
            // The number of groups that sound together is a factor of the limit in force, so that
            // limit has to be worked out again.
            refreshVoiceLimit();
            break;
        case Purged:
        {
            const auto v = juce::roundToInt (value);

            if (v == 2)
            {
                // Lazy loading is entered from the unpurged state, so a purge is lifted before the
                // mode is switched on.
                purgeAllSamples (false, false);
                setPlayFromPurge (true, true);
                break;
            }

            if (playFromPurge)
            {
                // Leaving lazy loading first sets the flag to the opposite of what is asked for,
                // so that the call below requests a real change: for a value of 1 the flag is
                // false before the purge, for 0 it is true before the purge is lifted.
                purged = v != 1;
                playFromPurge = false;
            }

            purgeAllSamples (v == 1, true);
            break;
        }
        case Reversed:
            // Setting the direction that is already in force does nothing, which spares the
            // samples another pass.
            if (on != reversed)
                setReversed (on);
            break;
        case LowPassEnvelopeOrder:
            // The order is kept even without an envelope filter. The stages follow if there is one
            // and stay within 1 to 5, so a value of 48 gives order 8 but 5 stages.
            lowPassOrder = juce::roundToInt (value / 6.0f);

            if (hasEnvelopeFilter)
                lowPassStages = std::clamp (lowPassOrder.load(), 1, 5);

            break;
        case Timestretching: break;
        default:
            if (index < numModulatorSynthParameters)
                ModulatorSynth::setInternalAttribute (index, value);
            break;
    }
}

Processor* ModulatorSampler::getChildProcessor (int index) const
{
    // Covers the base class's internal chains and the two added by the sampler; an index outside
    // them gives null.
    return juce::isPositiveAndBelow (index, numInternalChains + 2) ? ModulatorSynth::getChildProcessor (index) : nullptr;
}

void ModulatorSampler::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Taken before the base class prepares itself, so that the test below can still compare the
    // old block size with the new one.
    const auto previousBlockSize = getLargestBlockSize();
    ModulatorSynth::prepareToPlay (sampleRate, samplesPerBlock);

    // A change of the sample rate alone leaves the streaming buffers and the filter as they are,
    // and so does a block size of 0.
    if (samplesPerBlock > 0 && samplesPerBlock != previousBlockSize)
    {
        refreshStreamingBuffers (false);

        if (hasEnvelopeFilter)
            createEnvelopeFilter();
    }
}

void ModulatorSampler::createEnvelopeFilter() noexcept
{
    hasEnvelopeFilter = true;
    lowPassStages = 1;
}

// The new size is stored by the job, so getAttribute may still report the old one right after this
// call. The result is the one deferToThread gives.
bool ModulatorSampler::setPreloadSizeAsync (int size)
{
    // 0 only refreshes the buffers.
    return runOnLoadingThread (
        [size] (ModulatorSampler& sampler)
        {
            if (size != 0 && size != sampler.preloadSize)
            {
                sampler.preloadSize = size;
                sampler.requestPreloadRefresh();
            }

            sampler.refreshStreamingBuffers (false);
        });
}

//==============================================================================
bool ModulatorSampler::runOnLoadingThread (std::function<void (ModulatorSampler&)> job, JobThreads threads)
{
    auto& killState = getMainController()->getKillStateHandler();

    // On the scripting thread the handler runs a job meant for it at once, holding the audio back meanwhile.
    const auto onScriptingThread =
        threads == JobThreads::LoadingOrScriptingThread && killState.getCurrentThread() == TargetThread::ScriptingThread;

    // The job receives the processor from the handler instead of capturing it. The cast holds
    // because the processor handed over is this sampler. The job reports OK whatever it did, so a
    // failure inside it has to be dealt with there.
    return killState.deferToThread (
        this,
        [job = std::move (job)] (Processor* processor)
        {
            job (*static_cast<ModulatorSampler*> (processor));
            return SafeFunctionCall::Status::OK;
        },
        onScriptingThread ? TargetThread::ScriptingThread : TargetThread::SampleLoadingThread);
}

// With nothing queued for this sampler the job runs at once on the calling thread and the result
// is true. Otherwise it is queued as well, so that it cannot overtake the jobs before it.
bool ModulatorSampler::runWhenNoJobsPending (std::function<void (ModulatorSampler&)> job)
{
    if (getMainController()->getSampleManager().hasPendingFunction (this))
        return runOnLoadingThread (std::move (job));

    job (*this);
    return true;
}

// Inside a group, the group's voice count replaces the requested amount. The field changes at
// once, while the voices themselves are replaced by the job that runs rebuildVoices.
void ModulatorSampler::setVoiceAmount (int newAmount)
{
    if (auto* group = getGroup())
        newAmount = group->getNumVoices();

    // No more than the sampler was made for, which the settings may have divided: a voice beyond would index past what
    // every chain holds for each voice.
    newAmount = std::clamp (newAmount, 0, std::min (maxVoiceAmount, Processor::getVoiceAmount()));

    // An unchanged amount keeps the present voices. setNumChannels gets round this by putting -1
    // into the field first.
    if (newAmount == voiceAmount)
        return;

    voiceAmount = newAmount;

    // Lowers a limit that exceeds the new amount: going from 256 voices to 64 turns a limit of 256
    // into 64. Raising the amount again does not bring the old limit back.
    if (voiceLimitValue > voiceAmount)
        setAttribute (VoiceLimit, (float) voiceAmount, juce::sendNotificationAsync);

    runOnLoadingThread ([] (ModulatorSampler& sampler) { sampler.rebuildVoices(); }, JobThreads::LoadingOrScriptingThread);
}

// Replaces the whole set of voices, so setVoiceAmount runs it as a job instead of calling it
// directly. It reads voiceAmount and numMics when it runs, so both must hold their new values
// before the job is queued.
void ModulatorSampler::rebuildVoices()
{
    deleteAllVoices();

    for (int i = 0; i < voiceAmount; ++i)
    {
        // The type of voice depends on the number of mic positions, so a change of that number
        // needs new voices even if their amount stays the same.
        auto* voice = numMics == 1 ? new ModulatorSamplerVoice (this) : new MultiMicModulatorSamplerVoice (this, numMics);
        addVoice (voice);

        // Before a sample rate is known there is nothing to prepare the voice for.
        if (getSampleRate() > 0.0)
            voice->prepareToPlay (getSampleRate(), getLargestBlockSize());

        voice->setTimestretchOptions ((int) timestretchOptions.mode, timestretchOptions.preferredEngine, timestretchOptions.tonality);
    }

    // The new voices know nothing of what was set on those they replace, so the fade time, the
    // buffers and the loaders are set up again.
    setKillFadeOutTime (ModulatorSynth::getAttribute (KillFadeTime));
    refreshStreamingBuffers (false);
    refreshVoiceLoaders();
}

// Stores the limit for one group, at least 2. refreshVoiceLimit turns it into the limit for the
// whole sampler.
void ModulatorSampler::setVoiceLimit (int limit)
{
    voiceLimitValue = std::max (2, limit);
    refreshVoiceLimit();
}

void ModulatorSampler::refreshVoiceLimit()
{
    // Groups that sound together each add a voice to a note, so the limit grows with them: 8 with
    // three crossfaded groups gives 24, or 16 if there are 16 voices. The inner maximum keeps the
    // result from falling to 0 while there are no voices.
    const auto groups = crossfadeGroups ? rrGroupAmount : std::max (1, (int) groupState.numActive);
    ModulatorSynth::setVoiceLimit (std::min (voiceLimitValue * groups, std::max (voiceAmount, 1)));
}

void ModulatorSampler::nonRealtimeModeChanged (bool isNonRealtime)
{
    for (auto* voice : voices)
        static_cast<ModulatorSamplerVoice*> (voice)->setNonRealtime (isNonRealtime);
}

// Counts a voice once for each enabled mic position: 10 voices with 2 of 3 positions enabled give
// 20. A purged sampler reports 0.
int ModulatorSampler::getNumActiveVoices() const
{
    if (purged)
        return 0;

    int enabledMics = 0;

    for (int i = 0; i < numMics; ++i)
        enabledMics += channelData[(size_t) i].enabled ? 1 : 0;

    return ModulatorSynth::getNumActiveVoices() * enabledMics;
}

//==============================================================================
void ModulatorSampler::setRRGroupAmount (int amount)
{
    rrGroupAmount = std::clamp (amount, 1, 127);
    // The notes that still sound were chosen under the old grouping, so they are ended before the
    // sounds learn the new maximum.
    allNotesOff (1, true);

    for (auto& sound : getSamplerSounds())
        sound->setMaxRRGroup (rrGroupAmount);

    // From here getGroupGain gives 1 outside crossfade mode, until setRRGroupVolume is called
    // again.
    useGroupVolumes = false;
    refreshVoiceLimit();
}

void ModulatorSampler::refreshRRGroupAmountFromSounds()
{
    // Starting at 1 leaves one group for an empty map. A sound without the property counts as
    // group 1.
    int highest = 1;

    for (auto& sound : getSamplerSounds())
        highest = std::max (highest, (int) sound->getData().getProperty (SampleIds::RRGroup, 1));

    setAttribute (RRGroupAmount, (float) highest, juce::sendNotificationAsync);
}

void ModulatorSampler::rebuildSoundIndex()
{
    // Starting from an empty table keeps sounds that have left the map from staying listed.
    rrTable.clear();

    for (auto& sound : getSamplerSounds())
        rrTable.addSound (*sound);
}

// Looks at the note ranges alone; velocity, group and loading state play no part.
bool ModulatorSampler::isNoteNumberMapped (int note) const
{
    for (auto& sound : getSamplerSounds())
        if (sound->appliesToNote (note))
            return true;

    return false;
}

void ModulatorSampler::setSortByRRGroup (bool shouldSort)
{
    if (shouldSort == (getRoundRobinCollector() != nullptr))
        return;

    // Declared before the lock and therefore destroyed after its release. The swap moves the old
    // collector in here, so neither building the new one nor destroying the old one happens while
    // the audio lock is held.
    std::unique_ptr<SoundCollectorBase> collector;

    if (shouldSort)
        collector = std::make_unique<GroupedRoundRobinCollector> (*this);

    const LockHelpers::ScopedTypeLock audioLock (getMainController(), LockHelpers::Type::AudioLock);
    std::swap (soundCollector, collector);
}

// Null while the sounds are not sorted by group, which is how setSortByRRGroup recognises the
// present mode.
ModulatorSampler::GroupedRoundRobinCollector* ModulatorSampler::getRoundRobinCollector() const noexcept
{
    return dynamic_cast<GroupedRoundRobinCollector*> (soundCollector.get());
}

// Adds a record for an event and returns its state, so that the caller can go on filling it in.
// The id is stored as its low 16 bits, and getActiveGroupForEventId narrows its argument in the
// same way before comparing.
ModulatorSampler::GroupState& ModulatorSampler::appendEventGroup (int eventId, const GroupState& state) noexcept
{
    // At most 63 records are listed in a block. Past them each new one goes to the spare last place, which nothing reads.
    auto& record = eventGroups[(size_t) numEventGroups];
    record = { (std::uint16_t) eventId, state };
    numEventGroups = std::min (numEventGroups + 1, (int) eventGroups.size() - 1);
    return record.state;
}

// The first record listed for the event decides. For an id of -1, or an event without a record,
// the sampler's present group is the answer.
int ModulatorSampler::getActiveGroupForEventId (int eventId) const noexcept
{
    if (eventId != -1)
        for (int i = 0; i < numEventGroups; ++i)
            if (eventGroups[(size_t) i].eventId == (std::uint16_t) eventId)
                return eventGroups[(size_t) i].state.currentGroup;

    return groupState.currentGroup;
}

int ModulatorSampler::getNumActiveGroups() const noexcept
{
    // While cycling, every group gets its turn, so all of them count. Otherwise it is the number
    // kept by setMultiGroupIndex, with 0 taken as 1.
    return cycleGroups ? rrGroupAmount : std::max (1, (int) groupState.numActive);
}

// Without an event id the group applies from now on. With one it waits in a record until that
// event's note-on takes it over in handleVexaEvent, which does not look at the records while
// cycleGroups is on. A group above the amount is refused before anything has changed.
bool ModulatorSampler::setActiveGroup (int group, int eventId)
{
    if (group > rrGroupAmount)
        return false;

    // No lower bound: 0 and negative groups are taken as their low 8 bits.
    if (eventId == -1)
    {
        groupState.currentGroup = (std::uint8_t) group;
        currentGroup = groupState.currentGroup;
        return true;
    }

    // Begins with the default state, so a mask that is in force now is not carried into the
    // record.
    GroupState state;
    state.currentGroup = (std::uint8_t) group;
    appendEventGroup (eventId, state);
    return true;
}

bool ModulatorSampler::setMultiGroupIndex (int group, bool enabled, int eventId)
{
    // With an event id the change goes to that event's own record, which its note-on takes over.
    auto& state = eventId != -1 ? appendEventGroup (eventId, {}) : groupState;

    if (group == -1)
    {
        // A group of -1 means all of them: enabling sets every bit, disabling goes back to the
        // single current group. When enabled, numActive is 0 and counts as 1 in
        // getCrossfadeTableIndex, so the groups from 1 up share table 0.
        state.mask = enabled ? ~std::uint64_t (0) : 0;
        state.singleGroup = ! enabled;
        state.numActive = 0;
        return true;
    }

    // Every call counts, also one for a group that has no bit or whose bit is already in that state.
    if (juce::isPositiveAndBelow (group, 64))
    {
        const auto bit = std::uint64_t (1) << group;
        // Bit n stands for group n, which is how soundCanBePlayed tests it, whereas volumes and
        // tables begin at index 0 for group 1. Once the last bit is cleared, the single current
        // group decides again.
        state.mask = enabled ? (state.mask | bit) : (state.mask & ~bit);
        state.singleGroup = state.mask == 0;
    }

    if (enabled)
        state.numActive = (std::uint8_t) std::min (state.numActive + 1, 255);
    else if (state.numActive > 0)
        --state.numActive;

    // Tells whether the group lies within the amount. The state has been changed in either case.
    return group <= rrGroupAmount;
}

bool ModulatorSampler::setMultiGroupIndex (const std::array<int, 128>& groups, int numEnabled, int eventId)
{
    auto& state = eventId != -1 ? appendEventGroup (eventId, {}) : groupState;
    // Replaces the whole mask. A place that holds -1 leaves its bit clear, another value sets the
    // bit of the place and not of the value: with entries other than -1 at places 1 and 3 alone,
    // the mask is 2 + 8 = 10. Places from 64 on have no bit.
    state.mask = 0;

    for (size_t i = 0; i < 64; ++i)
        if (groups[i] != -1)
            state.mask |= std::uint64_t (1) << i;

    state.singleGroup = state.mask == 0;

    // The count comes from the caller and is not derived from the mask. It is held to 255 to fit
    // its 8 bits.
    state.numActive = (std::uint8_t) std::clamp (numEnabled, 0, 255);
    return true;
}

void ModulatorSampler::setRRGroupVolume (int group, float gain)
{
    // A single call is enough to make getGroupGain use the stored volumes, even if the group turns
    // out to be out of range.
    useGroupVolumes = true;

    if (group == -1)
        group = currentGroup;

    // Group 1 lies at index 0. Gains of zero, subnormal and infinite gains and those that are not
    // a number are stored as 0.
    if (group >= 1 && group <= rrGroupAmount)
        groupVolumes[(size_t) group - 1] = std::isnormal (gain) ? gain : 0.0f;
}

// With crossfading and an active modulator, this is the gain that the latest applyGroupCrossfade
// left behind. That field is shared by the voices, so it must be read before the next voice is
// faded. Without crossfading the stored volume counts, and a group outside the amount is silent.
float ModulatorSampler::getGroupGain (int group) const noexcept
{
    if (crossfadeGroups)
        return modChains[groupFadeEntry].getChain()->hasActiveModulators() ? crossfadeGain : 1.0f;

    if (! useGroupVolumes)
        return 1.0f;

    return juce::isPositiveAndBelow (group - 1, rrGroupAmount) ? groupVolumes[(size_t) group - 1] : 0.0f;
}

// Gives -1 for a group without a table. A single group uses the table one below its number; in
// mask mode the active groups share the first numActive tables in turn, so with 3 active, group 5
// gets 4 % 3 = 1.
int ModulatorSampler::getCrossfadeTableIndex (int group) const noexcept
{
    auto index = group - 1;

    if (! groupState.singleGroup)
        index %= std::max (1, (int) groupState.numActive);

    return juce::isPositiveAndBelow (index, numCrossfadeTables) ? index : -1;
}

void ModulatorSampler::applyGroupCrossfade (int voiceIndex, int group, juce::AudioSampleBuffer& voiceBuffer, int startSample,
                                            int numSamples) noexcept
{
    // Past this test, a voice's fade goes one of two ways: a steady value is left in crossfadeGain
    // for getGroupGain, and a moving one is multiplied into the voice's buffer here.
    if (! crossfadeGroups || numSamples <= 0)
        return;

    const auto tableIndex = getCrossfadeTableIndex (group);
    auto* table = tableIndex >= 0 ? getLookupTable (tableIndex) : nullptr;

    if (table == nullptr)
    {
        // Resets the shared gain, so that a group without a table does not inherit that of the
        // voice before it.
        crossfadeGain = 1.0f;
        return;
    }

    auto& entry = modChains[groupFadeEntry];
    const auto showsVoice = voiceIndex == entry.getChain()->getLastStartedVoice();
    // Null if the chain has no value for each sample. Otherwise the pointer already begins at
    // startSample, so it is indexed from 0, while the voice buffer still needs the offset.
    auto* values = entry.getWritePointer (startSample);
    const auto gainAt = [table] (float value) { return table->getInterpolatedValue (std::clamp (value, 0.0f, 1.0f)); };

    // Compares just the two ends of the block: a move from 0.5 to 0.50005 counts as steady and
    // takes the first value for the whole block.
    if (values == nullptr || std::abs (values[numSamples - 1] - values[0]) < 0.0001f)
    {
        crossfadeGain = gainAt (values != nullptr ? values[0] : entry.getConstantValue());

        if (showsVoice)
            entry.setDisplayValue (crossfadeGain);

        return;
    }

    // Overwrites the chain's values with table gains, so from here on they can no longer serve as
    // table positions.
    for (int i = 0; i < numSamples; ++i)
        values[i] = gainAt (values[i]);

    if (showsVoice)
        entry.setDisplayValue (values[0]);

    // The loop below puts the fade into the buffer. With another value here, getGroupGain would
    // report a gain that has already been applied.
    crossfadeGain = 1.0f;

    for (int channel = 0; channel < voiceBuffer.getNumChannels(); ++channel)
        juce::FloatVectorOperations::multiply (voiceBuffer.getWritePointer (channel, startSample), values, numSamples);
}

//==============================================================================
void ModulatorSampler::setNumChannels (int count)
{
    const auto newCount = std::clamp (count, 1, maxMicPositions);

    // A static matrix keeps its size and connections whatever the number of positions.
    if (! useStaticMatrix)
    {
        auto& matrix = getMatrix();
        matrix.setNumSourceChannels (2 * newCount);
        matrix.resetToDefault();

        // A position has two channels. With two destinations the positions are summed to stereo:
        // for 3 positions, sources 0, 2 and 4 go to destination 0 and sources 1, 3 and 5 to
        // destination 1. Otherwise source i goes to destination i.
        for (int i = 0; i < 2 * newCount; ++i)
            matrix.addConnection (i, matrix.getNumDestinationChannels() == 2 ? i % 2 : i);
    }

    // Must be set before setVoiceAmount below, because rebuildVoices picks the voice type by it.
    numMics = newCount;

    const auto amount = voiceAmount;
    // An amount that cannot occur makes setVoiceAmount see a change, so the voices are rebuilt
    // although their number stays the same.
    voiceAmount = -1;
    setVoiceAmount (amount);

    refreshVoiceLimit();

    for (int i = 0; i < maxMicPositions; ++i)
    {
        auto& data = channelData[(size_t) i];
        // A position beyond the count is disabled, and stays so when the count grows again, until a restored state or a
        // script enables it.
        data.enabled = data.enabled && i <= numMics;
        // The suffix and level given before are lost here, so names and saved levels must be
        // applied after this method, as setNumMicPositions and restoreFromValueTree do.
        data.suffix = {};
        data.level = data.enabled ? 1.0f : 0.0f;
    }
}

// An empty list changes nothing. If there are more names than positions allowed, the surplus names
// are dropped, as the loop stops at numMics.
void ModulatorSampler::setNumMicPositions (const juce::StringArray& names)
{
    if (names.isEmpty())
        return;

    setNumChannels (names.size());

    for (int i = 0; i < numMics; ++i)
        channelData[(size_t) i].suffix = names[i];

    sendOtherChangeMessage (0);
}

// The flag and level change at once, but loading and unloading are left to micPurger. Several
// changes made before its update runs are handled together.
void ModulatorSampler::setMicEnabled (int index, bool enabled)
{
    if (! juce::isPositiveAndBelow (index, maxMicPositions))
        return;

    channelData[(size_t) index].enabled = enabled;
    channelData[(size_t) index].level = enabled ? 1.0f : 0.0f;
    micPurger.triggerAsyncUpdate();
}

void ModulatorSampler::AsyncPurger::handleAsyncUpdate()
{
    if (sampler.sampleMap->getSoundPool().isBusy())
    {
        // While the pool is busy the purge is put off, and the timer asks for it again after 100
        // ms.
        startTimer (100);
        return;
    }

    // Reads the flags as they are now, not as they were when the update was requested, so the
    // latest choice counts.
    for (auto& sound : sampler.getSamplerSounds())
        for (int mic = 0; mic < sound->getNumMics(); ++mic)
            sound->setMicPurged (mic, ! sampler.getChannelData (mic).enabled);

    sampler.requestPreloadRefresh();
}

void ModulatorSampler::AsyncPurger::timerCallback()
{
    // Makes the timer fire once per start. If the pool is still busy, handleAsyncUpdate starts it
    // again.
    stopTimer();
    triggerAsyncUpdate();
}

//==============================================================================
void ModulatorSampler::setTimestretchOptions (const TimestretchOptions& options)
{
    // Stored before the job is queued, since the job reads this field and not the argument. After
    // several quick calls, a job that runs late applies the newest options. rebuildVoices gives
    // the same field to new voices.
    timestretchOptions = options;

    runOnLoadingThread (
        [] (ModulatorSampler& sampler)
        {
            const auto& current = sampler.timestretchOptions;

            for (auto* voice : sampler.voices)
                static_cast<ModulatorSamplerVoice*> (voice)->setTimestretchOptions ((int) current.mode, current.preferredEngine,
                                                                                     current.tonality);
        });
}

// A voice receives the ratio when it starts. In the TimeVariant mode the sounding voices also get
// it at the start of the next rendered block.
void ModulatorSampler::setTimestretchRatio (double ratio)
{
    // A ratio that is not a number would reach the voices as one, since clamping lets it through.
    if (! std::isnan (ratio))
        timestretchRatio = std::clamp (ratio, 0.0625, 2.0);
}

double ModulatorSampler::getCurrentTimestretchRatio() const noexcept
{
    if (timestretchOptions.mode == TimestretchOptions::Mode::Disabled)
        return 1.0;

    // Outside a voice a tempo-synced sampler answers for the first voice that has a tempo.
    if (timestretchOptions.mode == TimestretchOptions::Mode::TempoSynced)
        for (const auto sampleTempo : voiceTempos)
            if (sampleTempo != 0.0)
                return std::min (2.0, getMainController()->getBpm() / sampleTempo);

    // This is also the answer in tempo-synced mode as long as no voice has a tempo.
    return timestretchRatio.load();
}

double ModulatorSampler::getTimestretchRatioForVoice (int voiceIndex) const noexcept
{
    if (timestretchOptions.mode != TimestretchOptions::Mode::TempoSynced || ! juce::isPositiveAndBelow (voiceIndex, maxVoiceAmount))
        return getCurrentTimestretchRatio();

    const auto sampleTempo = voiceTempos[(size_t) voiceIndex];
    // Divides the current tempo by that of the sample: 120 against 90 gives 1.33, and 240 against
    // 100 gives 2.4, which is cut to 2. A slot of 0 means that no tempo is known, so the ratio set
    // by hand is used.
    return sampleTempo != 0.0 ? std::min (2.0, getMainController()->getBpm() / sampleTempo) : timestretchRatio.load();
}

// Derives the tempo of a voice's sample from its length and its number of quarter notes and stores
// it for the ratio methods. The first mic position stands for the whole sound.
void ModulatorSampler::updateTempoSlot (int voiceIndex, const ModulatorSamplerSound& sound)
{
    auto* sample = sound.getSampleForMic (0);

    if (sample == nullptr || ! juce::isPositiveAndBelow (voiceIndex, maxVoiceAmount) || sample->getCachedSampleRate() <= 0.0)
        return;

    const auto duration = (double) sample->getSampleLength() / sample->getCachedSampleRate();
    auto quarters = (double) sound.getSampleProperty (SampleIds::NumQuarters);

    // The sound's own count comes first and the sampler's option second; 0 means that none was
    // given.
    if (quarters == 0.0)
        quarters = timestretchOptions.numQuarters;

    // With no count given, the length in quarters at the current tempo is rounded to the nearest
    // power of two. At 120 BPM a sample of 3.8 seconds lasts 7.6 quarters; the logarithm 2.93
    // rounds to 3, giving 8 quarters and a sample tempo of about 126.3.
    if (quarters == 0.0)
        quarters = std::exp2 (std::round (std::log2 (duration / (60.0 / getMainController()->getBpm()))));

    // A sample without length stores 0, which the ratio methods read as no tempo.
    voiceTempos[(size_t) voiceIndex] = duration > 0.0 ? 60.0 / (duration / quarters) : 0.0;
}

void ModulatorSampler::previewSound (ModulatorSamplerSound::Ptr sound, int mic, int startOffset)
{
    // The job holds its own Ptr to the sound, so the sound remains valid until the preview has
    // been rendered.
    runOnLoadingThread (
        [sound, mic, startOffset] (ModulatorSampler& sampler)
        {
            double rate = 0.0;
            const auto buffer = sound->renderPreview (mic, startOffset, sampler.getSampleRate(), rate);

            // Nothing could be rendered, so the player keeps what it has.
            if (buffer.getNumSamples() == 0)
                return;

            const auto start = (int) sound->getSampleProperty (SampleIds::SampleStart);
            // At least 1, because the playback position below is divided by it. That position is a
            // share of the sample's length counted from its start: with a start of 1000, an offset
            // of 3000, a length of 10000 and 500 samples played, it is 2500 / 10000 = 0.25.
            const auto length = std::max (1, sound->getSampleForMic (0)->getSampleLength());
            auto* position = &sampler.previewPosition;

            sampler.getMainController()->getPreviewPlayer().setBufferToPlay (
                buffer, rate, [position, startOffset, start, length] (int played) { *position = (double) (startOffset - start + played) / length; });
        });
}

juce::String ModulatorSampler::getSampleReferenceText (const juce::File& file) const
{
    return PoolHelpers::Reference (getMainController(), file, FileHandlerBase::Samples).getReferenceString();
}

//==============================================================================
void ModulatorSampler::handleVexaEvent (const VexaEvent& event)
{
    if (event.isNoteOn())
    {
        // The group has to be settled before the base class handles the note-on at the end, since
        // the choice of sounds reads groupState.
        if (cycleGroups)
        {
            // Goes back to 1 after the last group: with 3 groups, 3 is followed by 1.
            auto next = groupState.currentGroup + 1;
            groupState.currentGroup = (std::uint8_t) (next > rrGroupAmount ? 1 : next);
        }
        else
        {
            for (int i = 0; i < numEventGroups; ++i)
            {
                if (eventGroups[(size_t) i].eventId == event.getEventId())
                {
                    groupState = eventGroups[(size_t) i].state;
                    break;
                }
            }
        }

        currentGroup = groupState.currentGroup;
        // The sign tells the unit: a negative value is an offset in samples, a value from 0 up is
        // a relative position. preStartVoice reads it the same way.
        sampleStartValue = -(float) event.getStartOffset();
    }

    if (event.isNoteOn() || event.isNoteOff())
    {
        // The state is filed under the transposed note, held to 0 to 127 so that it stays inside
        // the array. It is the velocity while the key is down and 0 afterwards.
        const auto key = std::clamp (event.getNoteNumber() + event.getTransposeAmount(), 0, 127);
        keyStates[(size_t) key] = event.isNoteOn() ? (std::uint8_t) event.getVelocity() : 0;

        // Only marks the change; the message thread delivers it.
        sendOtherChangeMessage (noteDisplaySlot);
    }

    // The key has already been marked as released, but the base class must not see the note-off,
    // so that the sample plays to its end.
    if (event.isNoteOff() && oneShot)
        return;

    ModulatorSynth::handleVexaEvent (event);
}

void ModulatorSampler::clearKeyState (int note) noexcept
{
    keyStates[(size_t) std::clamp (note, 0, 127)] = 0;
    sendOtherChangeMessage (noteDisplaySlot);
}

// Tests the ranges for channel, note and velocity, then the group, then whether there is anything
// to play. The grouped collector calls it too, for sounds it has already sorted by group.
bool ModulatorSampler::soundCanBePlayed (ModulatorSynthSound* synthSound, int channel, int noteNumber, float velocity)
{
    auto* sound = static_cast<ModulatorSamplerSound*> (synthSound);

    if (! sound->appliesToChannel (channel) || ! sound->appliesToNote (noteNumber)
        || ! sound->appliesToVelocity ((int) (velocity * 127.0f)))
        return false;

    const auto group = sound->getRRGroup();

    if (groupState.singleGroup)
    {
        // With crossfading all groups sound together and the fade sets their levels, so the
        // current group does not filter here.
        if (! crossfadeGroups && group != groupState.currentGroup)
            return false;
    }
    else if (group >= 64 || (groupState.mask & (std::uint64_t (1) << std::max (group, 0))) == 0)
    {
        // A group from 64 up has no bit and cannot play while a mask is in force. A negative group
        // is tested as bit 0, because shifting by a negative amount is undefined.
        return false;
    }

    // In lazy loading a sound may start without loaded data, as its samples are loaded when first
    // triggered. Otherwise at least one mic position must be loaded.
    return playFromPurge || sound->hasLoadedMic();
}

void ModulatorSampler::handleNoteOff (const VexaEvent& event)
{
    // Covers a note-off that arrives here without passing through handleVexaEvent.
    if (oneShot)
        return;

    ModulatorSynth::handleNoteOff (event);
}

void ModulatorSampler::markVoiceForKill (ModulatorSynthVoice* voice)
{
    switch ((RepeatMode) repeatMode.load())
    {
        case RepeatMode::KillNote: voice->killVoice(); break;
        case RepeatMode::NoteOff: voice->stopNote (1.0f, true); break;
        case RepeatMode::DoNothing: break;
        case RepeatMode::KillSecondOldestNote:
        {
            // Ends the voices of the same note that started before the given one and leaves the
            // given one ringing. A repeated note can thus overlap its predecessor, while older
            // repeats do not pile up.
            const auto note = voice->getCurrentlyPlayingNote();

            for (auto* active : getActiveVoices())
                if (active != voice && active->getCurrentlyPlayingNote() == note && active->getStartUptime() < voice->getStartUptime())
                    active->killVoice();

            break;
        }
    }
}

void ModulatorSampler::preStartVoice (int voiceIndex, const VexaEvent& event)
{
    ModulatorSynth::preStartVoice (voiceIndex, event);

    // SampleStartChain equals numInternalChains, so the index comes to numBasicEntries, the entry
    // just before groupFadeEntry.
    auto& startChain = *modChains[(int) SampleStartChain - (int) numInternalChains + (int) numBasicEntries].getChain();

    // The chain replaces the event's own offset only if it holds a modulator and is not bypassed.
    // An empty chain must not hide the offset.
    if (! startChain.isBypassed() && startChain.getNumChildProcessors() > 0)
        sampleStartValue = startChain.getConstantVoiceValue (voiceIndex);
    else
        sampleStartValue = -(float) event.getStartOffset();

    if (getSoundsToBeStarted().size() > 0)
    {
        // Of the sounds about to start, the first one stands for the others in the display.
        const auto* sound = static_cast<ModulatorSamplerSound*> (*getSoundsToBeStarted().begin());
        const auto* first = sound->getSampleForMic (0);
        const auto range = first != nullptr ? first->getSampleStartModulation() : 0;

        // The display shows a share of the sound's modulation range, or -1 if it has none. For a
        // range of 2000, a start value of -500, meaning 500 samples, gives 0.25, and -3000 is held
        // to the range and gives 1.
        if (range <= 0)
            displayValues.sampleStartPosition = -1.0;
        else if (sampleStartValue >= 0.0f)
            displayValues.sampleStartPosition = std::min ((double) sampleStartValue, 1.0);
        else
            displayValues.sampleStartPosition = std::min ((double) -sampleStartValue, (double) range) / range;
    }

    // The voice's tempo slot must be filled before the ratio is read below, or the voice would
    // start with the tempo of the sample it played before.
    if (timestretchOptions.mode == TimestretchOptions::Mode::TempoSynced && getSoundsToBeStarted().size() > 0)
        updateTempoSlot (voiceIndex, *static_cast<ModulatorSamplerSound*> (*getSoundsToBeStarted().begin()));

    if (auto* voice = dynamic_cast<ModulatorSamplerVoice*> (getSynthVoice (voiceIndex)))
        voice->setTimestretchRatio (getTimestretchRatioForVoice (voiceIndex));
}

void ModulatorSampler::renderBlockWithModulators (juce::AudioSampleBuffer& output, const VexaEventBuffer& events)
{
    // A purged sampler renders nothing and leaves the event records untouched.
    if (purged)
        return;

    // In these two modes the ratio can change during a note, so the sounding voices get it before
    // the block is rendered. In the other modes a voice keeps the ratio from its start.
    if (timestretchOptions.mode == TimestretchOptions::Mode::TimeVariant || timestretchOptions.mode == TimestretchOptions::Mode::TempoSynced)
        for (auto* voice : getActiveVoices())
            static_cast<ModulatorSamplerVoice*> (voice)->setTimestretchRatio (getTimestretchRatioForVoice (voice->getVoiceIndex()));

    ModulatorSynth::renderBlockWithModulators (output, events);

    if (numEventGroups > 0)
    {
        // Records last until the end of the block. The state of the last one listed becomes the
        // sampler's own, and the list starts anew for the next block.
        groupState = eventGroups[(size_t) numEventGroups - 1].state;
        currentGroup = groupState.currentGroup;
        numEventGroups = 0;
    }
}

//==============================================================================
juce::ValueTree ModulatorSampler::exportAsValueTree() const
{
    auto tree = ModulatorSynth::exportAsValueTree();

    for (auto index : { PreloadSize, BufferSize, VoiceAmount, SamplerRepeatMode, RRGroupAmount, PitchTracking, OneShot, CrossfadeGroups,
                        Purged, Reversed })
        saveAttribute (tree, index);

    tree.setProperty ("NumChannels", numMics, nullptr);
    saveAttribute (tree, UseStaticMatrix);

    juce::ValueTree channels ("channels");

    for (int i = 0; i < numMics; ++i)
        channels.appendChild (channelData[(size_t) i].exportAsValueTree(), nullptr);

    tree.appendChild (channels, nullptr);

    if (timestretchOptions.mode != TimestretchOptions::Mode::Disabled)
        tree.appendChild (timestretchOptions.exportAsValueTree(), nullptr);

    // The cast is needed because getLookupTable is not const.
    for (int i = 0; i < numCrossfadeTables; ++i)
        tree.setProperty ("Group" + juce::String (i) + "Table", const_cast<ModulatorSampler*> (this)->getLookupTable (i)->exportPoints(), nullptr);

    const auto& reference = sampleMap->getReference();
    const auto& map = sampleMap->getValueTree();

    // A map that has contents but no reference, or that has unsaved changes, cannot be recovered
    // from an id, so its whole tree goes into the state. Otherwise the reference string is enough.
    if ((reference.getReferenceString().isEmpty() && map.getNumChildren() > 0) || sampleMap->hasUnsavedChanges())
        tree.appendChild (map.createCopy(), nullptr);
    else
        tree.setProperty ("SampleMapID", reference.getReferenceString(), nullptr);

    return tree;
}

void ModulatorSampler::restoreFromValueTree (const juce::ValueTree& tree)
{
    getMainController()->getSampleManager().setPreloadMessage ("Loading " + getId());

    loadAttribute (tree, PreloadSize, 0.0f);
    // Must come before setNumChannels below, which reads it to decide whether to rebuild the
    // matrix.
    loadAttribute (tree, UseStaticMatrix, 0.0f);
    loadAttribute (tree, BufferSize, 4096.0f);
    loadAttribute (tree, PitchTracking, 0.0f);
    loadAttribute (tree, OneShot, 0.0f);

    std::array<bool, maxMicPositions> wasEnabled;

    // Copied before setNumChannels, which may change the flags itself. The comparison further down
    // needs them as they were at the start.
    for (int i = 0; i < maxMicPositions; ++i)
        wasEnabled[(size_t) i] = channelData[(size_t) i].enabled;

    // Comes before the channels are read, since it resets the levels and suffixes that they fill
    // in. An unchanged count spares the voices a rebuild.
    if (const auto channels = (int) tree.getProperty ("NumChannels", 1); channels != numMics)
        setNumChannels (channels);

    if (const auto channels = tree.getChildWithName ("channels"); channels.isValid())
        for (int i = 0; i < numMics; ++i)
            channelData[(size_t) i].restoreFromValueTree (channels.getChild (i));

    // A map that is already loaded is not loaded again, so its sounds would keep the purge of a position the state turns
    // back on: the purger brings them in line, as it does for any other change of a flag.
    for (int i = 0; i < maxMicPositions; ++i)
    {
        if (channelData[(size_t) i].enabled != wasEnabled[(size_t) i])
        {
            micPurger.triggerAsyncUpdate();
            break;
        }
    }

    // The present amount serves as the default for a state that has none.
    loadAttribute (tree, VoiceAmount, (float) voiceAmount);
    loadAttribute (tree, Reversed, 0.0f);
    loadAttribute (tree, SamplerRepeatMode, 0.0f);
    loadAttribute (tree, Purged, 0.0f);

    // The counterpart of the choice made on export: an embedded map takes precedence over an id.
    // An id that gives no valid reference loads nothing.
    if (const auto map = tree.getChildWithName ("samplemap"); map.isValid())
        loadEmbeddedValueTree (map);
    else if (const auto id = tree["SampleMapID"].toString(); id.isNotEmpty())
        if (const PoolHelpers::Reference reference (getMainController(), id, FileHandlerBase::SampleMaps); reference.isValid())
            runOnLoadingThread ([reference] (ModulatorSampler& sampler) { sampler.loadSampleMap (reference); });

    loadAttribute (tree, CrossfadeGroups, 0.0f);
    loadAttribute (tree, RRGroupAmount, 0.0f);

    if (const auto options = tree.getChildWithName ("TimestretchOptions"); options.isValid())
    {
        TimestretchOptions restored;
        restored.restoreFromValueTree (options);
        setTimestretchOptions (restored);
    }

    // A state without a table's key gives that table its default curve.
    for (int i = 0; i < numCrossfadeTables; ++i)
        getLookupTable (i)->restorePoints (tree["Group" + juce::String (i) + "Table"].toString());

    ModulatorSynth::restoreFromValueTree (tree);
}
} // namespace vexa
