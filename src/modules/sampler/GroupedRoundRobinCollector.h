#pragma once

#include "base/threads/SpinReadWriteLock.h"
#include "modules/sampler/ModulatorSampler.h"

namespace vexa
{
/** Keeps the sampler's sounds sorted by round-robin group, so that a note-on looks only at those of the current group.

    Rebuilt on the message thread whenever the map loads, its sound count changes or a sound's group does; the audio
    thread waits only while a rebuild swaps the new groups in.
*/
class ModulatorSampler::GroupedRoundRobinCollector final : public ModulatorSynth::SoundCollectorBase,
                                                           public SampleMap::Listener,
                                                           private juce::AsyncUpdater
{
public:
    explicit GroupedRoundRobinCollector (ModulatorSampler&);
    ~GroupedRoundRobinCollector() override;

    /** Audio thread. */
    void collectSounds (const VexaEvent&, ModulatorSynth::SoundList&) override;

    void onSampleMapLoaded (const PoolHelpers::Reference&) override { triggerAsyncUpdate(); }
    void onSampleCountChanged() override { triggerAsyncUpdate(); }
    void onSampleMapCleared() override { triggerAsyncUpdate(); }
    void onSamplePropertyChanged (ModulatorSamplerSound*, const juce::Identifier&, const juce::var&) override;

    /** Message thread; also what the asynchronous update runs. */
    void rebuild();
    int getNumGroups() const;

private:
    void handleAsyncUpdate() override { rebuild(); }

    using Group = std::vector<ModulatorSamplerSound::Ptr>;

    juce::WeakReference<Processor> sampler;
    mutable SpinReadWriteLock groupLock;
    std::vector<Group> groups;
};
} // namespace vexa
