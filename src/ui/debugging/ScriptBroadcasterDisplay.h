#pragma once

#include "base/async/PooledUIUpdater.h"
#include "scripting/broadcaster/ScriptBroadcaster.h"
#include "ui/style/PathFactory.h"
#include "ui/widgets/controls/ComponentForDebugInformation.h"
#include "ui/widgets/controls/VexaShapeButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa::ScriptingObjects
{
/** The viewer of one broadcaster: its current values in a field that sends what is typed into it, a row for each target
    with its enabled switch, the kind of its first source, a flash on each message, the last error reported on its error
    channel in a line of its own, and buttons that reset it and set its breakpoint. It holds the broadcaster weakly, and
    finds its successor after a recompile. Message thread.
*/
class ScriptBroadcaster::Display final : public juce::Component,
                                         public ComponentForDebugInformation,
                                         public PooledUIUpdater::SimpleTimer,
                                         public juce::Label::Listener,
                                         public IconPathFactory
{
public:
    /** One target: its switch, what it calls, and for a delayed target whether a call waits. */
    class Row final : public juce::Component
    {
    public:
        Row (Display&, TargetBase&);

        /** "Dangling" once the target has gone. */
        juce::String getText() const;

        void paint (juce::Graphics&) override;
        void resized() override;

        VexaShapeButton workspaceButton, enableButton;

    private:
        juce::WeakReference<TargetBase> item;
        juce::Path delayIcon;
    };

    Display (ScriptBroadcaster&, const juce::String& codeExpression, ApiProviderBase::Holder*, PooledUIUpdater*);
    ~Display() override;

    void timerCallback() override;
    void labelTextChanged (juce::Label*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumRows() const noexcept { return rows.size(); }
    Row* getRow (int index) const noexcept { return rows[index]; }
    float getFlashAlpha() const noexcept { return flashAlpha; }

    /** The last error of the broadcaster's error channel, after the kind of the item it was told against; empty for none. */
    const juce::String& getErrorText() const noexcept { return errorText; }

    VexaShapeButton resetButton, breakpointButton;
    juce::Label valueField;

private:
    void rebuildRows();
    void showLastError (const ScriptBroadcaster&);

    /** Runs the action on the broadcaster under the lock of its provider, or of this display once that has gone. */
    void withBroadcaster (const std::function<void (ScriptBroadcaster&)>&);

    juce::OwnedArray<Row> rows;
    juce::WeakReference<ScriptBroadcaster> shownBroadcaster;
    juce::Rectangle<int> captionArea, errorArea;
    juce::String errorText;
    int lastActivity = 0;
    float flashAlpha = 1.0f;
    juce::ReadWriteLock ownLock;
};
} // namespace vexa::ScriptingObjects
