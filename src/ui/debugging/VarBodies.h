#pragma once

#include "base/async/PooledUIUpdater.h"
#include "ui/widgets/layout/ComponentWithPreferredSize.h"

namespace vexa
{
/** A one-line value in an inspector. A double click on an object or an array shows it in a JSON viewer. */
class SimpleVarBody : public ComponentWithPreferredSize, public juce::Component
{
public:
    explicit SimpleVarBody (const juce::var& value);

    int getPreferredWidth() const override { return 128; }
    int getPreferredHeight() const override { return 32; }

    void paint (juce::Graphics&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

protected:
    juce::var value;
    juce::String text;
};

/** A named value that reads itself on every tick of the updater, and flashes when it changes. Colour names show a box
    in the colour, "visible", "enabled" and "on" a box that is filled while true.
*/
class LiveUpdateVarBody final : public SimpleVarBody, public PooledUIUpdater::SimpleTimer
{
public:
    enum class DisplayType
    {
        Text = 0,
        Bool = 1,
        Colour = 2
    };

    using Getter = std::function<juce::var (const juce::Identifier&)>;

    LiveUpdateVarBody (PooledUIUpdater*, const juce::Identifier& name, Getter);

    int getPreferredWidth() const override;
    void timerCallback() override;
    void paint (juce::Graphics&) override;

    juce::String getDisplayText() const;
    float getFlashAlpha() const noexcept { return alpha; }
    DisplayType getDisplayType() const noexcept { return displayType; }

private:
    static DisplayType typeForName (const juce::String&);
    void updateText();

    const juce::Identifier id;
    const Getter getter;
    const DisplayType displayType;
    juce::String valueText;
    float alpha = 0.0f;
};

/** The elements of an array of plain values, one per line. Its size is fixed when it is made. */
class PrimitiveArrayDisplay final : public SimpleVarBody, public PooledUIUpdater::SimpleTimer
{
public:
    PrimitiveArrayDisplay (PooledUIUpdater*, const juce::var& array);

    int getPreferredWidth() const override { return preferredWidth; }
    int getPreferredHeight() const override { return preferredHeight; }
    void timerCallback() override;
    void paint (juce::Graphics&) override;

private:
    const juce::String name { "data" };
    juce::Array<juce::var> shownValues;
    int preferredWidth = 0, preferredHeight = 0;
};
} // namespace vexa
