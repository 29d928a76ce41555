/*
 * Ties the audio file in a module's slot 0 to the pool and to the module's saved state. The
 * constructor registers a listener with the audio file pool that is current at that moment. When
 * the pool reports a reloaded entry, the listener compares references and loads the buffer again
 * if it holds that entry. Saving and restoring work on the same buffer.
 */
#include "core/processors/data/AudioSampleProcessor.h"

#include "core/controller/MainController.h"
#include "pools/PoolCollection.h"
#include "pools/expansions/ExpansionHandler.h"

namespace vexa
{
struct AudioSampleProcessor::ReloadListener final : PoolBase::Listener
{
    ReloadListener (AudioSampleProcessor& processor, PoolBase& poolToFollow)
        : owner (processor), pool (poolToFollow), poolAlive (&poolToFollow)
    {
        pool.addListener (this);
    }

    // The pool may be an expansion's, which can go before the modules that follow it.
    ~ReloadListener() override
    {
        if (poolAlive != nullptr)
            pool.removeListener (this);
    }

    void poolEntryReloaded (const PoolHelpers::Reference& reference) override
    {
        // The pool reports reloads of other files as well, so a buffer that holds a different
        // reference is left alone.
        if (auto& file = owner.getBuffer(); file.toBase64String() == reference.getReferenceString())
        {
            file.fromBase64String ({});
            file.fromBase64String (reference.getReferenceString());
        }
    }

    AudioSampleProcessor& owner;
    PoolBase& pool;
    const juce::WeakReference<ControlledObject> poolAlive;
};

AudioSampleProcessor::AudioSampleProcessor (MainController* controller)
    : ProcessorWithSingleStaticExternalData (controller, DataType::AudioFile, 1),
      reloadListener (
          std::make_unique<ReloadListener> (*this, controller->getExpansionHandler().getCurrentFileHandler().getPools().getAudioFilePool()))
{
}

// Defaulted here, not in the header, because unique_ptr needs the complete ReloadListener to
// delete it. The listener goes before the base class and its slots, so no callback can find the
// buffer gone.
AudioSampleProcessor::~AudioSampleProcessor() = default;

void AudioSampleProcessor::saveAudioSampleState (juce::ValueTree& tree) const
{
    const auto& file = getBuffer();
    const auto range = file.getCurrentRange(), loop = file.getLoopRange();

    tree.setProperty ("FileName", file.toBase64String(), nullptr);
    tree.setProperty ("min", range.getStart(), nullptr);
    tree.setProperty ("max", range.getEnd(), nullptr);
    tree.setProperty ("loopStart", loop.getStart(), nullptr);
    tree.setProperty ("loopEnd", loop.getEnd(), nullptr);
}

// Properties that the tree lacks read as 0, so a tree without "loopStart" and "loopEnd" sets the
// loop to 0..0.
void AudioSampleProcessor::restoreAudioSampleState (const juce::ValueTree& tree)
{
    auto& file = getBuffer();
    file.fromBase64String (tree["FileName"].toString());
    file.setRange ({ (int) tree["min"], (int) tree["max"] });
    file.setLoopRange ({ (int) tree["loopStart"], (int) tree["loopEnd"] });
}
} // namespace vexa
