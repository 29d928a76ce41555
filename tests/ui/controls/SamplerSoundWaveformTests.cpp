/*
 * Checks the waveform display of a sampler sound: its four range areas, the start marker, the
 * playback cursor, the thumbnail and the time texts. The fixture loads one sample with fixed
 * ranges, and each sampler test picks it with setSoundToDisplay(), from which the display derives
 * its areas. Positions and map properties reach the display later, by way of the message loop, so
 * the tests pump until the expected value shows.
 */
#include "core/controller/PreviewPlayer.h"
#include "modules/sampler/SamplerFixture.h"
#include "support/Painting.h"
#include "ui/controls/SamplerSoundWaveform.h"

#include <gtest/gtest.h>

namespace vexa::test
{
namespace
{
// Chooses ranges that differ from one another, so a mix-up of two areas gives a wrong number
// instead of passing by chance.
struct SamplerSoundWaveformTest : SamplerFixture
{
    SamplerSoundWaveformTest()
    {
        auto s = sample (writeFile ("wave.wav"));
        s.setProperty (SampleIds::SampleStart, 2000, nullptr);
        s.setProperty (SampleIds::SampleEnd, 18000, nullptr);
        s.setProperty (SampleIds::SampleStartMod, 4000, nullptr);
        s.setProperty (SampleIds::LoopEnabled, true, nullptr);
        s.setProperty (SampleIds::LoopStart, 10000, nullptr);
        s.setProperty (SampleIds::LoopEnd, 16000, nullptr);
        s.setProperty (SampleIds::LoopXFade, 3000, nullptr);
        load (mapOf ({ s }));
        display.setSize (400, 120);
    }

