/*
 * Feeds noise through an FFT object, lets a script draw its spectrum image, and checks that the
 * drawing fills its area and stays inside it.
 */
#include "scripting/graphics/GraphicsFixture.h"
#include "scripting/objects/ScriptFFT.h"
#include "support/Signals.h"

namespace vexa::test
{
using FFTSpectrum = GraphicsFixture;

TEST_F (FFTSpectrum, APanelDrawsTheSpectrumIntoItsArea)
{
    juce::ReferenceCountedObjectPtr<ScriptingObjects::ScriptFFT> fft (new ScriptingObjects::ScriptFFT (module));
    // Must be set before paint(), which compiles the script that refers to fft.
    module->addObjects = [&] (VexaJavascriptEngine& engine) { engine.addNativeObject ("fft", fft.get()); };

    const auto noise = makeNoise (1, 44100, 1, 0.5f);
    const juce::var signal (VariantBuffer::copyOf ({ noise.getReadPointer (0), (size_t) noise.getNumSamples() }).get());
    fft->setEnableSpectrum2D (true);
    fft->prepare (512, 1);
    fft->process (signal);
    ASSERT_TRUE (fft->getSpectrumImage().isValid());

    const auto image = paint ("g.fillAll (0xFF000000); g.drawFFTSpectrum (fft, [20, 20, 40, 40]);");
    EXPECT_EQ (module->softErrors, juce::StringArray());
    savePicture (image, "script-fft-spectrum");

    // Counts what is not black: 1600 less the black pixels of the area, then the same for all
    // 10000 pixels less those inside.
    const auto inside = 40 * 40 - countPixels (image, { 20, 20, 40, 40 }, juce::Colours::black);
    const auto outside = 100 * 100 - countPixels (image, image.getBounds(), juce::Colours::black) - inside;
    EXPECT_GT (inside, 40 * 40 / 2);
    EXPECT_EQ (outside, 0);
}
} // namespace vexa::test
