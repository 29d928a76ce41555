#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** A level meter. A stereo one falls by 3 dB for each setPeak(), so its owner's update rate sets the speed. */
class VuMeter : public juce::Component, public juce::SettableTooltipClient
{
public:
    enum class Type
    {
        MonoHorizontal = 0,
        MonoVertical = 1,
        StereoHorizontal = 2,
        StereoVertical = 3
    };

    enum ColourIds
    {
        outlineColourId = 0,
        ledColourId = 1, ///< Invisible until it is set.
        backgroundColourId = 2
    };

    /** Values are from 0 to 1. */
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;

        virtual void drawMonoMeter (juce::Graphics&, VuMeter&, Type, float value);
        virtual void drawStereoMeter (juce::Graphics&, VuMeter&, Type, float left, float right);
    };

    /** A stereo meter's first levels are in decibels. */
    explicit VuMeter (float left = 0.0f, float right = 0.0f, Type = Type::MonoHorizontal);

    void setType (Type);

    /** Takes gains. */
    void setPeak (float left, float right = 0.0f);

    /** A stereo meter then spreads gains, not decibels, evenly over its length. */
    void setLinearMode() noexcept { linearMode = true; }

    /** A horizontal mono bar then grows from the right. */
    void setReversed (bool shouldBeReversed) noexcept { reversed = shouldBeReversed; }

    void paint (juce::Graphics&) override;

private:
    bool isStereo() const noexcept { return type == Type::StereoHorizontal || type == Type::StereoVertical; }

    float leftPeak, rightPeak;
    Type type;
    bool linearMode = false, reversed = false;
};
} // namespace vexa
