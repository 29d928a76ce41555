/*
 * A macro drives this modulator by writing to one of its attributes. The written value, passed
 * through the table if that is in use, becomes a target, and each block is filled with a smoothed
 * path towards it. Choosing another macro index moves the connection in the macro chain, so that
 * setInternalAttribute both makes the connection and receives the values that come through it.
 */
#include "modules/modulators/MacroModulator.h"

#include "core/controller/MainController.h"
#include "core/controller/automation/MacroManager.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "dsp/Signal.h"

namespace vexa
{
MacroModulator::MacroModulator (MainController* controller, const juce::String& initialId, Mode initialMode)
    : TimeVariantModulator (controller, initialId, initialMode), LookupTableProcessor (controller, 1)
{
    // The ids stand in the order of the Parameters enum, so both must be changed together.
    addParameterIds ({ "MacroIndex", "SmoothTime", "UseTable", "MacroValue" });
    // A table output of 0.256 is shown as 26%.
    getLookupTable()->setYTextConverter ([] (float x) { return juce::String (juce::roundToInt (x * 100.0f)) + "%"; });
    setup (this, MacroValue, "Macro Modulator");
}

MacroModulator::~MacroModulator()
{
    // At -1 there is no connection to take back. Otherwise it has to go, or the macro would still
    // refer to an object that no longer exists.
    if (macroIndex != -1 && ! getMainController()->isShuttingDown())
        getMainController()->getMacroManager().removeMacroControlsFor (this);
}

float MacroModulator::getAttribute (int index) const
{
    switch (index)
    {
        case MacroIndex: return (float) macroIndex;
        case SmoothTime: return value.smoothingTime;
        case UseTable: return useTable ? 1.0f : 0.0f;
        case MacroValue: return 1.0f;
        default: return -1.0f;
    }
}

void MacroModulator::setInternalAttribute (int index, float newValue)
{
    switch (index)
    {
        case MacroIndex:
        {
            // A deferred change ends here, before the index or the macro chain is touched.
            if (deferred.defer (index, newValue))
                return;

            const auto newIndex = attributeToInt (newValue);

            // The exchange stores the new index and returns the old one, so setting the same index
            // twice leaves the existing connection alone.
            if (macroIndex.exchange (newIndex) == newIndex)
                return;

            auto& macros = getMainController()->getMacroManager();
            // The old connection goes first, so that two macros don't write to the same attribute.
            macros.removeMacroControlsFor (this);
            sendOtherChangeMessage (0);

            // An index outside the macros, such as -1, adds nothing, which leaves the modulator
            // disconnected.
            if (auto* chain = macros.getMacroChain(); chain != nullptr && juce::isPositiveAndBelow (newIndex, MacroControlBroadcaster::numMacros))
                chain->addControlledParameter (newIndex, getId(), MacroValue, "Macro Modulator", { 0.0, 1.0 });

            return;
        }

        case SmoothTime: return value.setSmoothingTime (newValue);
        case UseTable: useTable = newValue != 0.0f; return;

        case MacroValue:
        {
            // The target too, without a table: a macro's value lies within 0 ... 1, and one beyond would make the chain's
            // gain rise above unity or change its sign.
            const auto input = std::clamp (newValue, 0.0f, 1.0f);
            lastInput = input;
            auto* table = useTable ? getLookupTable() : nullptr;
            // Only the target moves here; the output follows in calculateBlock, at the pace of the
            // smoothing.
            value.target = table != nullptr ? table->getInterpolatedValue (input, juce::sendNotificationAsync) : input;
            return;
        }

        default: return;
    }
}

void MacroModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    TimeVariantModulator::prepareToPlay (sampleRate, samplesPerBlock);
    value.prepareToPlay (sampleRate);
}

void MacroModulator::calculateBlock (int startSample, int numSamples)
{
    value.render (getCalculatedValues() + startSample, numSamples);
    setOutputValue (value.current);
    // Unlike render, which is given a pointer already moved to startSample, this takes the start
    // of the buffer and the offset separately.
    pushPlotterValues (getCalculatedValues(), startSample, numSamples);
}

juce::ValueTree MacroModulator::exportAsValueTree() const
{
    auto tree = TimeVariantModulator::exportAsValueTree();

    // MacroValue is left out: getAttribute gives a constant 1 for it, and the real value comes
    // from the macro.
    for (const auto index : { UseTable, MacroIndex, SmoothTime })
        saveAttribute (tree, index);

    tree.setProperty ("MacroTableData", const_cast<MacroModulator*> (this)->getLookupTable()->exportPoints(), nullptr);
    return tree;
}

void MacroModulator::restoreFromValueTree (const juce::ValueTree& tree)
{
    TimeVariantModulator::restoreFromValueTree (tree);

    for (const auto index : { UseTable, MacroIndex, SmoothTime })
        loadAttribute (tree, index);

    // A tree without table data leaves the present table as it is.
    if (tree.hasProperty ("MacroTableData"))
        getLookupTable()->restorePoints (tree["MacroTableData"].toString());
}
} // namespace vexa
