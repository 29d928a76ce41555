#pragma once

#include "base/async/PooledUIUpdater.h"
#include "scripting/language/fixobj/Array.h"
#include "ui/widgets/controls/ComponentForDebugInformation.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa::fixobj
{
/** A row per record and a column per member of one stack; the records in use are brighter, and a changed cell flashes. */
class Stack::Viewer final : public juce::Component, public ComponentForDebugInformation, public PooledUIUpdater::SimpleTimer
{
public:
    Viewer (Stack&, const juce::String& codeExpression, ApiProviderBase::Holder*, PooledUIUpdater*);

    /** Reads every cell; a changed one gets a level of 1, the others fall by 0.05. */
    void timerCallback() override;
    void paint (juce::Graphics&) override;

    float getChangeLevel (int element, int member) const;
    juce::String getCellText (int element, int member) const;

private:
    struct Cell
    {
        juce::var value;
        float change = 0.0f;
    };

    std::vector<juce::Identifier> memberNames;
    std::vector<std::vector<Cell>> cells;
    std::vector<bool> inUse;
};
} // namespace vexa::fixobj
