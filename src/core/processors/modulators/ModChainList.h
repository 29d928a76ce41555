/*
 * Keeps a module's modulation chains together and passes each call on to them in the order in
 * which they were added. The order of calls that ModChainEntry asks for holds here too: the
 * monophonic values of a range come before those of its voices. Rendering leaves its results in
 * the entries, where the module reads them by index.
 */
#pragma once

#include "core/processors/modulators/ModChainEntry.h"

#include <deque>

namespace vexa
{
/** The internal modulation chains of one module. Its constructor adds them; an entry then stays where it is. */
class ModChainList
{
public:
    // The entry is built in place, and the returned reference stays valid when more are added.
    ModChainEntry& add (const ModChainEntry::ConstructionData& data) { return entries.emplace_back (data); }

    int size() const noexcept { return (int) entries.size(); }
    // Neither operator checks the index; getChain() does.
    ModChainEntry& operator[] (int index) noexcept { return entries[(size_t) index]; }
    const ModChainEntry& operator[] (int index) const noexcept { return entries[(size_t) index]; }

    /** Null for an index out of range. */
    ModulatorChain* getChain (int index) const noexcept
    {
        return juce::isPositiveAndBelow (index, size()) ? (*this)[index].getChain() : nullptr;
    }

    auto begin() noexcept { return entries.begin(); }
    auto end() noexcept { return entries.end(); }

    // Each of these does the same to every entry.
    void prepareToPlay (double sampleRate, int samplesPerBlock) { forEach (&ModChainEntry::prepareToPlay, sampleRate, samplesPerBlock); }
    void handleVexaEvent (const VexaEvent& event) { forEach (&ModChainEntry::handleVexaEvent, event); }
    void startVoice (int voiceIndex) { forEach (&ModChainEntry::startVoice, voiceIndex); }
    void stopVoice (int voiceIndex) { forEach (&ModChainEntry::stopVoice, voiceIndex); }
    void resetVoice (int voiceIndex) { forEach (&ModChainEntry::resetVoice, voiceIndex); }
    void renderMonophonicValues (int start, int num) { forEach (&ModChainEntry::renderMonophonicValues, start, num); }
    void renderSingleVoice (int start, int num) { forEach (&ModChainEntry::renderSingleVoice, start, num); }

    void renderAndSimplifyVoiceValues (int voiceIndex, int start, int num)
    {
        forEach (&ModChainEntry::renderAndSimplifyVoiceValues, voiceIndex, start, num);
    }

private:
    // Arguments are passed as const references, so none is moved away by the first entry and
    // missing for the next.
    template <typename Method, typename... Arguments>
    void forEach (Method method, const Arguments&... arguments)
    {
        for (auto& entry : entries)
            (entry.*method) (arguments...);
    }

    // A deque doesn't move its elements when it grows at the end. A vector would have to, and an
    // entry can't be moved because of its const and atomic members.
    std::deque<ModChainEntry> entries;
};
} // namespace vexa
