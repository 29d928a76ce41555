#include "ui/debugging/FixObjectStackViewer.h"

#include "scripting/language/fixobj/ObjectReference.h"
#include "ui/style/Fonts.h"
#include "ui/style/Palette.h"

namespace vexa::fixobj
{
Stack::Viewer::Viewer (Stack& stack, const juce::String& codeExpression, ApiProviderBase::Holder* holder, PooledUIUpdater* updater)
    : ComponentForDebugInformation (stack, codeExpression, holder), SimpleTimer (updater)
{
    setName ("FixObjectStack Viewer");

    for (const auto& item : stack.getLayout().getItems())
        memberNames.push_back (item.name);

    const auto numElements = stack.getCapacity();
    cells.assign ((size_t) numElements, std::vector<Cell> (memberNames.size()));
    inUse.assign ((size_t) numElements, false);
    // The header row comes on top of the records' rows, so that the last record shows too.
    setSize ((int) memberNames.size() * 100 + 32, (std::min (numElements, 16) + 1) * 24);
    timerCallback();

    for (auto& row : cells)
        for (auto& cell : row)
            cell.change = 0.0f;
}

void Stack::Viewer::timerCallback()
{
    refreshDebugObject();
    auto* stack = getObject<Stack>();

    if (stack == nullptr)
        return;

    const auto items = stack->getLayout().getItems();

    for (size_t e = 0; e < cells.size(); ++e)
    {
        inUse[e] = (int) e < stack->size();
        auto* record = dynamic_cast<ObjectReference*> (stack->getAssignedValue ((int) e).getObject());

        for (size_t m = 0; m < cells[e].size() && m < items.size(); ++m)
        {
            const auto value = record != nullptr && items[m].numValues == 1 ? items[m].read (record->getWords().data())
                                                                              : juce::var::undefined();
            auto& cell = cells[e][m];

            if (! (value.hasSameTypeAs (cell.value) && value == cell.value))
            {
                cell.value = value;
                cell.change = 1.0f;
            }
            else
            {
                cell.change = std::max (0.0f, cell.change - 0.05f);
            }
        }
    }

    repaint();
}

float Stack::Viewer::getChangeLevel (int element, int member) const
{
    return juce::isPositiveAndBelow (element, (int) cells.size()) && juce::isPositiveAndBelow (member, (int) memberNames.size())
               ? cells[(size_t) element][(size_t) member].change
               : 0.0f;
}

juce::String Stack::Viewer::getCellText (int element, int member) const
{
    return juce::isPositiveAndBelow (element, (int) cells.size()) && juce::isPositiveAndBelow (member, (int) memberNames.size())
               ? cells[(size_t) element][(size_t) member].value.toString()
               : juce::String();
}

void Stack::Viewer::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.fillRect (0, 0, getWidth(), 24);
    g.setFont (fonts::monospace (14.0f));

    for (size_t m = 0; m < memberNames.size(); ++m)
    {
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.drawText (memberNames[m].toString(), 32 + (int) m * 100, 0, 100, 24, juce::Justification::centred);
    }

    for (size_t e = 0; e < cells.size(); ++e)
    {
        const auto y = 24 + (int) e * 24;
        const bool used = inUse[e];
        g.setColour (juce::Colours::white.withAlpha (used ? 0.05f : 0.02f));
        g.fillRect (0, y, getWidth(), 23);
        g.setColour (juce::Colours::white.withAlpha (used ? 0.8f : 0.1f));
        g.drawText (juce::String ((int) e), 0, y, 32, 24, juce::Justification::centred);

        for (size_t m = 0; m < cells[e].size(); ++m)
        {
            const juce::Rectangle<int> cell (32 + (int) m * 100, y, 100, 24);

            if (used && cells[e][m].change > 0.0f)
            {
                g.setColour (palette::accent.withAlpha (cells[e][m].change * 0.4f));
                g.fillRect (cell);
            }

            g.setColour (juce::Colours::white.withAlpha (used ? 0.8f : 0.1f));
            g.drawText (cells[e][m].value.toString(), cell, juce::Justification::centred);
        }
    }
}
} // namespace vexa::fixobj
