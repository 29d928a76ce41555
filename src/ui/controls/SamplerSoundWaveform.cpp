/*
 * Shows the waveform of a sampler sound, with areas for its play range, start modulation, loop and
 * crossfade, and follows playback. setSoundToDisplay() takes the sound, loads the thumbnail from
 * its first mic and calls updateRanges(), which turns the sound's properties into the ranges of
 * the areas. A timer polls the sampler for the play and start positions, and paint() draws the
 * start marker from the latter. A null sound means that there is nothing to show, and the methods
 * that read it check for that.
 */
#include "ui/controls/SamplerSoundWaveform.h"

#include "core/controller/MainController.h"
#include "core/controller/PreviewPlayer.h"
#include "core/processors/synths/ModulatorSynthVoice.h"
#include "modules/sampler/SampleMap.h"
#include "modules/sampler/streaming/StreamingSamplerSound.h"

namespace vexa
{
namespace
{
constexpr juce::uint32 markerColour = 0xff5e892f;
}

SamplerSoundWaveform::SamplerSoundWaveform (ModulatorSampler* owner) : sampler (owner)
{
    // The index of an area is its type, which is how the other methods find it.
    for (int i = 0; i < numAreas; ++i)
        areas.add (new SampleArea (static_cast<SampleArea::Type> (i), *this));

    addAndMakeVisible (areas[PlayArea]);

    // Starts behind the play area, which must stay first in the enum. The others are its children,
    // so their positions are relative to it.
    for (int i = SampleStartArea; i < numAreas; ++i)
        areas[PlayArea]->addAndMakeVisible (areas[i]);

    areas[PlayArea]->setAreaEnabled (false);
    setColour (backgroundColour, juce::Colour (0xff383838));

    if (owner != nullptr)
        owner->addDeleteListener (this);

    startTimer (30);
}

SamplerSoundWaveform::~SamplerSoundWaveform()
{
    stopTimer();

    // The sampler may have been deleted before this component, and then there is nothing to
    // unregister from.
    if (sampler != nullptr)
        sampler->removeDeleteListener (this);
}

juce::var SamplerSoundWaveform::property (const juce::Identifier& id) const
{
    // Without a sound this is a void var, which converts to 0 or false.
    return sound != nullptr ? sound->getSampleProperty (id) : juce::var();
}

juce::Range<int> SamplerSoundWaveform::limits (const juce::Identifier& id) const
{
    return sound != nullptr ? sound->getPropertyLimits (id) : juce::Range<int>();
}

void SamplerSoundWaveform::setPlayPosition (double position)
{
    // The timer calls this repeatedly, so an unchanged position is not passed on.
    if (playPosition != position)
    {
        playPosition = position;
        setPlaybackPosition (position);
    }
}

void SamplerSoundWaveform::setSoundToDisplay (const ModulatorSamplerSound* newSound, int)
{
    setPlayPosition (0.0);
    // Cleared first, so that getTimeText() returns nothing until a new sound has been loaded
    // completely.
    timeProperties.numSamples = 0.0;
    timeProperties.sampleRate = 0.0;

    if (newSound != sound.get())
        sound = const_cast<ModulatorSamplerSound*> (newSound);

    if (auto* owner = dynamic_cast<ModulatorSampler*> (sampler.get()))
    {
        crossfadeGammaListener.setCallback (owner->getSampleMap().getValueTree(), { "CrossfadeGamma" }, valuetree::AsyncMode::Asynchronous,
                                            [this] (juce::Identifier, juce::var value)
                                            {
                                                // A missing property means 1, a linear value of 20
                                                // is cut to 16.
                                                crossfadeGamma = value.isVoid() ? 1.0f : juce::jlimit (0.125f, 16.0f, (float) value);
                                                areas[LoopCrossfadeArea]->setCurve (crossfadeGamma);
                                                areas[LoopCrossfadeArea]->repaint();
                                            });
    }

    // All mics must have their sample, not just the first one that is drawn. The code below and
    // the other methods use the sample of mic 0 without a null check and rely on this.
    const auto usable = [] (const ModulatorSamplerSound* s)
    {
        if (s == nullptr || s->isPurged() || s->getNumMics() == 0)
            return false;

        for (auto* sample : s->getStreamedSamples())
            if (sample == nullptr || sample->isMissing())
                return false;

        return true;
    };

    // Dropping the sound here is what makes the other methods treat the display as empty.
    if (! usable (sound.get()))
    {
        sound = nullptr;
        numSamples = 0;

        for (auto* area : areas)
            area->setBounds ({});

        thumbnail.clear();
        return;
    }

    auto* first = sound->getSampleForMic (0);
    const auto reversed = first->isReversed();
    // A reversed sample swaps the edges that these two areas show.
    areas[SampleStartArea]->setEdgeVisibility (reversed, ! reversed);
    areas[LoopCrossfadeArea]->setEdgeVisibility (! reversed, reversed);

    auto reader = sound->createReaderForMic (0);

    if (reader == nullptr)
        return;

    // The reader counts in 64 bits, the display in int. A length of 3000000000 becomes 2147483647.
    numSamples = (int) juce::jlimit<juce::int64> (0, std::numeric_limits<int>::max(), reader->lengthInSamples);
    updateGain();
    thumbnail.setReader (std::move (reader), numSamples);

    timeProperties.numSamples = (double) first->getSampleLength();
    timeProperties.sampleRate = first->getSampleRate();
    updateRanges();
}

void SamplerSoundWaveform::updateGain()
{
    const auto volume = (double) property (SampleIds::Volume);
    // The volume is in decibels: -6 gives a factor of about 0.5, and -100 or less gives exact
    // silence. The gain that normalises the sound is multiplied in.
    const auto gain = getNormalisationGain() * (volume <= -100.0 ? 0.0f : (float) std::pow (10.0, volume * 0.05));

    if (gain != 1.0f)
        thumbnail.setScaleVertically (false);

    if (gain != thumbnailGain)
    {
        thumbnailGain = gain;
        thumbnail.setDisplayGain (gain);
    }
}

// Recalculates all areas, whichever one is passed.
void SamplerSoundWaveform::updateRanges (SampleArea*)
{
    if (sound == nullptr)
    {
        refreshSampleAreaBounds();
        return;
    }

    const auto value = [this] (const juce::Identifier& id) { return (int) property (id); };
    // An end before the start is raised to it, so 500 and 200 give an empty range at 500.
    const auto ordered = [] (int start, int end) { return juce::Range<int> (start, std::max (start, end)); };

    const auto start = value (SampleIds::SampleStart), end = value (SampleIds::SampleEnd), startMod = value (SampleIds::SampleStartMod);
    const auto loopStart = value (SampleIds::LoopStart), loopEnd = value (SampleIds::LoopEnd), loopFade = value (SampleIds::LoopXFade);
    const auto reversed = sound->getSampleForMic (0)->isReversed();

    auto* play = areas[PlayArea];
    play->setSampleRange (ordered (start, end));
    play->setAllowedPixelRanges (limits (SampleIds::SampleStart), limits (SampleIds::SampleEnd));

    auto* startArea = areas[SampleStartArea];

    if (reversed)
    {
        // Reversed playback begins at the end, so the start modulation reaches back from there.
        // With an end of 10000 and a modulation of 2000 this is 8000 to 10000. Forwards, a start
        // of 1000 gives 1000 to 3000.
        startArea->setSampleRange (ordered (end - startMod, end));
        startArea->setAllowedPixelRanges ({ 0, std::max (0, end) }, limits (SampleIds::SampleEnd));
    }
    else
    {
        startArea->setSampleRange (ordered (start, start + startMod));
        // The limits of the modulation count from the sample start, and adding it turns them into
        // positions in the sample.
        startArea->setAllowedPixelRanges (limits (SampleIds::SampleStart), limits (SampleIds::SampleStartMod) + start);
    }

    auto* loop = areas[LoopArea];
    loop->setVisible ((bool) property (SampleIds::LoopEnabled));
    loop->setSampleRange (ordered (loopStart, loopEnd));
    loop->setAllowedPixelRanges (limits (SampleIds::LoopStart), limits (SampleIds::LoopEnd));

    auto* fade = areas[LoopCrossfadeArea];
    fade->setReversed (reversed);
    // The fade lies before the loop, or behind it when reversed. With a fade of 1000, a loop start
    // of 5000 gives 4000 to 5000, and a reversed loop end of 9000 gives 9000 to 10000.
    fade->setSampleRange (reversed ? ordered (loopEnd, loopEnd + loopFade) : ordered (loopStart - loopFade, loopStart));

    for (auto* area : areas)
        area->repaint();

    refreshSampleAreaBounds();
}

double SamplerSoundWaveform::getSampleRate() const
{
    // -1 stands for no sound.
    return sound != nullptr ? sound->getSampleForMic (0)->getSampleRate() : -1.0;
}

float SamplerSoundWaveform::getNormalisationGain() const
{
    return sound != nullptr ? sound->getNormalizationGain() : 1.0f;
}

juce::String SamplerSoundWaveform::getTimeText (double x) const
{
    if (timeProperties.sampleRate <= 0.0)
        return {};

    // x is a fraction of the sample length, with 0.5 as the middle.
    const auto samples = juce::roundToInt (x * timeProperties.numSamples);

    if (timeProperties.format == 0)
        return juce::String (samples);

    const auto milliseconds = juce::roundToInt ((double) samples / std::max (timeProperties.sampleRate, 1.0) * 1000.0);

    if (timeProperties.format == 1)
        return juce::String (milliseconds) + " ms";

    // For example, 65250 ms becomes "01:05:250".
    const auto seconds = milliseconds / 1000;
    return juce::String (seconds / 60).paddedLeft ('0', 2) + ":" + juce::String (seconds % 60).paddedLeft ('0', 2) + ":"
           + juce::String (milliseconds % 1000).paddedLeft ('0', 3);
}

void SamplerSoundWaveform::timerCallback()
{
    auto* owner = dynamic_cast<ModulatorSampler*> (sampler.get());

    if (owner == nullptr)
        return;

    // The cast drops fractions, so a position below 1 doesn't count as playing.
    const auto preview = (int) owner->getMainController()->getPreviewPlayer().getPreviewPosition() > 0;

    if (preview != previewPlaying)
    {
        previewPlaying = preview;
        repaint();
    }

    auto* voice = owner->getLastStartedVoice();

    // With nothing playing, the last position stays.
    if (voice == nullptr && ! preview)
        return;

    // A voice is followed just while it plays the displayed sound. If it plays another one, the
    // position goes back to 0 below.
    if (sound != nullptr && (preview || (voice != nullptr && voice->getCurrentlyPlayingSound().get() == sound.get())))
    {
        const auto& values = owner->getSamplerDisplayValues();
        const auto startPosition = values.sampleStartPosition.load();
        const auto reversed = sound->getSampleForMic (0)->isReversed();
        // Positions are fractions, mirrored for reversed samples: 0.25 becomes 0.75. Any negative
        // value becomes exactly -1, which paint() compares against to hide the marker.
        const auto newStart = startPosition < 0.0 ? -1.0 : (reversed ? 1.0 - startPosition : startPosition);

        if (newStart != sampleStartPosition)
        {
            sampleStartPosition = newStart;
            repaint();
        }

        // No voice writes the display values while the preview player plays the sound.
        setPlayPosition (preview ? owner->getPreviewPosition() : std::max (0.0, values.playPosition.load()));
        return;
    }

    setPlayPosition (0.0);
}

void SamplerSoundWaveform::paint (juce::Graphics& g)
{
    g.fillAll (findColour (backgroundColour));

    auto* play = areas[PlayArea];
    auto* startArea = areas[SampleStartArea];

    if (thumbnail.getLengthInSeconds() <= 0.0 || startArea->getSampleRange().isEmpty() || sampleStartPosition == -1.0)
        return;

    // The start area sits inside the play area, so both offsets add up. With offsets of 20 and 10,
    // a width of 100 and a position of 0.5, x is 80.
    const auto x = play->getX() + startArea->getX() + (int) ((double) startArea->getWidth() * sampleStartPosition);
    g.setColour (juce::Colour (markerColour));
    g.drawVerticalLine (x, 1.0f, (float) getHeight() - 1.0f);
    g.setColour (juce::Colour (markerColour).withAlpha ((juce::uint8) 0x4c));
    // A band of 10 pixels around the line, here 75 to 85. At the left edge it is shifted to start
    // at 0 and keeps its width.
    g.fillRect (std::max (x - 5, 0), 1, 10, getHeight() - 2);
}

void SamplerSoundWaveform::resized()
{
    AudioDisplayComponent::resized();
    updateRanges();

    // Has to follow updateRanges(), which shows or hides the loop area by its own property. In
    // this mode the enabled state decides instead.
    if (areAreasShownOnlyWhenEnabled())
        for (auto* area : areas)
            area->setVisible (area->isAreaEnabled());
}
} // namespace vexa
