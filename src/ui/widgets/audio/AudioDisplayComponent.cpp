/*
 * Shows an audio thumbnail with sample areas on top whose edges can be dragged. An area's range in
 * samples is the lasting value and its bounds are derived: refreshSampleAreaBounds() goes from
 * samples to pixels, and a drag goes the other way, moving the bounds first and writing the
 * dragged edge back to the range on release. That release also tells the listeners. The first area
 * has a special part, since the thumbnail's drawn range and the playback ruler follow it.
 */
#include "ui/widgets/audio/AudioDisplayComponent.h"

#include "ui/style/Palette.h"

namespace vexa
{
namespace
{
constexpr int edgeWidth = 8;
} // namespace

class AudioDisplayComponent::SampleArea::AreaEdge final : public juce::ResizableEdgeComponent, public juce::SettableTooltipClient
{
public:
    // No constrainer is passed, so clampBounds() has to limit each drag step.
    AreaEdge (SampleArea& owner, Edge side) : ResizableEdgeComponent (&owner, nullptr, side), area (owner), isLeft (side == Edge::leftEdge)
    {
        area.addAndMakeVisible (this);
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        ResizableEdgeComponent::mouseDown (e);
        area.beginDrag (isLeft);
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        ResizableEdgeComponent::mouseDrag (e);
        area.clampBounds();
        // The dragged area is skipped, because its sample range is still the old one and would
        // pull the edge back.
        area.display.refreshSampleAreaBounds (&area);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        ResizableEdgeComponent::mouseUp (e);
        area.endDrag();
    }

