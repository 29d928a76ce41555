#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where things are on the product's face, in the window's own pixels. The artwork and the interface both follow this. */
namespace assets::layout
{
struct Box
{
    juce::Rectangle<int> toRectangle() const { return { x, y, width, height }; }
    juce::Rectangle<float> toFloat() const { return toRectangle().toFloat(); }

    int x, y, width, height;
};

struct Group
{
    const char* title;
    Box box;
    juce::uint32 accent;
};

struct Knob
{
    /** Positions are multiples of 7, which fall on whole pixels of the artwork. */
    constexpr Box getBox() const { return { x, 231, 77, 77 }; }

    const char *parameter, *label;
    const Group& group;
    int x;

    /** A high pass lets through what is above its setting, so its arc is lit from the top down. */
    bool litFromTop = false;
};

/** The artwork is drawn larger than it is shown, by one over this. */
constexpr double shownScale = 0.7;
constexpr int numKnobFrames = 130;

constexpr Box face { 0, 0, 770, 350 }, selector { 546, 18, 210, 30 }, display { 14, 63, 742, 119 }, waveform { 26, 69, 718, 107 };

inline constexpr Group wet { "WET", { 14, 196, 413, 140 }, 0xff5fe0d0 }, dry { "DRY", { 441, 196, 315, 140 }, 0xfff2b873 };

inline constexpr Knob knobs[] {
    { "WetIn", "IN", wet, 35 },    { "LPWet", "LOW-PASS", wet, 133 }, { "HPWet", "HIGH-PASS", wet, 231, true },
    { "WetOut", "OUT", wet, 329 }, { "LPDry", "LOW-PASS", dry, 462 }, { "HPDry", "HIGH-PASS", dry, 560, true },
    { "DryOut", "OUT", dry, 658 },
};
} // namespace assets::layout
