#pragma once

#include "ui/widgets/audio/VexaAudioThumbnail.h"

namespace vexa
{
/** A waveform with ranges laid over it, whose edges can be dragged. The first range is the one that is played. */
class AudioDisplayComponent : public juce::Component, public juce::SettableTooltipClient
{
public:
    class SampleArea final : public juce::Component
    {
    public:
        /** Selects the colour. */
        enum class Type
        {
            Play = 0,
            SampleStart = 1,
            Loop = 2,
            Crossfade = 3 ///< Drawn as a fade curve.
        };

        /** It starts disabled. */
        SampleArea (Type, AudioDisplayComponent& display);
        ~SampleArea() override;

        void setAreaEnabled (bool);
        bool isAreaEnabled() const noexcept { return areaEnabled; }

        /** The area moves there with the next refreshSampleAreaBounds(). */
        void setSampleRange (juce::Range<int>);
        juce::Range<int> getSampleRange() const noexcept { return sampleRange; }

        /** Where each edge may be dragged, in samples. Two empty ranges lift the limits. */
        void setAllowedPixelRanges (juce::Range<int> startSamples, juce::Range<int> endSamples);

        /** The exponent of a fade, from 0.125 to 16. */
        void setCurve (float);
        void setReversed (bool);

        /** An edge that is not visible can't be dragged. */
        void setEdgeVisibility (bool leftEdgeVisible, bool rightEdgeVisible);
        bool isLeftEdgeVisible() const noexcept;
        bool isRightEdgeVisible() const noexcept;

        /** Pixels are those of the area's parent. */
        int getXForSample (int sample) const;
        int getSampleForX (int x) const;

        bool wasLeftEdgeDragged() const noexcept { return leftEdgeDragged; }
        juce::Colour getAreaColour() const noexcept;

        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        friend class AudioDisplayComponent;
        class AreaEdge;

        void beginDrag (bool isLeftEdge);
        void clampBounds();
        void endDrag();
        void paintFade (juce::Graphics&) const;

        AudioDisplayComponent& display;
        const Type type;
        const std::unique_ptr<AreaEdge> leftEdge, rightEdge;
        juce::Range<int> sampleRange, startEdgeRange, endEdgeRange;
        float curve = 1.0f;
        int widthAtMouseDown = 0;
        bool areaEnabled = false, reversed = false, useConstrainedRanges = false, leftEdgeDragged = false;
    };

    struct Listener
    {
        virtual ~Listener() = default;

        /** After a drag. The index is -1 for an area that is not in the list. */
        virtual void sampleAreaChanged (AudioDisplayComponent*, int areaIndex) = 0;
    };

    AudioDisplayComponent();

    /** Gives the areas their ranges from the data, and calls refreshSampleAreaBounds(). */
    virtual void updateRanges (SampleArea* areaToSkip = nullptr) = 0;
    virtual double getSampleRate() const = 0;
    virtual float getNormalisationGain() const { return 1.0f; }

    void refreshSampleAreaBounds (SampleArea* areaToSkip = nullptr);

    /** From 0 to 1 within the first area; 0 hides the ruler. Any thread but the audio thread. */
    void setPlaybackPosition (double);
    double getPlaybackPosition() const noexcept { return playbackPosition; }

    /** For a display in a scripted interface: areas show only while they are enabled, and hovering changes nothing. */
    void setAreasShownOnlyWhenEnabled (bool shouldOnlyShowEnabled) noexcept { onlyEnabledAreas = shouldOnlyShowEnabled; }
    bool areAreasShownOnlyWhenEnabled() const noexcept { return onlyEnabledAreas; }

    void addAreaListener (Listener* listener) { listeners.add (listener); }
    void removeAreaListener (Listener* listener) { listeners.remove (listener); }

    void setCurrentArea (SampleArea* area) noexcept { currentArea = area; }
    void sendAreaChangedMessage();

    SampleArea* getSampleArea (int index) const noexcept { return areas[index]; }
    VexaAudioThumbnail& getThumbnail() noexcept { return thumbnail; }
    int getTotalSampleCount() const;
    float getHoverSamplePosition() const noexcept { return hoverSamplePosition; }

    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void paintOverChildren (juce::Graphics&) override;

protected:
    VexaAudioThumbnail::LookAndFeelMethods* getThumbnailMethods() const;

    VexaAudioThumbnail thumbnail;
    juce::OwnedArray<SampleArea> areas;

private:
    SampleArea* currentArea = nullptr;
    float hoverSamplePosition = 0.0f;
    bool onlyEnabledAreas = false;
    std::atomic<double> playbackPosition { 0.0 };
    juce::ListenerList<Listener> listeners;
    MessageThreadCall rulerUpdate { [this] { repaint(); } };
};
} // namespace vexa