    SamplerSoundWaveform display { &sampler };
};

TEST_F (SamplerSoundWaveformTest, AreasFollowTheSoundsRangesAndPaint)
{
    display.setSoundToDisplay (&soundAt (0));
    ASSERT_EQ (display.getCurrentSound(), &soundAt (0));

    // Area 0 is the played range, and area 1 the start range of 4000 samples from its beginning,
    // so 2000 to 6000. Area 2 is the loop, and area 3 the crossfade of 3000 samples before it, so
    // 10000 - 3000 = 7000 to 10000.
    EXPECT_EQ (display.getSampleArea (0)->getSampleRange(), juce::Range<int> (2000, 18000));
    EXPECT_EQ (display.getSampleArea (1)->getSampleRange(), juce::Range<int> (2000, 6000));
    EXPECT_EQ (display.getSampleArea (2)->getSampleRange(), juce::Range<int> (10000, 16000));
    EXPECT_EQ (display.getSampleArea (3)->getSampleRange(), juce::Range<int> (7000, 10000));
    EXPECT_TRUE (display.getSampleArea (2)->isVisible());
    EXPECT_DOUBLE_EQ (display.getSampleRate(), 44100.0);

    // The thumbnail is filled while messages are pumped, and painting earlier could show an
    // unfinished waveform.
    ASSERT_TRUE (pumpUntil ([&] { return display.getThumbnail().getLengthInSeconds() > 0.0 && display.getThumbnail().isUpToDate(); }));
    display.setSampleStartPosition (0.5);
    const auto picture = paintToImage (display);
    savePicture (picture, "SamplerSoundWaveform");

    // Area 1 is positioned relative to area 0, so both offsets are added. Half the width then
    // matches the marker position of 0.5.
    const auto x = display.getSampleArea (0)->getX() + display.getSampleArea (1)->getX() + display.getSampleArea (1)->getWidth() / 2;
    // Looks at a column one pixel wide and 100 high, where the marker must cover more than half.
    EXPECT_GT (countPixels (picture, { x, 2, 1, 100 }, juce::Colour (0xff5e892f)), 50);

    // A negative position hides the marker, so the same column loses its colour.
    display.setSampleStartPosition (-1.0);
    EXPECT_EQ (countPixels (paintToImage (display), { x, 2, 1, 100 }, juce::Colour (0xff5e892f)), 0);
    EXPECT_GT (display.getSampleArea (2)->getWidth(), 0);
}

TEST_F (SamplerSoundWaveformTest, ReversedSampleAnchorsStartAreaAtEndAndFadeAtLoopEnd)
{
    soundAt (0).setPlayReversed (true);
    display.setSoundToDisplay (&soundAt (0));

    // Playing backwards starts at the sample's end, so the start range becomes 18000 - 4000 =
    // 14000 to 18000.
    EXPECT_EQ (display.getSampleArea (1)->getSampleRange(), juce::Range<int> (14000, 18000));
    // The fade now follows the loop's end, 16000 + 3000 = 19000, and may reach past the sample's
    // end at 18000.
    EXPECT_EQ (display.getSampleArea (3)->getSampleRange(), juce::Range<int> (16000, 19000));

    // Only the free end of each anchored area can be dragged.
    EXPECT_TRUE (display.getSampleArea (1)->isLeftEdgeVisible());
    EXPECT_FALSE (display.getSampleArea (1)->isRightEdgeVisible());
    EXPECT_FALSE (display.getSampleArea (3)->isLeftEdgeVisible());
    EXPECT_TRUE (display.getSampleArea (3)->isRightEdgeVisible());

    soundAt (0).setPlayReversed (false);
    // Selecting the same sound again makes the display take in the changed direction, and the
    // draggable edges swap back.
    display.setSoundToDisplay (&soundAt (0));
    EXPECT_FALSE (display.getSampleArea (1)->isLeftEdgeVisible());
    EXPECT_TRUE (display.getSampleArea (1)->isRightEdgeVisible());
    EXPECT_TRUE (display.getSampleArea (3)->isLeftEdgeVisible());
}

TEST_F (SamplerSoundWaveformTest, TheMarkerAndCursorFollowTheVoiceThatPlaysTheSound)
{
    display.setSoundToDisplay (&soundAt (0));

    // Half of the start range in, from the event's offset.
    auto event = noteOn (60);
    // 2000 of the 4000 samples in the start range, hence the marker position of 0.5 expected
    // below.
    event.setStartOffset (2000);
    render (sampler, 8, { event });

    ASSERT_TRUE (pumpUntil ([&] { return display.getSampleStartPosition() == 0.5; }));
    // Read once after rendering. No more audio is processed in this test, so the value stands
    // still while the display catches up.
    const auto expected = sampler.getSamplerDisplayValues().playPosition.load();
    EXPECT_GT (expected, 0.0);
    EXPECT_TRUE (pumpUntil ([&] { return display.getPlaybackPosition() == expected; }));
}

TEST_F (SamplerSoundWaveformTest, DuringAPreviewTheCursorFollowsThePreview)
{
    display.setSoundToDisplay (&soundAt (0));
    auto& player = controller.getPreviewPlayer();
    sampler.previewSound (&soundAt (0), 0, 2000);
    // The position is negative until the preview has begun, and output pulled before that would
    // not move it.
    ASSERT_TRUE (pumpUntil ([&] { return player.getPreviewPosition() >= 0.0; }));

    juce::AudioBuffer<float> output (2, 512);

    // Pulls 4 * 512 = 2048 frames by hand in place of an audio device, which moves the preview
    // forward.
    for (int i = 0; i < 4; ++i)
        player.addToOutput (output, 44100.0);

    ASSERT_GT (sampler.getPreviewPosition(), 0.0);
    // No voice has been started, so the cursor's position can come only from the preview.
    EXPECT_EQ (sampler.getLastStartedVoice(), nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return display.getPlaybackPosition() == sampler.getPreviewPosition(); }));
}

