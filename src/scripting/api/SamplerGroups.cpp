/*
 * Switches, reads and weights the round-robin groups of the sampler. The sampler either cycles
 * through the groups by itself or leaves the choice to the script: enableRoundRobin(false) has to
 * come first, as the methods that choose groups, look them up or refresh the map refuse to work
 * while cycling is on. A choice can be made for one event or, with the event id -1, without naming
 * one.
 */
#include "core/controller/KillStateHandler.h"
#include "core/controller/MainController.h"
#include "modules/sampler/ModulatorSampler.h"
#include "scripting/api/Sampler.h"
#include "scripting/objects/MidiList.h"

// The round-robin rows. They may run in a note callback on the audio thread, where they neither allocate nor lock.
namespace vexa::ScriptingApi
{
// Returns true when the caller must stop, having reported the reason already.
bool Sampler::refusesWhileCycling (const ModulatorSampler& owner) const
{
    if (! owner.isRoundRobinCycling())
        return false;

    reportSoftError ("Round Robin is not disabled. Call 'Synth.enableRoundRobin(false)' before calling this method.");
    return true;
}

void Sampler::enableRoundRobin (bool shouldUseRoundRobin)
{
    if (auto* owner = findSampler ("enableRoundRobin"))
        owner->setRoundRobinCycling (shouldUseRoundRobin);
}

int Sampler::getActiveRRGroup() const
{
    const auto* owner = findSampler ("getActiveRRGroup");
    return owner != nullptr ? owner->getCurrentRRGroup() : 0;
}

void Sampler::setActiveGroupForEventId (int eventId, int group)
{
    auto* owner = findSampler ("setActiveGroup");

    if (owner == nullptr || refusesWhileCycling (*owner))
        return;

    // A choice tied to an event is accepted on the audio thread alone; the id -1, as
    // setActiveGroup() passes it, skips this test.
    if (eventId != -1 && owner->getMainController()->getKillStateHandler().getCurrentThread() != TargetThread::AudioThread)
        return reportSoftError ("This method is only available in the onNoteOnCallback");

    // The sampler itself judges the group index. The text is passed as a function, so no string is
    // built at this point.
    if (! owner->setActiveGroup (group, eventId))
        reportSoftError ([group] { return juce::String (group) + " is not a valid group index."; });
}

int Sampler::getActiveRRGroupForEventId (int eventId) const
{
    const auto* owner = findSampler ("getActiveRRGroup");
    return owner != nullptr ? owner->getActiveGroupForEventId (eventId) : 0;
}

void Sampler::setMultiGroupIndexForEventId (int eventId, const juce::var& groupIndex, bool enabled)
{
    auto* owner = getSampler();

    if (owner == nullptr || refusesWhileCycling (*owner))
        return;

    // An element of an array is reported by the group it was taken as, a single value by its own text.
    const auto apply = [&] (int group, const juce::var& shown)
    {
        if (! owner->setMultiGroupIndex (group, enabled, eventId))
            reportSoftError ([&shown] { return shown.toString() + " is not a valid group index."; });
    };

    if (const auto* groups = groupIndex.getArray())
    {
        // Each element is applied on its own: a group that is refused is reported, and those after
        // it are still tried.
        for (const auto& group : *groups)
            apply ((int) group, (int) group);
    }
    else if (groupIndex.isObject())
    {
        if (const auto* list = dynamic_cast<ScriptingObjects::MidiList*> (groupIndex.getObject()))
        {
            // All 128 slots of the list are copied to the stack and handed over in one call, along
            // with the number of set values. An object of another class is ignored.
            std::array<int, 128> values {};

            for (int i = 0; i < 128; ++i)
                values[(size_t) i] = list->getValue (i);

            owner->setMultiGroupIndex (values, list->getNumSetValues(), eventId);
        }
    }
    else
        apply ((int) groupIndex, groupIndex);
}

// Turns decibels into a linear factor: 0 gives 1.0, -20 gives 0.1, and -100 or less gives exactly
// 0, which the formula alone would never reach.
void Sampler::setRRGroupVolume (int group, int gainInDecibels)
{
    if (auto* owner = findSampler ("setRRGroupVolume"))
        owner->setRRGroupVolume (group, gainInDecibels > -100 ? std::pow (10.0f, (float) gainInDecibels * 0.05f) : 0.0f);
}

int Sampler::getRRGroupsForMessage (int noteNumber, int velocity) const
{
    const auto* owner = findSampler ("getRRGroupsForMessage");

    if (owner == nullptr || refusesWhileCycling (*owner))
        return 0;

    return owner->getRRGroupsForKey (noteNumber, velocity);
}

void Sampler::refreshRRMap()
{
    // The null test has to come before refusesWhileCycling(), which takes a reference.
    if (auto* owner = findSampler ("refreshRRMap"); owner != nullptr && ! refusesWhileCycling (*owner))
        owner->rebuildSoundIndex();
}

void Sampler::setSortByRRGroup (bool shouldSort)
{
    if (auto* owner = findSampler ("setSortByRRGroup"))
        owner->setSortByRRGroup (shouldSort);
}
} // namespace vexa::ScriptingApi