    void paint (juce::Graphics& g) override
    {
        if (isMouseButtonDown())
        {
            g.fillAll (palette::white (0x4c));
            g.setColour (palette::white (0xb2));
            g.fillRect (isLeft ? 0 : getWidth() - 1, 0, 1, getHeight());
        }
        else if (isMouseOver())
        {
            g.fillAll (area.getAreaColour().withAlpha (0.2f));
        }
    }

private:
    SampleArea& area;
    const bool isLeft;
};

AudioDisplayComponent::SampleArea::SampleArea (Type areaType, AudioDisplayComponent& owner)
    : display (owner),
      type (areaType),
      leftEdge (std::make_unique<AreaEdge> (*this, AreaEdge::Edge::leftEdge)),
      rightEdge (std::make_unique<AreaEdge> (*this, AreaEdge::Edge::rightEdge))
{
    // The area lets clicks through to what lies below, while its edges can still take them.
    setInterceptsMouseClicks (false, true);
    setAreaEnabled (false);
}

AudioDisplayComponent::SampleArea::~SampleArea() = default;

void AudioDisplayComponent::SampleArea::setAreaEnabled (bool shouldBeEnabled)
{
    areaEnabled = shouldBeEnabled;
    leftEdge->setInterceptsMouseClicks (areaEnabled, false);
    rightEdge->setInterceptsMouseClicks (areaEnabled, false);
    repaint();
}

// Leaves the bounds alone; they follow at the next refreshSampleAreaBounds().
void AudioDisplayComponent::SampleArea::setSampleRange (juce::Range<int> range)
{
    sampleRange = range;
    repaint();
}

// The limits are stored as pixels at the display's present width, so they hold until its width or
// the audio's length changes. Two empty ranges switch them off.
void AudioDisplayComponent::SampleArea::setAllowedPixelRanges (juce::Range<int> startSamples, juce::Range<int> endSamples)
{
    useConstrainedRanges = ! startSamples.isEmpty() || ! endSamples.isEmpty();
    startEdgeRange = { getXForSample (startSamples.getStart()), getXForSample (startSamples.getEnd()) };
    endEdgeRange = { getXForSample (endSamples.getStart()), getXForSample (endSamples.getEnd()) };
}

void AudioDisplayComponent::SampleArea::setCurve (float exponent)
{
    curve = juce::jlimit (0.125f, 16.0f, exponent);
    repaint();
}

void AudioDisplayComponent::SampleArea::setEdgeVisibility (bool leftEdgeVisible, bool rightEdgeVisible)
{
    leftEdge->setVisible (leftEdgeVisible);
    rightEdge->setVisible (rightEdgeVisible);
}

bool AudioDisplayComponent::SampleArea::isLeftEdgeVisible() const noexcept { return leftEdge->isVisible(); }
bool AudioDisplayComponent::SampleArea::isRightEdgeVisible() const noexcept { return rightEdge->isVisible(); }

void AudioDisplayComponent::SampleArea::setReversed (bool shouldBeReversed)
{
    reversed = shouldBeReversed;
    repaint();
}

// The last sample lands on the right border: with 101 samples on 200 pixels, sample 50 gives 100
// and sample 100 gives 200. Samples out of range land on the nearer border, and the result is in
// the parent's coordinates, as setBounds() needs.
int AudioDisplayComponent::SampleArea::getXForSample (int sample) const
{
    const auto proportion = juce::jlimit (0.0, 1.0, (double) sample / std::max (1, display.getTotalSampleCount() - 1));
    const juce::Point position (juce::roundToInt (display.getWidth() * proportion), 0);
    return getParentComponent() != nullptr ? getParentComponent()->getLocalPoint (&display, position).x : position.x;
}

int AudioDisplayComponent::SampleArea::getSampleForX (int x) const
{
    if (getParentComponent() != nullptr)
        x = display.getLocalPoint (getParentComponent(), juce::Point (x, 0)).x;

    // The product is taken in 64 bits: 30,000,000 samples times pixel 1000 doesn't fit into a
    // 32-bit int.
    return (int) ((juce::int64) display.getTotalSampleCount() * juce::jlimit (0, display.getWidth(), x) / std::max (1, display.getWidth()));
}

juce::Colour AudioDisplayComponent::SampleArea::getAreaColour() const noexcept
{
    constexpr std::array<juce::uint32, 4> colours { 0xffffffff, 0xff5e892f, 0xff59a2b1, 0xffcfc75c };
    // The cast turns a negative type into a huge index, so it takes the fallback too. That colour
    // has zero alpha and shows where a caller sets an alpha of its own.
    return juce::Colour ((size_t) type < colours.size() ? colours[(size_t) type] : 0x004b76e0);
}

void AudioDisplayComponent::SampleArea::beginDrag (bool isLeftEdge)
{
    widthAtMouseDown = getWidth();
    leftEdgeDragged = isLeftEdge;
    display.setCurrentArea (this);
}

void AudioDisplayComponent::SampleArea::clampBounds()
{
    // Keeps room for both edges, 16 pixels. With the left edge dragged to 195 in an area that ends
    // at 200, left becomes 184. With the right edge dragged, the left one stays and the right is
    // pushed out instead.
    auto left = leftEdgeDragged ? std::min (getX(), getRight() - 2 * edgeWidth) : getX();
    auto right = std::max (getRight(), left + 2 * edgeWidth);

    left = std::max (left, 0);
    right = std::min (right, getParentWidth());

    // The allowed ranges come last and so win over the minimum width. The end's range is applied
    // when the start already fits.
    if (useConstrainedRanges && startEdgeRange.clipValue (left) != left)
        left = startEdgeRange.clipValue (left);
    else if (useConstrainedRanges)
        right = endEdgeRange.clipValue (right);

    setBounds (left, 0, right - left, getHeight());
}

void AudioDisplayComponent::SampleArea::endDrag()
{
    if (getWidth() == widthAtMouseDown)
        return;

    // Writing the dragged edge alone keeps the other's exact sample, which a trip through whole
    // pixels would round.
    if (leftEdgeDragged)
        sampleRange.setStart (getSampleForX (getX()));
    else
        sampleRange.setEnd (getSampleForX (getRight()));

    display.sendAreaChangedMessage();
}

void AudioDisplayComponent::SampleArea::resized()
{
    leftEdge->setBounds (0, 0, edgeWidth, getHeight());
    rightEdge->setBounds (getWidth() - edgeWidth, 0, edgeWidth, getHeight());
}

void AudioDisplayComponent::SampleArea::paint (juce::Graphics& g)
{
    if (type == Type::Crossfade)
        paintFade (g);
    else if (auto* methods = display.getThumbnailMethods())
        methods->drawThumbnailRange (g, display.thumbnail, getLocalBounds().toFloat(), (int) type, getAreaColour(), areaEnabled);
}

// Draws the fade as a filled shape, with a point every 3 pixels when it is bent: with curve 2,
// width 100 and height 50, the point at x 60 lies 0.36 * 50 = 18 above the bottom.
void AudioDisplayComponent::SampleArea::paintFade (juce::Graphics& g) const
{
    const auto width = (float) getWidth(), height = (float) getHeight();

    juce::Path fade;
    fade.startNewSubPath (0.0f, height);

    // A bent fade drops from its last point to the bottom; only the straight one reaches the top corner.
    if (curve != 1.0f)
        for (auto x = 3.0f; x < width; x += 3.0f)
            fade.lineTo (x, height - std::pow (x / width, curve) * height);
    else
        fade.lineTo (width, 0.0f);

    fade.lineTo (width, height);
    fade.closeSubPath();

    // Mirroring about x = 0 moves the shape to negative x; the shift by the width brings it back.
    if (reversed)
        fade.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (width, 0.0f));

