#pragma once

#include "data/ring/SimpleRingBuffer.h"
#include "ui/style/look_and_feel/GlobalVexaLookAndFeel.h"
#include "ui/widgets/MessageThreadCall.h"
#include "ui/widgets/editors/EditorBase.h"

namespace vexa
{
/** Mixed into a component that shows a ring buffer, ahead of juce::Component. */
class RingBufferComponentBase : public ComplexDataUIBase::EditorBase, private ComplexDataUIUpdaterBase::EventListener
{
public:
    enum ColourId
    {
        backgroundColour = 12,
        fillColour = 13,
        lineColour = 14
    };

    /** The defaults take their colours from getColourFor(). */
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;

        virtual void drawAnalyserBackground (juce::Graphics&, RingBufferComponentBase&, juce::Rectangle<float> area);
        virtual void drawAnalyserPath (juce::Graphics&, RingBufferComponentBase&, const juce::Path&);

        /** The index, from 0 to 5, says how faint the dots are. */
        virtual void drawGonioMeterDots (juce::Graphics&, RingBufferComponentBase&, const juce::RectangleList<float>& dots, int index);
        virtual void drawAnalyserGrid (juce::Graphics&, RingBufferComponentBase&, const juce::Path& grid);
    };

    using DefaultLookAndFeel = LookAndFeelWith<GlobalVexaLookAndFeel, LookAndFeelMethods>;

    ~RingBufferComponentBase() override;

    /** Anything but a ring buffer leaves the display without one. */
    void setEditedObject (ComplexDataUIBase*) override;
    SimpleRingBuffer* getRingBuffer() const noexcept { return rb.get(); }

    /** Rebuilds the drawing from the read buffer. Called on the message thread after every event of the buffer. */
    virtual void refresh() = 0;

    virtual juce::Colour getColourFor (int colourId);

    /** Asks a display that can to take its colours from its component instead of its own. */
    bool useComponentColours = false;

protected:
    /** Owns a DefaultLookAndFeel, which the component takes too when its own look is restored. */
    RingBufferComponentBase();

    LookAndFeelMethods& getMethods() const { return getDrawingMethods<LookAndFeelMethods>(); }

    /** -1 until the buffer has sent one. */
    float getDisplayIndex() const noexcept { return displayIndex; }

    /** The property object's curve of the whole buffer. Empty without a buffer. */
    juce::Path createBufferPath (juce::Range<float> valueRange, juce::Rectangle<float> area) const;

    SimpleRingBuffer::Ptr rb;

private:
    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType, juce::var) final;

    std::atomic<float> displayIndex { -1.0f };
    MessageThreadCall update { [this] { refresh(); } };
};
} // namespace vexa
