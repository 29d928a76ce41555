#pragma once

#include "base/debug/ApiProviderBase.h"
#include "scripting/broadcaster/BroadcasterItems.h"
#include "ui/debugging/ComponentValueDisplay.h"
#include "ui/widgets/controls/VexaShapeButton.h"

// The bodies with which the debugging views show the children of a broadcaster's sources and targets. Which kind of
// item gets which bodies is a table of this room, so that the items themselves only give their data. Message thread.
namespace vexa
{
using BroadcasterItem = ScriptingObjects::ScriptBroadcaster::ItemBase;

/** Adds the creators of the item's kind to the factory; a kind without bodies adds none. */
void registerSpecialBodyItems (ScriptingObjects::ScriptBroadcaster&, const BroadcasterItem&, ComponentWithPreferredSize::BodyFactory&);

/** A body for each child of the item that a creator of its kind can show, in the order of the children. */
std::vector<std::unique_ptr<ComponentWithPreferredSize>> createSpecialBodies (ScriptingObjects::ScriptBroadcaster&, const BroadcasterItem&,
                                                                              juce::Component* root = nullptr);

/** How far a highlight falls at each tick of the display's timer. */
constexpr float highlightFallPerTick = 0.05f;

/** A button of a radio group: its text, lit while it is on. 100 by 28. */
class RadioButtonItem final : public MapItemWithScriptComponentConnection
{
public:
    explicit RadioButtonItem (ScriptComponent*);

    void timerCallback() override;
    void paint (juce::Graphics&) override;

    bool isOn() const noexcept { return on; }

private:
    bool on = false;
};

/** A component of a refresh target: the refresh type, lit at each refresh. */
class ComponentRefreshDisplay final : public MapItemWithScriptComponentConnection
{
public:
    using Time = ScriptingObjects::ScriptBroadcaster::ComponentRefreshItem::RefCountedTime;

    ComponentRefreshDisplay (ScriptComponent*, juce::ReferenceCountedObjectPtr<Time>, const juce::String& refreshType);

    void timerCallback() override;
    void paint (juce::Graphics&) override;

    float getHighlight() const noexcept { return highlight; }

private:
    const juce::ReferenceCountedObjectPtr<Time> time;
    const juce::String refreshType;
    juce::uint32 lastTime;
    float highlight = 0.0f;
};

/** One watched parameter of a module, "Module.Parameter: 0.5", lit when the value changes. 24 high. */
class ModuleParameterRow final : public juce::Component, public ComponentWithPreferredSize, public PooledUIUpdater::SimpleTimer
{
public:
    ModuleParameterRow (Processor&, int parameterIndex);

    int getPreferredWidth() const override;
    int getPreferredHeight() const override { return 24; }
    void timerCallback() override;
    void paint (juce::Graphics&) override;

    /** Empty once the module has gone. */
    juce::String getText() const;
    float getHighlight() const noexcept { return highlight; }

private:
    const juce::WeakReference<Processor> module;
    const juce::String moduleId, parameterName;
    const int index;
    float lastValue, highlight = 0.0f;
};

/** The processing specs of the source: sample rate and block size, in a box of 128 by 50. */
class ProcessingSpecBox final : public juce::Component, public ComponentWithPreferredSize
{
public:
    explicit ProcessingSpecBox (const juce::var& specs);

    int getPreferredWidth() const override { return 128; }
    int getPreferredHeight() const override { return 50; }
    void paint (juce::Graphics&) override;

    const juce::var specs;
};

/** A name, and a button that shows a place of a script in the editor of the script's holder. */
class GotoRow final : public juce::Component, public ComponentWithPreferredSize
{
public:
    GotoRow (const juce::String& text, int height, DebugableObjectBase::Location, ApiProviderBase::Holder*);

    int getPreferredWidth() const override;
    int getPreferredHeight() const override { return height; }
    void paint (juce::Graphics&) override;
    void resized() override;

    const juce::String text;
    const DebugableObjectBase::Location location;
    VexaShapeButton gotoButton;

private:
    const int height;
    const juce::WeakReference<ApiProviderBase::Holder> holder;
};
} // namespace vexa
