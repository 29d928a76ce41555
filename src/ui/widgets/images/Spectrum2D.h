#pragma once

#include "base/async/LambdaBroadcaster.h"
#include "dsp/analysis/Spectrogram.h"

#include <juce_graphics/juce_graphics.h>

namespace vexa
{
/** Turns the first channel of a buffer into a spectrogram. Made for one picture, on any thread but the audio thread. */
class Spectrum2D
{
public:
    /** From a level to a colour. */
    class LookupTable
    {
    public:
        LookupTable() { setColourScheme (2); }

        /** Schemes 1 to 4 have colours, and any other is grey. */
        void setColourScheme (int);
        int getColourScheme() const noexcept { return colourScheme; }

        juce::Colour getColour (float level) const noexcept;

    private:
        int colourScheme = 0;
        std::array<juce::PixelARGB, 512> colours;
    };

    /** The settings, by the names that scripts use. Any thread but the audio thread. */
    class Parameters final : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Parameters>;

        static juce::Array<juce::Identifier> getParameterIds();

        /** 0 for an unknown id. */
        juce::var getParameter (const juce::Identifier&) const;
        void setParameter (const juce::Identifier&, const juce::var& value, juce::NotificationType);

        void saveToObject (const juce::var& object) const;

        /** Announces "Allofem", asynchronously. */
        void loadFromObject (const juce::var& object);

        /** Chooses 2048 points, and announces "All". */
        void applyDefaultSize();

        juce::Graphics::ResamplingQuality getResamplingQuality() const;

        LambdaBroadcaster<juce::Identifier, int> broadcaster;

    private:
        friend class Spectrum2D;

        juce::CriticalSection lock;
        SpectrogramSettings settings;
        int resamplingQuality = 0;
        LookupTable lookupTable;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Parameters)
    };

    /** The owner of a spectrogram, who may bend its axes. */
    class Holder
    {
    public:
        virtual ~Holder() = default;

        virtual Parameters::Ptr getParameters() const = 0;
        virtual float getYPosition (float level) const;
        virtual float getXPosition (float proportion) const;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Holder)
    };

    Spectrum2D (Holder* owner, const juce::AudioBuffer<float>& audio) : holder (owner), source (audio) {}

    /** A channel for each slice of time, from the lowest frequency up. */
    juce::AudioBuffer<float> computeSlices() const;

    /** A row for each slice. Null if there are none. */
    juce::Image renderImage (const juce::AudioBuffer<float>& slices) const;

    /** Turns such an image so that time runs to the right and frequency upwards. */
    static void paintSpectrum (juce::Graphics&, const juce::Image&, juce::Rectangle<int> area, juce::Graphics::ResamplingQuality);

    Parameters::Ptr parameters = new Parameters();
    bool useAlphaChannel = false;

private:
    const juce::WeakReference<Holder> holder;
    const juce::AudioBuffer<float>& source;
};
} // namespace vexa
