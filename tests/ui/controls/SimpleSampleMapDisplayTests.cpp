/*
 * Checks the small map that draws a buffer's samples as boxes over key and velocity. A provider
 * made for the test turns four numbers in a reference into one silent sample, so no files are
 * needed. It has to be registered and selected on the buffer before a reference is loaded. Loading
 * then fills the buffer's items, from which the display builds its path, either when asked or
 * through the message loop.
 */
#include "data/audio/XYZProvider.h"
#include "support/MessageLoop.h"
#include "support/Painting.h"
#include "support/SyntheticInput.h"
#include "ui/controls/SimpleSampleMapDisplay.h"

#include <gtest/gtest.h>
#include <thread>

namespace vexa::test
{
namespace
{
/** Lays out one sample over the ranges its reference names, as "{XYZ::Fixed}loKey hiKey loVel hiVel". */
struct FixedProvider final : MultiChannelAudioBuffer::XYZProviderBase
{
    struct Loader final : MultiChannelAudioBuffer::DataProvider
    {
        // Builds 64 silent samples in memory whatever the reference says, since the map needs the
        // ranges and not the sound.
        MultiChannelAudioBuffer::SampleReference::Ptr loadFile (const juce::String& reference) override
        {
            MultiChannelAudioBuffer::SampleReference::Ptr sample = new MultiChannelAudioBuffer::SampleReference (true, reference);
            sample->buffer.setSize (2, 64);
            sample->buffer.clear();
            sample->sampleRate = 44100.0;
            return sample;
        }

        juce::File normaliseReference (const juce::String&) override { return {}; }
    };

    FixedProvider() : XYZProviderBase (new MultiChannelAudioBuffer::XYZPool()) {}

    juce::Identifier getId() const override { return "Fixed"; }
    MultiChannelAudioBuffer::DataProvider* getDataProvider() override { return loader.get(); }

    bool parse (const juce::String& reference, juce::Array<MultiChannelAudioBuffer::XYZItem>& items) override
    {
        // What follows the closing brace is split at spaces, so "{XYZ::Fixed}60 61 10 21" gives
        // keys 60 to 61 and velocities 10 to 21. A missing number reads as 0.
        const auto numbers = juce::StringArray::fromTokens (reference.fromFirstOccurrenceOf ("}", false, false), " ", "");
        MultiChannelAudioBuffer::XYZItem item;
        item.keyRange = { numbers[0].getIntValue(), numbers[1].getIntValue() };
        item.veloRange = { numbers[2].getIntValue(), numbers[3].getIntValue() };
        item.rrGroup = 1;
        item.data = loadFromPool (reference);
        items.add (item);
        return true;
    }

    MultiChannelAudioBuffer::DataProvider::Ptr loader { new Loader() };
};
} // namespace

TEST (SimpleSampleMapDisplay, ASampleOverEveryKeyAndVelocityFillsTheMapBarItsMargins)
{
    MultiChannelAudioBuffer buffer;
    buffer.registerXYZProvider ("Fixed", [] { return new FixedProvider(); });
    buffer.setXYZProvider ("Fixed");
    buffer.fromBase64String ("{XYZ::Fixed}0 128 0 128");
    ASSERT_EQ (buffer.getXYZItems()->size(), 1);

    SimpleSampleMapDisplay display;
    // A margin of 3 on every side leaves 128 by 64, so a key is one pixel wide and a velocity step
    // half a pixel high.
    display.setBounds (0, 0, 134, 70);
    display.setEditedObject (&buffer);

    const auto area = display.getDrawingArea();
    EXPECT_EQ (area, juce::Rectangle<float> (3.0f, 3.0f, 128.0f, 64.0f));
    // Boxes are drawn one pixel smaller on every side, which keeps neighbours apart.
    EXPECT_EQ (display.getMapPath().getBounds(), area.reduced (1.0f));

    const auto image = paintToImage (display);
    savePicture (image, "SimpleSampleMapDisplay");
    EXPECT_GT (image.getPixelAt (60, 30).getBrightness(), image.getPixelAt (1, 1).getBrightness());

    buffer.fromBase64String ("{XYZ::Fixed}60 61 10 21");
    // Rebuilds at once, so the new path can be checked without pumping messages.
    display.rebuild();
    const auto one = display.getMapPath().getBounds();
    EXPECT_NEAR (one.getX(), 3.0f + 60.0f + 1.0f, 1.0e-3f);
    // A single key is 1 pixel wide and would lose 2 to the gaps, so its width stops at 0 instead
    // of turning negative.
    EXPECT_NEAR (one.getWidth(), 0.0f, 1.0e-3f);

    display.setEditedObject (nullptr);
    EXPECT_TRUE (display.getMapPath().isEmpty());
}

TEST (SimpleSampleMapDisplay, ASlotLoadedOnAnotherThreadRedrawsOnTheMessageThread)
{
    MultiChannelAudioBuffer buffer;
    buffer.registerXYZProvider ("Fixed", [] { return new FixedProvider(); });
    buffer.setXYZProvider ("Fixed");

    SimpleSampleMapDisplay display;
    display.setBounds (0, 0, 134, 70);
    showInWindow (display);
    display.setEditedObject (&buffer);
    ASSERT_TRUE (display.getMapPath().isEmpty());

    // As a script loads the slot on its own thread.
    std::thread loader ([&buffer] { buffer.fromBase64String ("{XYZ::Fixed}0 128 0 128"); });
    // The message thread is blocked here, so loading must not wait for it. It also means that the
    // map cannot change before the pumping below.
    loader.join();

    ASSERT_TRUE (pumpUntil ([&] { return ! display.getMapPath().isEmpty(); }));
    EXPECT_EQ (display.getMapPath().getBounds(), display.getDrawingArea().reduced (1.0f));
}
} // namespace vexa::test
