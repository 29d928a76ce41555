/*
 * Displays audio in one of two ways, chosen once at construction: a sampler waveform if the
 * component has a sampler, otherwise a buffer display for its data object. In sampler mode a
 * nested listener follows started notes or a fixed sound index, and writes dragged ranges back to
 * the sound. In buffer mode the wrapper hands the current data object to the display and keeps a
 * reference to it. Source changes and the related script properties all meet in
 * refreshComplexDataSource(), which skips what is already shown.
 */
#include "modules/sampler/ModulatorSampler.h"
#include "scripting/content/components/ScriptAudioWaveform.h"
#include "scripting/rendering/ScriptCreatedComponentWrapper.h"
#include "scripting/rendering/wrappers/Wrappers.h"
#include "ui/controls/SamplerSoundWaveform.h"
#include "ui/widgets/audio/MultiChannelAudioBufferDisplay.h"

namespace vexa::ScriptCreatedComponentWrappers
{
namespace
{
/** Shows the audio file of the component's slot, or, when the component is connected to a sampler, that sampler's
    sounds with their ranges.
*/
class AudioWaveformWrapper final : public WrapperFor<ScriptAudioWaveform, AudioDisplayComponent>,
                                   private ComplexDataUIBase::SourceListener
{
public:
    AudioWaveformWrapper (ScriptContentComponent& parent, ScriptComponent& component)
        : WrapperFor (parent, component, createDisplay (static_cast<ScriptAudioWaveform&> (component)))
    {
        control.setName (component.getName().toString());

        if (auto* waveform = getSamplerWaveform())
        {
            // Has to come before the SamplerListener is made, because its constructor listens for
            // area drags only if area 0 is already enabled.
            waveform->getSampleArea (0)->setAreaEnabled (true);
            waveform->setAreasShownOnlyWhenEnabled (true);
            samplerListener = std::make_unique<SamplerListener> (*getSampler(), *waveform);
        }

        // Registered before the first refresh, so that a later change of source is heard.
        model.getSourceWatcher().addSourceListener (this);
        refreshComplexDataSource();
    }

    ~AudioWaveformWrapper() override
    {
        // Goes first, while the display still exists, so that it can take itself off the display's
        // and the sample map's listeners.
        samplerListener = nullptr;
        model.getSourceWatcher().removeSourceListener (this);

        // The display lets go of its data here, before shownData gives up the reference that keeps
        // the object alive.
        if (auto* display = getBufferDisplay())
            display->setEditedObject (nullptr);
    }

private:
    /** Keeps the sampler's waveform on the sound that the sampler started last, or on the one the component names, and
        writes the range that the user drags back into that sound. It hears the sampler's note display, which announces
        each note; the display timer's messages only say that positions moved. Message thread.
    */
    class SamplerListener final : private Processor::OtherListener, private SampleMap::Listener, private AudioDisplayComponent::Listener
    {
    public:
        SamplerListener (ModulatorSampler& owner, SamplerSoundWaveform& waveform)
            : OtherListener (&owner, ModulatorSampler::noteDisplaySlot),
              sampler (&owner),
              sampleMap (&owner.getSampleMap()),
              display (&waveform)
        {
            owner.getSampleMap().addListener (this);

            if (waveform.getSampleArea (0)->isAreaEnabled())
                waveform.addAreaListener (this);

            // What played before the display was made is not shown, only what starts after.
            if (auto* voice = owner.getLastStartedVoice(); voice != nullptr && voice->isVoiceActive())
                currentSound = dynamic_cast<ModulatorSamplerSound*> (voice->getCurrentlyPlayingSound().get());
        }

        ~SamplerListener() override
        {
            // Display and sample map are held weakly, as either may be gone before this listener.
            // Each is left only if it still exists.
            if (display != nullptr)
                display->removeAreaListener (this);

            if (sampleMap != nullptr)
                sampleMap->removeListener (this);
        }

        /** -1 follows the sampler; any other index shows that sound. */
        void setSampleIndex (int index)
        {
            // Records the choice without showing anything. The caller shows the sound itself, and
            // refreshFromIndex() uses the stored index when the map changes.
            sampleIndex = index;
            followSampler = index == -1;
        }

        void showSound (ModulatorSamplerSound* sound)
        {
            // Stored even if the display is gone, since otherChange() compares against it. The
            // reference also keeps the sound alive while it is the current one.
            currentSound = sound;

            if (display != nullptr)
                display->setSoundToDisplay (sound);
        }

    private:
        void otherChange (Processor*) override
        {
            auto* owner = getSampler();

            // With a fixed index, started notes must not move the display away from the chosen
            // sound.
            if (! followSampler || owner == nullptr)
                return;

            auto* voice = owner->getLastStartedVoice();

            if (voice == nullptr || ! voice->isVoiceActive())
                return;

            // A note that plays the current sound again changes nothing. If the voice holds no
            // sampler sound the cast gives null, which replaces a sound shown before.
            if (auto* sound = dynamic_cast<ModulatorSamplerSound*> (voice->getCurrentlyPlayingSound().get()); sound != currentSound.get())
                showSound (sound);
        }

        // An index may mean another sound after the map has changed: with index 4, loading a new
        // map shows that map's sound 4. In follow mode the index is -1 and the next started note
        // decides instead.
        void refreshFromIndex()
        {
            if (auto* owner = getSampler(); owner != nullptr && sampleIndex != -1)
                showSound (owner->getSoundAt (sampleIndex).get());
        }

        void onSampleMapLoaded (const SampleMap::PoolReference&) override { refreshFromIndex(); }
        void onSampleCountChanged() override { refreshFromIndex(); }
        void onSampleMapCleared() override { refreshFromIndex(); }

        void onSamplePropertyChanged (ModulatorSamplerSound* sound, const juce::Identifier& id, const juce::var&) override
        {
            static const juce::Array<juce::Identifier> rangeIds { SampleIds::SampleStart, SampleIds::SampleEnd, SampleIds::SampleStartMod,
                                                                  SampleIds::LoopEnabled, SampleIds::LoopStart,   SampleIds::LoopEnd,
                                                                  SampleIds::LoopXFade };

            // Other sounds and properties that do not affect the drawn ranges are filtered out, so
            // that editing a large map does not redraw the display for each change.
            if (display != nullptr && sound != nullptr && sound == display->getCurrentSound() && rangeIds.contains (id))
                display->updateRanges();
        }

        void sampleAreaChanged (AudioDisplayComponent*, int areaIndex) override
        {
            // The index is checked before it is used to look up an area.
            if (display == nullptr || ! juce::isPositiveAndBelow (areaIndex, (int) SamplerSoundWaveform::numAreas))
                return;

            auto* area = display->getSampleArea (areaIndex);
            auto* sound = const_cast<ModulatorSamplerSound*> (display->getCurrentSound());

            if (area == nullptr || sound == nullptr)
                return;

            const auto range = area->getSampleRange();

            // Fits the loop to the dragged range. Both old ends are read before either is written,
            // so the fitting starts from the loop as it was.
            if ((bool) sound->getSampleProperty (SampleIds::LoopEnabled))
            {
                const auto oldStart = (int) sound->getSampleProperty (SampleIds::LoopStart);
                const auto oldEnd = (int) sound->getSampleProperty (SampleIds::LoopEnd);
                // A range of 1000 to 5000 cuts a loop of 500 to 8000 to 1000 to 5000. If the range
                // moves to 6000 to 9000 and the loop was 500 to 2000, both ends become 6000: the
                // outer max keeps the end from falling before the start.
                const auto loopStart = std::max (oldStart, range.getStart());
                sound->setSampleProperty (SampleIds::LoopStart, loopStart, true);
                sound->setSampleProperty (SampleIds::LoopEnd, std::max (loopStart, std::min (range.getEnd(), std::max (oldStart, oldEnd))),
                                          true);
            }

            sound->setSampleProperty (SampleIds::SampleStart, range.getStart(), true);
            sound->setSampleProperty (SampleIds::SampleEnd, range.getEnd(), true);
            display->updateRanges();
        }

        // Gives null once the sampler has been deleted, so callers test the result each time.
        ModulatorSampler* getSampler() const { return dynamic_cast<ModulatorSampler*> (sampler.get()); }

        int sampleIndex = -1;
        bool followSampler = true;
        juce::WeakReference<Processor> sampler;
        juce::WeakReference<SampleMap> sampleMap;
        juce::Component::SafePointer<SamplerSoundWaveform> display;
        ModulatorSamplerSound::Ptr currentSound;
    };

    // Static, and given the component directly, because it runs while the base class is still
    // being constructed. The kind of display it picks stays for the wrapper's lifetime, and the
    // getters below tell the two apart by cast.
    static std::unique_ptr<AudioDisplayComponent> createDisplay (ScriptAudioWaveform& component)
    {
        if (auto* sampler = component.getSampler())
            return std::make_unique<SamplerSoundWaveform> (sampler);

        return std::make_unique<MultiChannelAudioBufferDisplay>();
    }

    ModulatorSampler* getSampler() const { return model.getSampler(); }
    SamplerSoundWaveform* getSamplerWaveform() const { return dynamic_cast<SamplerSoundWaveform*> (&control); }
    MultiChannelAudioBufferDisplay* getBufferDisplay() const { return dynamic_cast<MultiChannelAudioBufferDisplay*> (&control); }

    void initialise() override
    {
        ScriptCreatedComponentWrapper::initialise();

        using Methods = VexaAudioThumbnail::LookAndFeelMethods;

        // The buffer display is offered the look as a data editor, whereas the sampler waveform
        // gets it through its thumbnail, which does the drawing.
        if (auto* display = getBufferDisplay())
            offerLookAndFeel<Methods> (static_cast<ComplexDataUIBase::EditorBase&> (*display));
        else
            offerLookAndFeel<Methods> (static_cast<juce::Component&> (control.getThumbnail()));
    }

    // Treated as a change of processorId, whose case in applyProperty() leads to
    // refreshComplexDataSource().
    void sourceHasChanged (ComplexDataUIBase*, ComplexDataUIBase*) override { propertyChanged (ScriptAudioWaveform::processorId); }

    void refreshComplexDataSource()
    {
        if (auto* waveform = getSamplerWaveform(); waveform != nullptr && samplerListener != nullptr)
        {
            // The sequence 3, 3, -1, 3 shows sound 3 twice: the repeat is skipped, and -1 clears
            // the memory so that the last 3 counts as new.
            const auto index = (int) getProperty (ScriptAudioWaveform::sampleIndex);
            samplerListener->setSampleIndex (index);

            // While it follows the sampler the display may move to any sound, so an index named again afterwards is shown again.
            if (index == -1)
                shownSoundIndex = -1;
            else if (index != shownSoundIndex)
            {
                if (auto* sampler = getSampler())
                    samplerListener->showSound (sampler->getSoundAt (index).get());

                shownSoundIndex = index;
            }

            return;
        }

        // Reached for processorId and sampleIndex alike, so the comparison spares the display from
        // being attached again to the object it already has. A null object detaches it.
        if (auto* display = getBufferDisplay(); display != nullptr)
            if (const auto current = model.getUsedDataObject(); current != shownData)
            {
                // The new object is attached before shownData lets go of the old one, so the
                // display does not lose its object while still showing it.
                display->setEditedObject (current.get());
                shownData = current;
            }
    }

    void applyProperty (int index, const juce::var& value) override
    {
        using Waveform = ScriptAudioWaveform;
        auto& thumbnail = control.getThumbnail();
        auto* bufferDisplay = getBufferDisplay();

        // Cases that break end in the repaint below; those that return do not need it, or have
        // refreshed the display themselves.
        switch (index)
        {
            case Waveform::tooltip: control.setTooltip (value); return;
            case Waveform::processorId:
            case Waveform::sampleIndex: refreshComplexDataSource(); return;
            case Waveform::bgColour: control.setColour (0, getColour (index)); break;
            case Waveform::itemColour: thumbnail.setColour (VexaAudioThumbnail::outlineColourId, getColour (index)); break;
            case Waveform::itemColour2: thumbnail.setColour (VexaAudioThumbnail::fillColourId, getColour (index)); break;
            case Waveform::textColour: thumbnail.setColour (thumbnailTextColourId, getColour (index)); break;
            case Waveform::opaque: control.setOpaque (value); break;
            case Waveform::showLines: thumbnail.setDrawHorizontalLines (value); break;
            case Waveform::showFileName:
                // Applies to the buffer display only. For a sampler waveform the pointer is null
                // and the property has no effect.
                if (bufferDisplay != nullptr)
                    bufferDisplay->setShowFileName (value);
                break;
            case Waveform::loadWithLeftClick:
                if (bufferDisplay != nullptr)
                    bufferDisplay->setLoadWithLeftClick (value);
                break;
            case Waveform::itemColour3: break;

            // A disabled area passes no clicks to its handles, whatever they take themselves.
            case Waveform::enabled:
                control.getSampleArea (0)->setEnabled (value);
                // The area itself never takes clicks. Its child handles take them only while the
                // control is enabled.
                control.getSampleArea (0)->setInterceptsMouseClicks (false, value);
                break;
            case Waveform::enableRange: control.getSampleArea (0)->setAreaEnabled (value); break;

            default: return;
        }

        control.repaint();
    }

    static constexpr int thumbnailTextColourId = 3;

    // Null in buffer mode, which is how refreshComplexDataSource() tells the modes apart.
    std::unique_ptr<SamplerListener> samplerListener;
    ComplexDataUIBase::Ptr shownData; // the editor holds it weakly, and the script's thread may drop it
    int shownSoundIndex = -1;
};
} // namespace

// The attribute index goes unused, as this display is not bound to an attribute.
WrapperPtr makeAudioWaveformWrapper (ScriptContentComponent& view, ScriptComponent& component, int)
{
    return std::make_unique<AudioWaveformWrapper> (view, component);
}
} // namespace vexa::ScriptCreatedComponentWrappers
