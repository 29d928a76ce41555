#pragma once

#include "base/async/PooledUIUpdater.h"
#include "base/debug/DebugableObjectBase.h"
#include "ui/widgets/layout/ComponentWithPreferredSize.h"

namespace vexa
{
class ScriptComponent;

/** A body bound weakly to one script component; it ticks on the component's controller's UI updater. */
class MapItemWithScriptComponentConnection : public juce::Component, public ComponentWithPreferredSize, public PooledUIUpdater::SimpleTimer
{
public:
    MapItemWithScriptComponentConnection (ScriptComponent*, int width, int height);

    int getPreferredWidth() const override { return preferredWidth; }
    int getPreferredHeight() const override { return preferredHeight; }

protected:
    /** Null once the component has gone. */
    ScriptComponent* getComponent() const;

    int preferredWidth, preferredHeight;

private:
    const juce::WeakReference<DebugableObjectBase> component;
};

/** A script component's text and type, and a bar of its value that lights up on a change. */
class ComponentValueDisplay final : public MapItemWithScriptComponentConnection
{
public:
    explicit ComponentValueDisplay (ScriptComponent*);

    void timerCallback() override;
    void paint (juce::Graphics&) override;

    float getFlashAlpha() const noexcept { return alpha; }

    /** The width of the value bar: the value times 39, between 8 and 39. */
    int getBarWidth() const;

private:
    float lastValue = 0.0f, alpha = 0.0f;
};

/** A script component's name, and a live row for each watched property. */
class ComponentPropertyMapItem final : public MapItemWithScriptComponentConnection
{
public:
    ComponentPropertyMapItem (ScriptComponent*, const juce::Array<juce::Identifier>& properties);

    int getPreferredWidth() const override;
    int getPreferredHeight() const override;
    void timerCallback() override {}
    void paint (juce::Graphics&) override;
    void resized() override { layoutChildren(); }
};
} // namespace vexa
