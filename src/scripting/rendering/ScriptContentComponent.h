#pragma once

#include "core/controller/GlobalScriptCompileBroadcaster.h"
#include "scripting/content/Content.h"
#include "scripting/rendering/ValuePopup.h"

namespace vexa
{
class ComponentDragInfo;
class JavascriptProcessor;
class ScriptCreatedComponentWrapper;
class ScriptPanel;

/** Shows the interface of one script processor: a control for each component, built anew whenever the script or its layout is.

    It also does what scripts need a window for: keys, screenshots, text input, modal panels, and drags between components.
    Message thread only. It may outlive the processor, and is empty then.
*/
class ScriptContentComponent final : public juce::Component,
                                     public juce::DragAndDropContainer,
                                     public juce::DragAndDropTarget,
                                     private GlobalScriptCompileListener,
                                     private Content::RebuildListener,
                                     private Processor::DeleteListener,
                                     private Processor::OtherListener,
                                     private ScreenshotListener,
                                     private juce::AsyncUpdater
{
public:
    explicit ScriptContentComponent (ProcessorWithScriptingContent&);
    ~ScriptContentComponent() override;

    Content& getContent() const noexcept { return *content; }

    /** Null once it is gone. */
    Processor* getProcessor() const noexcept { return processor; }

    /** Null once it is gone, or where the processor is no script processor. */
    JavascriptProcessor* getScriptProcessor() const;

    // These give null where there is none.
    juce::Component* findControlFor (const ScriptComponent*) const;
    ScriptComponent* findScriptComponentFor (const juce::Component*) const;

    /** The last component in the content's order that is showing at this point. */
    ScriptComponent* findScriptComponentAt (juce::Point<int>) const;

    /** The look of every value popup, as the script gave it when the controls were built. */
    ValuePopup::Properties::Ptr getValuePopupProperties() const noexcept { return valuePopupProperties; }

    /** Dims all but this panel until it is closed, which a click beside it does too. */
    void showModalPopup (ScriptPanel&, juce::Component& control, bool shouldShow);

    /** While this is on, a veil takes the place of the controls. */
    void contentRebuildStateChanged (bool isNowRebuilding) override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override { return content->handleKeyPress (key); }
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override { endDrag(); }

private:
    class ModalOverlay;

    void scriptWasCompiled (Processor*) override;
    void contentWasRebuilt() override;
    void handleAsyncUpdate() override;
    void processorDeleted (Processor*) override;
    void updateChildEditorList (bool) override {}
    void otherChange (Processor*) override { refreshAllComponents(); }

    bool onDragAction (Content::DragAction, ScriptComponent* source, const juce::var& data) override;
    void dragOperationEnded (const SourceDetails&) override { endDrag(); }
    void endDrag();

    void prepareScreenshot() override { repaint(); }
    void makeScreenshot (const juce::File&, juce::Rectangle<float> area) override;
    void visualGuidesChanged() override { repaint(); }

    void clearWrappers();
    void refreshAllComponents();
    void verifyMacroConnections (const ScriptComponent::List&);
    void showTextInput (TextInputData::Ptr);

    MainController& controller;
    const Content::Ptr content;
    juce::WeakReference<Processor> processor;
    const Processor* const processorIdentity; // for other threads to compare with

    std::vector<std::unique_ptr<ScriptCreatedComponentWrapper>> wrappers;
    const std::unique_ptr<ModalOverlay> modalOverlay;
    std::unique_ptr<ComponentDragInfo> currentDrag;
    TextInputData::Ptr textInput;
    std::unique_ptr<juce::TextEditor> textEditor;
    ValuePopup::Properties::Ptr valuePopupProperties;
    bool isRebuilding = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptContentComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptContentComponent)
};
} // namespace vexa
