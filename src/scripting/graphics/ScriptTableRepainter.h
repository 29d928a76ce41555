#pragma once

#include "scripting/graphics/ScriptTableListModel.h"

namespace vexa
{
/** Watches the mouse and the keys of one list box for its model, from initialiseListBox() to detach(). Message thread. */
class ScriptTableListModel::TableRepainter final : public juce::MouseListener, public juce::KeyListener
{
public:
    TableRepainter (juce::TableListBox&, ScriptTableListModel&);
    ~TableRepainter() override;

    juce::TableListBox* getTable() const noexcept { return table.getComponent(); }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent& e) override { mouseMove (e); }
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

private:
    const juce::Component::SafePointer<juce::TableListBox> table;
    ScriptTableListModel& model;
};
} // namespace vexa
