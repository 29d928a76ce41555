#pragma once

#include "core/controller/ProcessorChangeHandler.h"
#include "core/processors/ProcessorHelpers.h"
#include "ui/style/look_and_feel/GlobalVexaLookAndFeel.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/widgets/controls/SubmenuComboBox.h"
#include "ui/widgets/controls/VexaShapeButton.h"

namespace vexa
{
/** The base of panels that show one module, or one numbered part of it. The connection is stored, undoable, and dropped
    when the module is deleted.

    The selectors hold the lists of modules and parts, but the content takes the whole panel.
*/
class PanelWithProcessorConnection : public FloatingTileContent,
                                     public juce::Component,
                                     public juce::ComboBox::Listener,
                                     public Processor::DeleteListener,
                                     public MainController::ProcessorChangeHandler::Listener
{
public:
    enum ConnectionProperty
    {
        processorIdProperty = numBaseProperties,
        indexProperty,
        followWorkspaceProperty,
        numConnectionProperties
    };

    explicit PanelWithProcessorConnection (FloatingTile* parent);
    ~PanelWithProcessorConnection() override;

    /** A null processor disconnects. An index of -1 keeps the current one. */
    void setContentWithUndo (Processor*, int index);

    /** Connects the panels for that type of module in this panel's container to this panel's module. */
    void connectOtherPanelsOfType (const juce::Identifier& processorType);

    Processor* getCurrentProcessor() const noexcept { return currentProcessor.get(); }
    int getCurrentIndex() const noexcept { return currentIndex; }

    template <typename Type = juce::Component>
    Type* getContent() const
    {
        return dynamic_cast<Type*> (content.get());
    }

    virtual juce::Identifier getProcessorTypeId() const { return "unsupported"; }
    virtual bool followsWorkspace (const juce::Identifier& processorType) const;

    /** Whether the content needs an index besides the module. */
    virtual bool hasSubIndex() const { return false; }

    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var&) override;

    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;
    void processorDeleted (Processor*) override;
    void updateChildEditorList (bool) override {}
    void moduleListChanged (Processor*, MainController::ProcessorChangeHandler::EventType) override { refreshConnectionList(); }

protected:
    /** For the current processor. It may be null. */
    virtual std::unique_ptr<juce::Component> createContentComponent (int index) = 0;
    virtual void contentChanged() {}

    virtual void fillModuleList (juce::StringArray& ids) = 0;
    virtual void fillIndexList (juce::StringArray& /*names*/) {}
    virtual void preComboBoxChanged (juce::ComboBox*) {}

    /** Stored with each change of connection, and handed back when that is undone. */
    virtual juce::var getAdditionalUndoInformation() const { return {}; }
    virtual void performAdditionalUndoInformation (const juce::var&) {}

    /** For fillModuleList(). */
    template <typename Module>
    void addModuleIdsOfType (juce::StringArray& ids) const
    {
        ids.addArray (ProcessorHelpers::getIdsOfType<Module> (getRootProcessor()));
    }

    void refreshContent();

private:
    class ProcessorConnection;

    const Processor* getRootProcessor() const;
    void setCurrentProcessor (Processor*);
    void refreshTitle();
    void refreshIndexList();
    void refreshConnectionList();
    void selectIndex (int);

    GlobalVexaLookAndFeel selectorLookAndFeel;
    VexaShapeButton workspaceButton;
    juce::ComboBox connectionSelector;
    IndexComboBox indexSelector;

    juce::WeakReference<Processor> currentProcessor;
    int currentIndex = -1;
    bool internalChange = false;
    std::unique_ptr<juce::Component> content;
};
} // namespace vexa
