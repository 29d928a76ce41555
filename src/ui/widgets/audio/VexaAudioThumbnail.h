#pragma once

#include "ui/widgets/ComponentTree.h"
#include "ui/widgets/MessageThreadCall.h"
#include "ui/widgets/audio/ThumbnailShapes.h"
#include "ui/widgets/images/Spectrum2D.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace vexa
{
/** The waveform of one channel, or of two above each other.

    Long audio is read and traced on a thread of the thumbnail's own, which holds a share in the samples. Nothing waits for
    that thread: a newer request makes it drop its work. Any thread but the audio thread may hand over audio; all else is for
    the message thread.
*/
class VexaAudioThumbnail final : public juce::Component, public Spectrum2D::Holder
{
public:
    using RenderOptions = thumbnail::RenderOptions;

    enum ColourIds
    {
        backgroundColourId = 0,
        outlineColourId = 1,
        fillColourId = 2
    };

    /** A look-and-feel without these draws no waveform. */
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;

        virtual void drawThumbnailBackground (juce::Graphics&, VexaAudioThumbnail&, bool areaIsEnabled, juce::Rectangle<int>);
        virtual void drawThumbnailPath (juce::Graphics&, VexaAudioThumbnail&, bool areaIsEnabled, const juce::Path&);
        virtual void drawThumbnailRectangles (juce::Graphics&, VexaAudioThumbnail&, bool areaIsEnabled, const juce::RectangleList<int>&);
        virtual void drawThumbnailText (juce::Graphics&, VexaAudioThumbnail&, const juce::String&, juce::Rectangle<float>);
        virtual void drawThumbnailRange (juce::Graphics&, VexaAudioThumbnail&, juce::Rectangle<float>, int rangeIndex, juce::Colour,
                                         bool areaIsEnabled);
        virtual void drawThumbnailRuler (juce::Graphics&, VexaAudioThumbnail&, int x);
        virtual RenderOptions getThumbnailRenderOptions (VexaAudioThumbnail&, const RenderOptions& current) { return current; }
    };

    using DefaultLookAndFeel = LookAndFeelWith<juce::LookAndFeel_V3, LookAndFeelMethods>;

    VexaAudioThumbnail();
    ~VexaAudioThumbnail() override;

    /** Shows the first two channels of a file. A length of -1 is the reader's own. */
    void setReader (std::unique_ptr<juce::AudioFormatReader>, juce::int64 numSamples = -1);

    /** Each is a VariantBuffer, or anything else for no channel. Samples that the buffer has only on loan are copied. */
    void setBuffer (const juce::var& left, const juce::var& right = {});
    void setBufferAndSampleRate (double newSampleRate, const juce::var& left, const juce::var& right = {});
    void clear();

    void rebuildPaths (bool synchronously = false);
    void repaintAsync() { repaintUpdate.post(); }

    /** Whether what is drawn is the result of the latest request. */
    bool isUpToDate() const;

    double getLengthInSeconds() const;
    int findNearestZeroCrossing (int sample) const;

    const RenderOptions& getRenderOptions() const noexcept { return renderOptions; }
    bool isScaledVertically() const noexcept { return renderOptions.scaleVertically; }
    float applyDisplayGain (float sample) const noexcept { return renderOptions.applyDisplayGain (sample); }

    /** These two take effect with the next rebuild. A gain other than 1 ends the vertical scaling. */
    void setDisplayGain (float);
    void setScaleVertically (bool shouldScale) noexcept { renderOptions.scaleVertically = shouldScale; }
    void setDrawHorizontalLines (bool);

    /** What lies outside is drawn as disabled. */
    void setDrawnPixelRange (int startPixel, int endPixel);

    /** 150 pixels high. */
    static juce::Image renderPreviewImage (const juce::AudioBuffer<float>&, int width);

    Spectrum2D::Parameters::Ptr getParameters() const override { return spectrumParameters; }

    void paint (juce::Graphics&) override;
    void resized() override { rebuildPaths(); }
    void lookAndFeelChanged() override;

    /** Sends the left and the right channel once a reader has been read, on the thread that read it. */
    LambdaBroadcaster<juce::var, juce::var> loadedBuffersBroadcaster;

private:
    class LoadingThread;
    struct Source;
    struct Job;
    struct Drawing;

    void setSource (std::shared_ptr<Source>, double seconds);
    void fetchOptions();
    void runJob (const Job&);
    void paintChannels (juce::Graphics&, LookAndFeelMethods&, const Drawing&, bool isEnabled);

    DefaultLookAndFeel defaultLookAndFeel;
    const Spectrum2D::Parameters::Ptr spectrumParameters = new Spectrum2D::Parameters();
    RenderOptions renderOptions;
    bool optionsFetched = false;
    int rangeStartPixel = -1, rangeEndMarginPixel = -1;

    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<unsigned> latestRequest { 0 };

    juce::CriticalSection lock; // guards the three below
    std::shared_ptr<Source> source;
    std::shared_ptr<const Drawing> drawing;
    double lengthInSeconds = 0.0;

    MessageThreadCall rebuildUpdate { [this] { rebuildPaths(); } };
    MessageThreadCall repaintUpdate { [this] { repaint(); } };
    std::unique_ptr<LoadingThread> loadingThread;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VexaAudioThumbnail)
};
} // namespace vexa
