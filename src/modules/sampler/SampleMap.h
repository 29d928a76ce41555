#pragma once

#include "modules/sampler/streaming/WavocMonolithInfo.h"
#include "pools/SharedPoolBase.h"

namespace vexa
{
class ModulatorSampler;
class ModulatorSamplerSound;
class ModulatorSamplerSoundPool;

/** The mapping of one sampler: a "samplemap" tree with one "sample" child for each sound.

    The tree is the single state. Adding a "sample" child makes its sound, removing it deletes the sound, and each edit of
    a child's property reaches its sound. Children of a "sample" (its microphone positions) make no sound.

    Loading and clearing hold the sampler's sound lock; sounds are made and deleted on the loading thread.
*/
class SampleMap : private juce::ValueTree::Listener, private PoolBase::Listener
{
public:
    using PoolReference = PoolHelpers::Reference;

    /** Told on the thread that changed the map. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void onSampleMapLoaded (const PoolReference&) {}
        virtual void onSamplePropertyChanged (ModulatorSamplerSound*, const juce::Identifier&, const juce::var&) {}
        virtual void onSampleCountChanged() {}
        virtual void onSampleMapCleared() {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    class Notifier;

    explicit SampleMap (ModulatorSampler&);
    ~SampleMap() override;

    /** Loads the map that a sample-map pool holds for the reference; a reference it does not resolve leaves the map empty. */
    void loadFromReference (const PoolReference&);

    /** Makes the tree the map's data, and makes all its sounds. */
    void readSamplesFromTree (const juce::ValueTree&);

    /** Loads a tree that no pool entry backs: the map lets go of the reference and entry it had, so that its sampler
        stores the tree and not the reference.
    */
    void loadValueTree (const juce::ValueTree&);

    /** Back to an empty map, which no pool entry backs and no reload of one fills again. */
    void clear (juce::NotificationType = juce::sendNotificationAsync);

    /** Appends a "sample" child and makes its sound at once on the calling thread, rather than on the loading thread. The
        caller holds the sample lock with the audio suspended. Undoable with an undo manager; an undo or redo takes the
        usual way through the loading thread. The new sound, or null if none could be made.
    */
    ModulatorSamplerSound* addSampleNow (const juce::ValueTree& sample, juce::UndoManager* = nullptr);

    const juce::ValueTree& getValueTree() const noexcept { return data; }
    const PoolReference& getReference() const noexcept { return reference; }
    /** The map's id. Any thread: a script may ask while the loading thread loads another map. */
    juce::Identifier getId() const;
    bool isMonolith() const noexcept { return saveMode == 2; }
    WavocMonolithInfo* getMonolith() const noexcept { return monolith.get(); }

    /** Whether the tree has changed since it was loaded. */
    bool hasUnsavedChanges() const noexcept { return changedSinceLoad; }

    ModulatorSampler& getSampler() const noexcept { return sampler; }

    /** The sampler's sound at the index, or null, as ModulatorSampler::getSoundAt() gives it. */
    juce::ReferenceCountedObjectPtr<ModulatorSamplerSound> getSound (int index) const;

    /** The sampler's "RRGroupAmount". */
    int getRRGroupAmount() const noexcept;
    /** Of the expansion that the map's reference names, else of the current full expansion in that mode, else the product's. */
    FileHandlerBase& getFileHandler() const;
    ModulatorSamplerSoundPool& getSoundPool() const;
    float getCrossfadeGamma() const { return (float) data.getProperty ("CrossfadeGamma", 1.0); }

    Notifier& getNotifier() noexcept { return *notifier; }

    /** Any thread. Removing one also forgets the listeners that have gone. */
    void addListener (Listener*);
    void removeListener (Listener*);

    /** The first sample reference of the map that does not resolve, or an empty text. Monolith sets are looked for as the
        loader finds them, with their reference name and split parts.
    */
    static juce::String findMissingSampleReference (const MainController&, const juce::ValueTree& sampleMap, const juce::File& sampleRoot,
                                                    const juce::Array<juce::File>& sampleFiles);

private:
    void replaceDataTree (const juce::ValueTree&);
    void setId (const juce::Identifier&);

    /** False when the monolith could not be found or read; the overlay has been told. */
    bool attachMonolith();
    void addSoundForTree (const juce::ValueTree& sample);
    void sendSampleCountChanged();

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void poolEntryReloaded (const PoolReference&) override;

    void callListeners (const std::function<void (Listener&)>&);

    ModulatorSampler& sampler;
    juce::ValueTree data { "samplemap" };
    PoolReference reference;
    SharedPoolBase<juce::ValueTree>::Handle loadedEntry;
    PoolBase* currentPool = nullptr;
    WavocMonolithInfo::Ptr monolith;
    juce::Identifier mapId;
    mutable juce::SpinLock mapIdLock; // guards mapId, which the loading thread writes
    int saveMode = 0;
    bool changedSinceLoad = false, readingTree = false, sampleCountPending = false, addingNow = false;
    juce::CriticalSection listenerLock;
    juce::Array<juce::WeakReference<Listener>> listeners;
    std::unique_ptr<Notifier> notifier;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SampleMap)
};
} // namespace vexa
