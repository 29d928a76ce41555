/*
 * Turns script buffers into spectra frame by frame and, on request, back into audio. prepare()
 * must come before process(): it builds the window, the channel buffers and the transform aside,
 * then swaps them in under the write lock. A new window type, function or inverse mode prepares
 * again, since the buffers depend on them. process() holds the read lock throughout while it
 * transforms each frame, lets the script functions work on the spectra in place, and adds the
 * inverse frames up. Spectrograms sit behind a lock of their own, so a viewer that fetches one
 * does not wait for the frames.
 */
#include "scripting/objects/ScriptFFT.h"

#include "scripting/objects/ScriptFile.h"

namespace vexa::ScriptingObjects
{
namespace
{
using Self = ScriptFFT;
using WindowType = SpectrumMath::WindowType;

/** The length of a buffer, or of an array's first element; 0 for anything else. */
int getNumSamples (const juce::var& data)
{
    if (const auto* buffer = VariantBuffer::fromVar (data))
        return buffer->size();

    // Recurses, so a nested array gives the length found along its first elements. It is not
    // refused here: process() reports it frame by frame.
    return data.isArray() && data.size() > 0 ? getNumSamples (data[0]) : 0;
}

VariantBuffer::Ptr makeBuffer (int numSamples) { return new VariantBuffer (numSamples); }
} // namespace

ScriptFFT::ScriptFFT (ScriptHost* owner) : ConstScriptingObject (owner)
{
    // A script names a window as one word: "Blackman Harris" is BlackmanHarris.
    for (const auto type : SpectrumMath::getWindowTypes())
        addConstant (SpectrumMath::getWindowName (type).removeCharacters (" "), (int) type);

    // The string is the name that scripts call, so it has to stay as it is even if the C++ method
    // is renamed.
    addMethod<&Self::prepare> ("prepare");
    addMethod<&Self::setWindowType> ("setWindowType");
    addMethod<&Self::setOverlap> ("setOverlap");
    addMethod<&Self::process> ("process");
    addMethod<&Self::setMagnitudeFunction> ("setMagnitudeFunction");
    addMethod<&Self::setPhaseFunction> ("setPhaseFunction");
    addMethod<&Self::setEnableSpectrum2D> ("setEnableSpectrum2D");
    addMethod<&Self::setEnableInverseFFT> ("setEnableInverseFFT");
    addMethod<&Self::setSpectrum2DParameters> ("setSpectrum2DParameters");
    addMethod<&Self::getSpectrum2DParameters> ("getSpectrum2DParameters");
    addMethod<&Self::dumpSpectrum> ("dumpSpectrum");
}

ScriptFFT::~ScriptFFT() = default;

// Only the thread inside process() is turned away. Another thread passes this test and waits for
// the write lock until the frames are done.
bool ScriptFFT::refuseWhileProcessing()
{
    // A function that changes the object that is calling it would wait for the lock that its own call holds, or leave the
    // buffers short of what the next call needs.
    if (processingThread.load() != juce::Thread::getCurrentThreadId())
        return false;

    reportSoftError ("Can't prepare the FFT while it processes");
    return true;
}

void ScriptFFT::prepare (int powerOfTwoSize, int maxNumChannels)
{
    if (refuseWhileProcessing())
        return;

    // What a process() on another thread reads changes under the write lock, so a frame under way keeps the buffers, the
    // window and the size that it started with.
    if (powerOfTwoSize <= 0 || ! juce::isPowerOfTwo (powerOfTwoSize))
    {
        // The size stays, so that each setter that prepares again refuses it again. The buffers of an earlier size would
        // be too short for it: the object is left without them.
        std::vector<Channel> released;
        // Both locals outlive the lock's scope below, so the old buffers and transform are freed
        // after the write lock is released and a waiting process() is not held up by it.
        std::unique_ptr<juce::dsp::FFT> releasedEngine;

        {
            const SpinReadWriteLock::ScopedWriteLock writing (lock);
            sampleRate = 44100.0;
            size = powerOfTwoSize;
            numChannels = maxNumChannels;
            // Zero here makes process() refuse to run, while size keeps the refused value for
            // prepareAgain().
            fftSize = 0;
            std::swap (channels, released);
            std::swap (fft, releasedEngine);
        }

        return reportSoftError ("powerOfTwoSize must be ... a power of two!");
    }

    // Twice the frame length, to match the work buffers. The second half stays zero, so the
    // multiplication in transformFrame() covers the whole work buffer with one set of weights.
    juce::AudioBuffer<float> newWindow (1, 2 * powerOfTwoSize);
    newWindow.clear();
    juce::FloatVectorOperations::fill (newWindow.getWritePointer (0), 1.0f, powerOfTwoSize);
    SpectrumMath::applyWindow ((WindowType) windowType, { newWindow.getWritePointer (0), (size_t) powerOfTwoSize }, false);

    // The exponent of the power of two, which is what the transform is built from: 1024 has ten
    // trailing zero bits, so the order is 10.
    const auto order = (int) std::countr_zero ((unsigned) powerOfTwoSize);
    parameters->setParameter ("FFTSize", order, juce::dontSendNotification);

    // At least one channel and at most 16: a request for 20 makes 16, and process() then refuses
    // data with more than that.
    std::vector<Channel> newChannels ((size_t) std::clamp (maxNumChannels, 1, 16));
    const auto inverse = inverseEnabled.load();

    for (auto& channel : newChannels)
    {
        // The real-only transforms work in place and need room for twice the transform size.
        channel.work = makeBuffer (2 * powerOfTwoSize);

        if (inverse)
            channel.inverse = makeBuffer (2 * powerOfTwoSize);

        // Made only when something reads them. The inverse needs magnitudes and phases even if the
        // script has set just one function, or neither. This is why setting a function or the
        // inverse mode has to prepare again.
        if (magnitudeFunction || inverse)
            channel.magnitudes = makeBuffer (powerOfTwoSize);

        if (phaseFunction || inverse)
            channel.phases = makeBuffer (powerOfTwoSize);
    }

    auto newEngine = std::make_unique<juce::dsp::FFT> (order);

    {
        // Everything slow is done by now, so the lock covers only assignments and swaps. The old
        // contents end up in the locals and are freed after it.
        const SpinReadWriteLock::ScopedWriteLock writing (lock);
        sampleRate = 44100.0;
        size = fftSize = powerOfTwoSize;
        numChannels = maxNumChannels;
        std::swap (window, newWindow);
        std::swap (channels, newChannels);
        std::swap (fft, newEngine);
    }
}

void ScriptFFT::prepareAgain()
{
    // Before the first prepare() the size is 0, so a setter only stores its value, and that
    // prepare() picks it up.
    if (isPrepared())
        prepare (size, numChannels);
}

void ScriptFFT::setWindowType (int type)
{
    if (refuseWhileProcessing())
        return;

    // Stored before preparing again, because prepare() reads it to shape the window.
    windowType = type;
    parameters->setParameter ("WindowType", type, juce::dontSendNotification);
    prepareAgain();
}

void ScriptFFT::setOverlap (double percentageOfOverlap)
{
    // An overlap that is not a number would pass the clamp and have no whole number of frames: the overlap in force stays.
    if (std::isnan (percentageOfOverlap))
        return;

    // The upper limit keeps the divisor below from reaching zero. No buffer depends on the
    // overlap, so nothing is prepared again; process() reads it once, at its start.
    const auto clamped = std::clamp (percentageOfOverlap, 0.0, 0.99);
    overlap = clamped;
    // Only the spectrogram uses this rounded figure. An overlap of 0.75 gives 4 frames and stays
    // 4; 0.7 gives 3.33, cut to 3 and raised to 4. process() derives its hop from the exact
    // overlap.
    const auto frames = (int) (1.0 / (1.0 - clamped));
    parameters->setParameter ("Oversampling", juce::nextPowerOfTwo (frames), juce::dontSendNotification);
}

void ScriptFFT::setMagnitudeFunction (const juce::var& function, bool convertToDecibels)
{
    // A value that cannot be called is ignored without a report, and the earlier function stays.
    if (! isCallableObject (function) || refuseWhileProcessing())
        return;

    {
        // The scope ends before prepareAgain(), because prepare() takes the same write lock
        // itself.
        const SpinReadWriteLock::ScopedWriteLock writing (lock);
        useDecibels = convertToDecibels;
        magnitudeFunction = WeakCallbackHolder (getScriptHost(), this, function, 2);
        magnitudeFunction.holdCallableStrongly();
    }

    prepareAgain();
}

void ScriptFFT::setPhaseFunction (const juce::var& function)
{
    if (! isCallableObject (function) || refuseWhileProcessing())
        return;

    {
        const SpinReadWriteLock::ScopedWriteLock writing (lock);
        phaseFunction = WeakCallbackHolder (getScriptHost(), this, function, 2);
        phaseFunction.holdCallableStrongly();
    }

    prepareAgain();
}

void ScriptFFT::setEnableInverseFFT (bool shouldBeEnabled)
{
    if (inverseEnabled.load() == shouldBeEnabled || refuseWhileProcessing())
        return;

    // Has to be set before preparing again: prepare() reads it to decide which buffers to make.
    inverseEnabled = shouldBeEnabled;
    prepareAgain();
}

juce::var ScriptFFT::getSpectrum2DParameters() const
{
    // A new object on each call, so a script that edits it must hand it to
    // setSpectrum2DParameters() for the change to count.
    juce::var object (new juce::DynamicObject());
    parameters->saveToObject (object);
    return object;
}

juce::Image ScriptFFT::makeImage (const juce::AudioBuffer<float>& audio) const
{
    Spectrum2D spectrum (const_cast<Self*> (this), audio);
    // The picture follows this object's own settings, including the size, window type and
    // oversampling that prepare(), setWindowType() and setOverlap() store there.
    spectrum.parameters = parameters;
    return spectrum.renderImage (spectrum.computeSlices());
}

void ScriptFFT::setImage (juce::Image& target, juce::Image image) const
{
    const juce::ScopedLock guard (imageLock);
    // The image is rendered before this call, and the replaced one leaves with the by-value
    // argument after the guard is gone, so the lock covers just the swap.
    std::swap (target, image);
}

juce::Image ScriptFFT::getInputImage() const
{
    const juce::ScopedLock guard (imageLock);
    return inputImage;
}

juce::Image ScriptFFT::getOutputImage() const
{
    const juce::ScopedLock guard (imageLock);
    return outputImage;
}

juce::Image ScriptFFT::getSpectrumImage() const
{
    const juce::ScopedLock guard (imageLock);
    // Falls back to the input's image until an output has been drawn. The test and the copy share
    // one lock, so the image cannot change between them.
    return inverseEnabled && outputImage.isValid() ? outputImage : inputImage;
}

juce::var ScriptFFT::collectSpectra (VariantBuffer::Ptr Channel::*member, int numUsed)
{
    if (numUsed <= 0 || numUsed > (int) channels.size())
    {
        reportSoftError ("channel overflow");
        return {};
    }

    // The script gets the channel's own buffer, not a copy. What it writes there is what process()
    // turns back into audio, and the next frame overwrites a buffer that the script has kept.
    if (numUsed == 1)
        return (channels.front().*member).get();

    spectraList.clearQuick();

    for (int channel = 0; channel < numUsed; ++channel)
        spectraList.add ((channels[(size_t) channel].*member).get());

    return spectraList;
}

void ScriptFFT::transformFrame (int channel, bool firstFrame)
{
    auto& buffers = channels[(size_t) channel];
    auto work = buffers.work->getSamples();
    const auto* weights = window.getReadPointer (0);

    // The first frame keeps its first half as it is, so that the signal's start is not faded in.
    for (int i = firstFrame ? size / 2 : 0; i < 2 * size; ++i)
        work[(size_t) i] *= weights[i];

    // In place: work holds the windowed frame before this line and its spectrum after it, and both
    // phases and magnitudes are taken from that.
    fft->performRealOnlyForwardTransform (work.data());

    const auto inverse = inverseEnabled.load();

    if ((phaseFunction || inverse) && buffers.phases != nullptr)
        SpectrumMath::toPhases (work, buffers.phases->getSamples());

    if ((magnitudeFunction || inverse) && buffers.magnitudes != nullptr)
    {
        SpectrumMath::toMagnitudes (work, buffers.magnitudes->getSamples());
        // process() calls this again with true once the script functions are done. The two calls
        // must stay paired and use the same useDecibels, which changes only under the write lock.
        SpectrumMath::scaleMagnitudes (buffers.magnitudes->getSamples(), useDecibels, false);
    }
}

juce::var ScriptFFT::process (const juce::var& data)
{
    // Held from the start: what tells whether the object is prepared changes under the write lock too.
    const SpinReadWriteLock::ScopedReadLock reading (lock);

    if (channels.empty() || fft == nullptr || fftSize == 0)
    {
        reportSoftError ("You must call prepare before process");
        return {};
    }

    // Comes before the check for functions, so a script can use the object for the input's
    // spectrogram alone.
    if (spectrumEnabled)
    {
        const auto length = getNumSamples (data);

        if (const auto* buffer = VariantBuffer::fromVar (data))
        {
            spectrumBuffer.setSize (1, length);
            spectrumBuffer.copyFrom (0, 0, buffer->getSamples().data(), length);
        }
        else if (const auto* elements = data.getArray())
        {
            // The first element sets the length. With buffers of 1000 and 600 samples both rows
            // are 1000 long, and the second ends in 400 zeros from the clear below; a longer
            // element is cut.
            spectrumBuffer.setSize (std::max (1, elements->size()), length);
            spectrumBuffer.clear();

            for (int channel = 0; channel < elements->size(); ++channel)
                if (const auto* element = VariantBuffer::fromVar ((*elements)[channel]))
                    spectrumBuffer.copyFrom (channel, 0, element->getSamples().data(), std::min (length, element->size()));
        }

        setImage (inputImage, length > 0 ? makeImage (spectrumBuffer) : juce::Image());
    }

    // Set before any script function can run and cleared on every way out, which is how
    // refuseWhileProcessing() recognises a call from inside one.
    processingThread = juce::Thread::getCurrentThreadId();
    const juce::ScopeGuard notProcessing { [this] { processingThread = nullptr; } };

    if (! magnitudeFunction && ! phaseFunction)
    {
        if (! spectrumEnabled)
            reportSoftError ("the process function is not defined");

        return {};
    }

    const auto inverse = inverseEnabled.load();
    // A size of 1024 with an overlap of 0.75 moves on by 256 samples. The minimum matters for
    // small sizes: 32 at 0.99 rounds to 0, and the loop below would never advance.
    const auto hop = std::max (1, juce::roundToInt ((1.0 - overlap) * fftSize));
    const auto numSamples = getNumSamples (data);
    const auto numUsed = data.isArray() ? data.size() : 1;

    // Fewer channels than prepared are fine; the first ones are used.
    if (numUsed > (int) channels.size())
    {
        reportSoftError ("Channel amount mismatch");
        return {};
    }

    if (inverse && channels.front().magnitudes == nullptr)
    {
        reportSoftError ("The magnitude buffer is not prepared. Make sure to call prepare after setMagnitudeFunction");
        return {};
    }

    juce::var result;

    if (inverse)
    {
        outputs.clearQuick();

        for (int channel = 0; channel < numUsed; ++channel)
            outputs.add (makeBuffer (numSamples).get());

        // Taken before the loop, yet it refers to the same buffers that the loop adds into, so it
        // holds the full signal at the end. They are made anew for each call, so a result the
        // script keeps is not overwritten.
        result = numUsed == 1 ? outputs.getFirst() : juce::var (outputs);
    }

    for (int offset = 0; offset < numSamples; offset += hop)
    {
        for (int channel = 0; channel < numUsed; ++channel)
        {
            const auto element = data.isArray() ? data[channel] : data;
            auto work = channels[(size_t) channel].work->getSamples();
            // The buffer still holds the previous frame's spectrum. Clearing it also pads a frame
            // that runs past the end of the data.
            std::fill (work.begin(), work.end(), 0.0f);

            if (element.isArray())
            {
                // The channel is not skipped altogether: its cleared buffer is still transformed,
                // as silence.
                reportSoftError ("Illegal nested arrays");
                continue;
            }

            if (const auto* buffer = VariantBuffer::fromVar (element))
            {
                // With 2500 samples, a size of 1024 and a hop of 512, the last frame starts at
                // 2048 and copies 452. The count is negative once the offset lies past the end of
                // a channel shorter than the first.
                const auto numToCopy = std::min (size, buffer->size() - offset);

                if (numToCopy > 0)
                    std::copy_n (buffer->getSamples().data() + offset, numToCopy, work.data());
            }
        }

        // All channels are transformed before a function is called, because it receives them
        // together.
        for (int channel = 0; channel < numUsed; ++channel)
            transformFrame (channel, offset == 0);

        // Magnitudes go first, then phases, each with the frame's start in samples. The calls are
        // synchronous because the inverse below reads what the functions leave in the buffers.
        if (magnitudeFunction)
        {
            const juce::var arguments[] = { collectSpectra (&Channel::magnitudes, numUsed), offset };
            magnitudeFunction.callSynchronously (arguments, 2);
        }

        if (phaseFunction)
        {
            const juce::var arguments[] = { collectSpectra (&Channel::phases, numUsed), offset };
            phaseFunction.callSynchronously (arguments, 2);
        }

        if (! inverse)
            continue;

        for (int channel = 0; channel < numUsed; ++channel)
        {
            auto& buffers = channels[(size_t) channel];
            auto magnitudes = buffers.magnitudes->getSamples();
            auto spectrum = buffers.inverse->getSamples();
            SpectrumMath::scaleMagnitudes (magnitudes, useDecibels, true);
            SpectrumMath::fromPolar (magnitudes, buffers.phases->getSamples(), spectrum);
            fft->performRealOnlyInverseTransform (spectrum.data());

            // The inverse transform defines the frame's own length, and no more.
            auto output = VariantBuffer::fromVar (outputs[channel])->getSamples();
            // Keeps the last frames inside the result, which is as long as the input: at offset
            // 2048 of 2500 only 452 samples are added.
            const auto numToAdd = std::min (numSamples - offset, size);
            juce::FloatVectorOperations::add (output.data() + offset, spectrum.data(), numToAdd);
        }
    }

    if (spectrumEnabled)
    {
        // With the inverse on, this is the first channel's result alone. With it off, it is the
        // input buffer, and an array leaves the earlier output image in place.
        const auto* source = inverse ? VariantBuffer::fromVar (outputs.getFirst()) : VariantBuffer::fromVar (data);

        if (source != nullptr && source->size() > 0)
        {
            juce::AudioBuffer<float> audio (1, source->size());
            audio.copyFrom (0, 0, source->getSamples().data(), source->size());
            setImage (outputImage, makeImage (audio));
        }
    }

    return result;
}

bool ScriptFFT::dumpSpectrum (const juce::var& file, bool output) const
{
    const auto* target = objectAs<ScriptFile> (file);
    const auto image = output ? getOutputImage() : getInputImage();

    if (target == nullptr || ! image.isValid())
        return false;

    // The stream would append to an existing file, so the old one has to go first. The checks
    // above come before this, so a call without an image deletes nothing.
    target->getFile().deleteFile();
    juce::FileOutputStream stream (target->getFile(), 16384);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace vexa::ScriptingObjects
