#pragma once

#include "base/valuetree/Listeners.h"
#include "nodes/editor/ComboBoxWithModeProperty.h"
#include "nodes/editor/ModulationSourceBaseComponent.h"
#include "nodes/editor/NodalisExtraComponent.h"
#include "nodes/editor/connections/DynamicListEditor.h"
#include "nodes/library/control/DupliLogic.h"
#include "nodes/library/control/Faders.h"
#include "nodes/library/control/FileAnalyser.h"
#include "nodes/library/control/MidiLogic.h"
#include "nodes/runtime/VexaDspBase.h"
#include "ui/widgets/displays/VuMeter.h"

/** The editors of nodes whose "Mode" property chooses their logic: a combo box bound to it comes first. Message thread
    only; each polls its node on the pooled timer.
*/
namespace nodalis
{
/** A level meter that shows each new value of a modulation source as its peak. */
class VuMeterWithModValue final : public vexa::VuMeter, public vexa::PooledUIUpdater::SimpleTimer
{
public:
    /** A new value since the last call, which it clears. */
    using ValueSource = std::function<std::optional<float>()>;

    explicit VuMeterWithModValue (vexa::PooledUIUpdater*);

    void setValueSource (ValueSource source) { valueSource = std::move (source); }
    void timerCallback() override;

private:
    ValueSource valueSource;
};

namespace smoothers::dynamic_base
{
/** The mode box above the drag strip of the output, and a dot that lights on each tick in which the output moved. The
    nodes without an activity flag of their own, the converter and the timer, show the same without the dot.
*/
class editor final : public NodalisExtraComponent<mothernode>
{
public:
    /** Whether the node's output moved since the last call, which clears its flag. */
    using ChangeReader = std::function<bool (mothernode&)>;

    editor (mothernode*, vexa::PooledUIUpdater*, const juce::String& defaultMode, juce::StringArray modes, ChangeReader);

    juce::Colour getDotColour() const noexcept { return dotColour; }
    ComboBoxWithModeProperty& getModeBox() noexcept { return modeBox; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    juce::StringArray modeNames;
    ChangeReader readChange;
    ComboBoxWithModeProperty modeBox;
    ModulationSourceBaseComponent dragger;
    juce::Colour dotColour;
};
} // namespace smoothers::dynamic_base

/** The crossfader's mode box and the curves of its outputs. */
class faders::dynamic::editor final : public NodalisExtraComponent<mothernode>
{
public:
    /** One filled curve of gain over input for each output, at most eight, with the input as a line across them. */
    class FaderGraph final : public juce::Component, public vexa::PooledUIUpdater::SimpleTimer
    {
    public:
        static constexpr int maxNumCurves = 8;

        FaderGraph (mothernode*, vexa::PooledUIUpdater*, NodeBase&);

        /** The curve of output k of n: gain upwards over 256 steps of the input, closed along the bottom. */
        static juce::Path createCurve (const faders::dynamic&, int outputIndex, int numOutputs);

        int getNumCurves() const noexcept { return (int) curves.size(); }
        const juce::Path& getCurve (int curveIndex) const { return curves.at ((size_t) curveIndex); }
        juce::Colour getCurveColour (int curveIndex) const;
        double getInputPosition() const noexcept { return inputPosition; }
        void setInputPosition (double);

        void rebuild();

        void paint (juce::Graphics&) override;
        void resized() override;
        void timerCallback() override;

    private:
        juce::WeakReference<mothernode> object;
        vexa::valuetree::RecursivePropertyListener listener;
        std::vector<juce::Path> curves, scaledCurves;
        int numOutputs = 0;
        double inputPosition = 0.0;
    };

    editor (mothernode*, vexa::PooledUIUpdater*, NodeBase&);
    ~editor() override;

    FaderGraph& getGraph() noexcept { return graph; }
    parameter::ui::dynamic_list_editor* getOutputEditor() noexcept { return outputEditor.get(); }
    ComboBoxWithModeProperty& getModeBox() noexcept { return modeBox; }

    void resized() override;

private:
    std::unique_ptr<parameter::ui::dynamic_list_editor> outputEditor;
    ComboBoxWithModeProperty modeBox;
    FaderGraph graph;
};

/** The node's last value as a meter, its mode box and the drag strip of its output. */
class midi_logic::dynamic::editor final : public NodalisExtraComponent<mothernode>
{
public:
    editor (mothernode*, vexa::PooledUIUpdater*, NodeBase&);

    VuMeterWithModValue& getMeter() noexcept { return meter; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    ComboBoxWithModeProperty modeBox;
    VuMeterWithModValue meter;
    ModulationSourceBaseComponent dragger;
};

/** The clone cable's mode box, and a plot of the value that each clone gets. */
class duplilogic::dynamic::editor final : public NodalisExtraComponent<mothernode>
{
public:
    editor (mothernode*, vexa::PooledUIUpdater*);

    bool areModesBound() const noexcept { return modesBound; }
    juce::Rectangle<int> getPlotArea() const noexcept { return plotArea; }

    /** Where each clone's value meets its column in the plot's inner area; one point for each clone. */
    std::vector<juce::Point<float>> getClonePoints() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    ModulationSourceBaseComponent dragger;
    ComboBoxWithModeProperty modeBox;
    bool modesBound = false;
    juce::Rectangle<int> plotArea;
};

/** The file analyser's mode box above the editor of its audio file, from which its output is dragged. */
class file_analysers::dynamic::editor final : public NodalisExtraComponent<mothernode>
{
public:
    /** The node's audio-file slot gives the file's editor; without a slot there is only the mode box. */
    editor (mothernode*, vexa::PooledUIUpdater*, NodeBase&);
    ~editor() override;

    ComboBoxWithModeProperty& getModeBox() noexcept { return modeBox; }
    juce::Component* getFileEditor() const noexcept { return fileEditor.get(); }

    void resized() override;

private:
    ComboBoxWithModeProperty modeBox;
    std::unique_ptr<juce::Component> fileEditor;
};

namespace control
{
/** The rows of the smoother, crossfader, MIDI, clone cable, converter, file analyser, timer and controller editors. */
void registerModeEditors();
} // namespace control
} // namespace nodalis
