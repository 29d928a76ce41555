#pragma once

#include "data/FilterDataObject.h"
#include "ui/widgets/MessageThreadCall.h"
#include "ui/widgets/editors/EditorBase.h"

namespace vexa
{
/** The combined response of some filters from 20 Hz to 20 kHz. They come from a data object, or the owner adds them as bands. */
class FilterGraph : public ComplexDataUIBase::EditorBase,
                    public juce::Component,
                    public juce::SettableTooltipClient,
                    private ComplexDataUIUpdaterBase::EventListener
{
public:
    enum ColourIds
    {
        backgroundColourId = 1024,
        lineColourId,
        fillColourId,
        gridColourId,
        textColourId
    };

    /** A look-and-feel without these draws nothing. */
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;

        virtual void drawFilterBackground (juce::Graphics&, FilterGraph&);
        virtual void drawFilterPath (juce::Graphics&, FilterGraph&, const juce::Path& response);
        virtual void drawFilterGridLines (juce::Graphics&, FilterGraph&, const juce::Path& grid);
    };

    FilterGraph();
    ~FilterGraph() override;

    /** Replaces the bands. */
    void setEditedObject (ComplexDataUIBase*) override;

    /** Placeholders at 100 Hz until setCoefficients() is called. A designed band is flat: 0 a low shelf, 1 a high shelf,
        2 a peak. A Butterworth band is of the second order: 0 a low-pass, 1 a high-pass. Both return the new band's index. */
    int addDesignedBand (int kind);
    int addButterworthBand (int kind);
    void clearBands();
    int getNumBands() const noexcept { return (int) bands.size(); }

    /** Both ignore an index out of range. */
    void setCoefficients (int bandIndex, double sampleRate, const FilterDisplayCoefficients&);
    void enableBand (int bandIndex, bool);

    /** The decibels from the middle to the top edge. The grid has a line every 6 dB. */
    void setGainRange (float);

    void setBypassed (bool shouldBeFlat) { setFlag (bypassed, shouldBeFlat); }
    void setShowGrid (bool shouldShow) { setFlag (showGrid, shouldShow); }
    void setFlatStyle (bool shouldBeFlat) { setFlag (flatStyle, shouldBeFlat); }

    float frequencyToX (float frequency) const;
    float xToFrequency (float x) const;
    float gainToY (float decibels) const;

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;

private:
    struct ResponseBand
    {
        double getMagnitude (double frequency) const;

        FilterDisplayCoefficients response;
        double sampleRate = 44100.0;
        bool enabled = true;
    };

    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType, juce::var) override;
    void readBands();
    int appendBand (const FilterDisplayCoefficients&);
    void setFlag (bool& flag, bool value);

    double getMagnitude (double frequency, bool enabledOnly) const;
    float getGridY (int line) const;
    juce::Path createGridPath() const;
    juce::Path createResponsePath() const;

    FilterDataObject::Ptr data;
    std::vector<ResponseBand> bands;
    float gainRange = 18.0f; ///< At the outermost grid lines.
    int numHorizontalLines = 7;
    bool bypassed = false, showGrid = true, flatStyle = false;
    MessageThreadCall update { [this] { readBands(); } };
};
} // namespace vexa