    g.setColour (getAreaColour().withAlpha (areaEnabled ? 0.1f : 0.05f));
    g.fillPath (fade);
    g.setColour (getAreaColour().withAlpha (0.3f));
    g.strokePath (fade, juce::PathStrokeType (1.0f));
}

AudioDisplayComponent::AudioDisplayComponent() { addAndMakeVisible (thumbnail); }

void AudioDisplayComponent::refreshSampleAreaBounds (SampleArea* areaToSkip)
{
    for (auto* area : areas)
    {
        if (area == areaToSkip)
            continue;

        const auto range = area->getSampleRange();
        const auto left = area->getXForSample (range.getStart()), right = area->getXForSample (range.getEnd());

        area->leftEdge->setTooltip (juce::String (range.getStart()));
        area->rightEdge->setTooltip (juce::String (range.getEnd()));
        area->setBounds (left, 0, right - left, getHeight());

        if (area == areas.getFirst())
            thumbnail.setDrawnPixelRange (left, right);
    }

    repaint();
}

void AudioDisplayComponent::setPlaybackPosition (double position)
{
    // Written so that NaN, which fails the comparison, becomes 0.
    position = position > 0.0 ? std::min (position, 1.0) : 0.0;

    if (playbackPosition.exchange (position) != position)
        rulerUpdate.call();
}

void AudioDisplayComponent::sendAreaChangedMessage()
{
    // The index is -1 when the current area isn't in the list.
    listeners.call ([this, index = areas.indexOf (currentArea)] (Listener& listener) { listener.sampleAreaChanged (this, index); });
    repaint();
}

int AudioDisplayComponent::getTotalSampleCount() const
{
    // Rounded, because the length in seconds is itself a number of samples divided by this rate.
    return juce::roundToInt (getSampleRate() * thumbnail.getLengthInSeconds());
}

VexaAudioThumbnail::LookAndFeelMethods* AudioDisplayComponent::getThumbnailMethods() const
{
    return findLookAndFeelMethods<VexaAudioThumbnail::LookAndFeelMethods> (thumbnail);
}

void AudioDisplayComponent::resized()
{
    // A new size reaches the thumbnail by itself, and a layout at the same size, as after a change of scale, rebuilds it
    // all the same.
    const auto isSameSize = thumbnail.getLocalBounds() == getLocalBounds();
    thumbnail.setBounds (getLocalBounds());

    if (isSameSize)
        thumbnail.resized();

    refreshSampleAreaBounds();
    updateRanges();
}

void AudioDisplayComponent::mouseMove (const juce::MouseEvent& e)
{
    if (onlyEnabledAreas)
        return;

    hoverSamplePosition = e.position.x / (float) std::max (1, getWidth()) * (float) getTotalSampleCount();
}

void AudioDisplayComponent::paintOverChildren (juce::Graphics& g)
{
    const auto* area = areas.getFirst();

    if (area == nullptr || thumbnail.getLengthInSeconds() == 0.0)
        return;

    // The division is whole, so lines appear from 10 pixels a sample up: 800 pixels show them for
    // 80 samples but not for 81.
    if (const auto numSamples = getTotalSampleCount(); numSamples > 0 && getWidth() / numSamples > 9)
    {
        g.setColour (palette::white (0x0d));

        for (int i = 0; i < numSamples; ++i)
            g.fillRect (area->getXForSample (i), 0, 1, getHeight());
    }

    // The position is a share of the first area, not of the display: 0.25 in an area at x 100, 200
    // wide, puts the ruler at 150. At 0 there is none.
    if (auto* methods = getThumbnailMethods(); methods != nullptr && playbackPosition > 0.0 && area->getWidth() > 0)
        methods->drawThumbnailRuler (g, thumbnail, area->getX() + (int) (playbackPosition * area->getWidth()));
}
} // namespace vexa
