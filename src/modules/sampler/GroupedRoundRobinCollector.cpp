/*
 * Files the sampler's sounds into one list for each round-robin group and hands a note-on those of
 * the current group that can be played. Changes of the sample map, or of a sound's group, request
 * an asynchronous rebuild, which fills fresh lists and swaps them in under the write lock. The
 * readers take the read lock.
 */
#include "modules/sampler/GroupedRoundRobinCollector.h"

namespace vexa
{
ModulatorSampler::GroupedRoundRobinCollector::GroupedRoundRobinCollector (ModulatorSampler& owner) : sampler (&owner)
{
    owner.getSampleMap().addListener (this);
    // Until this first update has run there are no groups, so collectSounds finds nothing.
    triggerAsyncUpdate();
}

ModulatorSampler::GroupedRoundRobinCollector::~GroupedRoundRobinCollector()
{
    // A pending update must not reach a collector that is already being destroyed.
    cancelPendingUpdate();

    if (auto* owner = dynamic_cast<ModulatorSampler*> (sampler.get()))
        owner->getSampleMap().removeListener (this);
}

void ModulatorSampler::GroupedRoundRobinCollector::onSamplePropertyChanged (ModulatorSamplerSound*, const juce::Identifier& id,
                                                                             const juce::var&)
{
    if (id == SampleIds::RRGroup)
        triggerAsyncUpdate();
}

void ModulatorSampler::GroupedRoundRobinCollector::rebuild()
{
    auto* owner = dynamic_cast<ModulatorSampler*> (sampler.get());

    if (owner == nullptr)
        return;

    // Group g lies at index g - 1. A sound whose group lies outside 1 to the group amount goes
    // into no list.
    std::vector<Group> newGroups ((size_t) std::max (1, owner->getRRGroupAmount()));

    for (auto& sound : owner->getSamplerSounds())
        if (const auto group = (int) sound->getSampleProperty (SampleIds::RRGroup); group >= 1 && group <= (int) newGroups.size())
            newGroups[(size_t) group - 1].push_back (sound);

    // Only the swap is locked, so a note-on waits for a few pointer moves at most; the old lists go afterwards.
    {
        const SpinReadWriteLock::ScopedWriteLock guard (groupLock);
        std::swap (groups, newGroups);
    }
}

int ModulatorSampler::GroupedRoundRobinCollector::getNumGroups() const
{
    const SpinReadWriteLock::ScopedReadLock guard (groupLock);
    return (int) groups.size();
}

void ModulatorSampler::GroupedRoundRobinCollector::collectSounds (const VexaEvent& event, ModulatorSynth::SoundList& sounds)
{
    const SpinReadWriteLock::ScopedReadLock guard (groupLock);
    auto* owner = static_cast<ModulatorSampler*> (sampler.get());

    if (owner == nullptr)
        return;

    const auto group = owner->getCurrentRRGroup();

    if (group < 1 || group > (int) groups.size())
        return;

    // The note is matched as transposed, and the velocity is scaled to 0 to 1, the form
    // soundCanBePlayed takes.
    const auto note = event.getNoteNumber() + event.getTransposeAmount();
    const auto velocity = (float) event.getVelocity() / 127.0f;

    // A sound deleted since the last rebuild is still listed until the next one.
    for (auto& sound : groups[(size_t) group - 1])
        if (! sound->isRemoved() && owner->soundCanBePlayed (sound.get(), event.getChannel(), note, velocity) && ! sounds.insert (sound.get()))
            break;
}
} // namespace vexa
