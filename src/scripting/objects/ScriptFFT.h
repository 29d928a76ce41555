#pragma once

#include "base/threads/SpinReadWriteLock.h"
#include "data/VariantBuffer.h"
#include "scripting/graphics/GraphicsObject.h"
#include "scripting/language/objects/WeakCallbackHolder.h"
#include "ui/widgets/images/Spectrum2D.h"

#include <juce_dsp/juce_dsp.h>

namespace vexa::ScriptingObjects
{
/** Cuts script buffers into overlapping windowed frames, hands each frame's magnitudes and phases to script functions,
    and can add the changed spectra back up into audio and draw spectrograms of what goes in and comes out.

    Misuse is a soft error. The functions run on the thread that calls process(), under the read lock; setting one
    takes the write lock, so none changes during a frame. Thread of the calling script; the images are for the message
    thread too.
*/
class ScriptFFT final : public ConstScriptingObject, public Spectrum2D::Holder, public SpectrumImageSource
{
public:
    /** The debugger's view of the spectrograms; the views' room defines it. */
    class FFTDebugComponent;

    explicit ScriptFFT (ScriptHost*);
    ~ScriptFFT() override;

    juce::Identifier getObjectName() const override { return "FFT"; }

    void prepare (int powerOfTwoSize, int maxNumChannels);
    void setWindowType (int windowType);
    void setOverlap (double percentageOfOverlap);
    void setMagnitudeFunction (const juce::var& function, bool convertToDecibels);
    void setPhaseFunction (const juce::var& function);
    void setEnableSpectrum2D (bool shouldBeEnabled) noexcept { spectrumEnabled = shouldBeEnabled; }
    void setEnableInverseFFT (bool shouldBeEnabled);
    void setSpectrum2DParameters (const juce::var& object) { parameters->loadFromObject (object); }
    juce::var getSpectrum2DParameters() const;

    /** A buffer or an array of them, one a channel. The resynthesised signal when the inverse transform is on. */
    juce::var process (const juce::var& data);

    /** False, and the file untouched, without that image. */
    bool dumpSpectrum (const juce::var& file, bool output) const;

    Spectrum2D::Parameters::Ptr getParameters() const override { return parameters; }

    /** The output's spectrogram while the inverse transform is on, else the input's. */
    juce::Image getSpectrumImage() const override;
    juce::Graphics::ResamplingQuality getSpectrumQuality() const override { return parameters->getResamplingQuality(); }

    /** What a viewer shows: the input above the output when both exist. */
    bool isSpectrumEnabled() const noexcept { return spectrumEnabled; }
    bool isInverseEnabled() const noexcept { return inverseEnabled; }
    juce::Image getInputImage() const;
    juce::Image getOutputImage() const;

private:
    struct Channel
    {
        VariantBuffer::Ptr work, inverse, magnitudes, phases;
    };

    bool isPrepared() const noexcept { return size > 0 && numChannels > 0 && sampleRate > 0.0; }
    void prepareAgain();

    /** True, with a report, on the thread that is inside process(): what would prepare again must wait till it is out. */
    bool refuseWhileProcessing();
    juce::Image makeImage (const juce::AudioBuffer<float>&) const;
    void setImage (juce::Image&, juce::Image) const;

    /** The buffers of the channels as one argument: a buffer for one channel, else an array. */
    juce::var collectSpectra (VariantBuffer::Ptr Channel::*, int numUsed);

    void transformFrame (int channel, bool firstFrame);

    juce::AudioBuffer<float> window, spectrumBuffer;
    std::atomic<bool> spectrumEnabled { false }, inverseEnabled { false }, useDecibels { false };
    double sampleRate = 0.0;
    std::atomic<double> overlap { 0.0 }; // a process on another thread reads it
    int size = 0, numChannels = 0, windowType = 0, fftSize = 0;

    mutable SpinReadWriteLock lock; // the channels and the transform
    std::vector<Channel> channels;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::atomic<juce::Thread::ThreadID> processingThread { nullptr };

    juce::Array<juce::var> outputs, spectraList;
    WeakCallbackHolder magnitudeFunction, phaseFunction;

    Spectrum2D::Parameters::Ptr parameters = new Spectrum2D::Parameters();
    mutable juce::CriticalSection imageLock;
    juce::Image inputImage, outputImage;
};
} // namespace vexa::ScriptingObjects