TEST_F (SamplerSoundWaveformTest, NoStartModulationDrawsNoMarker)
{
    soundAt (0).setSampleProperty (SampleIds::SampleStartMod, 0);
    display.setSoundToDisplay (&soundAt (0));
    ASSERT_TRUE (display.getSampleArea (1)->getSampleRange().isEmpty());

    // A start range of zero length has no place for a marker, so setting a position must not draw
    // one anywhere in the picture.
    display.setSampleStartPosition (0.5);
    const auto picture = paintToImage (display);
    EXPECT_EQ (countPixels (picture, picture.getBounds(), juce::Colour (0xff5e892f), 2), 0);
}

TEST_F (SamplerSoundWaveformTest, MissingOrPurgedSoundShowsEmptyAreas)
{
    // A purged sound is treated like no sound at all: the display holds no pointer to it and gives
    // all four areas empty bounds.
    soundAt (0).setSoundPurged (true);
    display.setSoundToDisplay (&soundAt (0));

    EXPECT_EQ (display.getCurrentSound(), nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (display.getSampleArea (i)->getBounds().isEmpty()) << i;
    EXPECT_EQ (display.getThumbnail().getLengthInSeconds(), 0.0);
}

TEST_F (SamplerSoundWaveformTest, VolumeSetsThumbnailGainAndCrossfadeGammaIsClamped)
{
    soundAt (0).setSampleProperty (SampleIds::Volume, -6);
    display.setSoundToDisplay (&soundAt (0));
    // -6 decibels are 10 to the power of -6 / 20, about 0.501.
    EXPECT_NEAR (display.getThumbnailGain(), 0.501f, 0.001f);
    EXPECT_FALSE (display.getThumbnail().isScaledVertically());

    // Stored values are held between 0.125 and 16, so 100 becomes 16 and 0 becomes 0.125, while 2
    // passes unchanged.
    for (auto [stored, expected] : { std::pair { 100.0, 16.0f }, std::pair { 0.0, 0.125f }, std::pair { 2.0, 2.0f } })
    {
        auto tree = sampler.getSampleMap().getValueTree();
        tree.setProperty ("CrossfadeGamma", stored, nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return display.getCrossfadeGamma() == expected; })) << stored;
    }
}

// The display's own gain is the sound's normalisation gain, which the display base asks for.
TEST_F (SamplerSoundWaveformTest, TheNormalisationGainIsTheSoundsWhileItIsNormalised)
{
    // Calling through the base class proves that the display overrides the function its base uses.
    const AudioDisplayComponent& base = display;
    display.setSoundToDisplay (&soundAt (0));
    EXPECT_EQ (base.getNormalisationGain(), 1.0f);

    soundAt (0).setSampleProperty (SampleIds::Normalized, true);
    // Needed for the next check to mean something, since a gain of 1 would equal the unnormalised
    // value.
    ASSERT_GT (soundAt (0).getNormalizationGain(), 1.0f);
    EXPECT_EQ (base.getNormalisationGain(), soundAt (0).getNormalizationGain());
}

TEST (SamplerSoundWaveformTime, TextsInEachFormat)
{
    // Time texts depend on the time properties alone, so no sampler is needed.
    SamplerSoundWaveform display (nullptr);
    auto& time = display.getTimeProperties();
    time.numSamples = 44100.0;
    time.sampleRate = 44100.0;

    // The position is a share of the length: 0.5 * 44100 = 22050 samples, which at 44100 per
    // second are 500 ms.
    for (auto [format, expected] : { std::pair { 0, "22050" }, std::pair { 1, "500 ms" }, std::pair { 2, "00:00:500" } })
    {
        time.format = format;
        EXPECT_EQ (display.getTimeText (0.5), expected) << format;
    }

    // Without a sample rate, samples cannot be turned into time, so the text is empty rather than
    // the result of a division by zero.
    time.sampleRate = 0.0;
    EXPECT_EQ (display.getTimeText (0.5), "");
}
} // namespace
} // namespace vexa::test
