#pragma once

#include "pools/SharedPoolBase.h"

namespace vexa
{
/** What the rooms below the sampler need of its sound pool. */
class SoundPoolBase : public PoolBase
{
public:
    SoundPoolBase (MainController* controller, FileHandlerBase& handler) : PoolBase (controller, handler, FileHandlerBase::Samples) {}

    /** In bytes. */
    virtual size_t getMemoryUsage() const = 0;
    virtual void setAllowDuplicateSamples (bool) = 0;
};

/** The pools of one file handler. */
class PoolCollection
{
public:
    PoolCollection (MainController*, FileHandlerBase&);
    ~PoolCollection();

    AudioFilePool& getAudioFilePool() noexcept { return audioFiles; }
    ImagePool& getImagePool() noexcept { return images; }
    SampleMapPool& getSampleMapPool() noexcept { return sampleMaps; }
    MidiFilePool& getMidiFilePool() noexcept { return midiFiles; }

    /** Null in a product without expansions. */
    TextFilePool* getTextFilePool() noexcept { return textFiles.get(); }

    /** Null for a kind that has no pool, and for samples until getSoundPool() has made theirs. */
    PoolBase* getPool (FileHandlerBase::SubDirectories) noexcept;

    /** The sampler's pool, made on first use from the controller's address and the file handler. Always ask for the same class. */
    template <std::derived_from<SoundPoolBase> SoundPool>
    SoundPool& getSoundPool()
    {
        const std::scoped_lock guard (soundPoolLock);

        if (sounds == nullptr)
            sounds = std::make_unique<SoundPool> (audioFiles.getMainController(), audioFiles.getFileHandler());

        return dynamic_cast<SoundPool&> (*sounds);
    }

    SoundPoolBase* findSoundPool() const;

private:
    AudioFilePool audioFiles;
    ImagePool images;
    SampleMapPool sampleMaps;
    MidiFilePool midiFiles;
    const std::unique_ptr<TextFilePool> textFiles;

    mutable std::mutex soundPoolLock;
    std::unique_ptr<SoundPoolBase> sounds;
};
} // namespace vexa
