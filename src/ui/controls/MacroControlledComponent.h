#pragma once

#include "core/controller/automation/MacroControlledObject.h"
#include "ui/widgets/MessageThreadCall.h"
#include "ui/widgets/controls/NumberTag.h"

namespace vexa
{
/** Mixed into a component that edits one attribute of a module. It follows the attribute, writes edits back, shows the
    number of the macro that drives it, and lets a learning macro capture it. Message thread only.
*/
class MacroControlledComponent : public MacroControlledObject, private Processor::AttributeListener
{
public:
    /** What a modulation matrix offers for the control. */
    struct ModulationPopupData : juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<ModulationPopupData>;

        juce::String targetId;
        juce::StringArray sourceIds;
        std::function<bool (int sourceIndex, bool checkTicked)> queryFunction;
        std::function<void (int sourceIndex, bool shouldConnect)> toggleFunction;
        std::function<void (const juce::String&)> editFunction;
        std::function<void (double)> valueFunction;
    };

    /** An index of -1 binds the control to the module, but to none of its attributes. */
    void setup (Processor*, int parameterIndex, const juce::String& name) override;

    /** What a macro sweeps when it learns the attribute. */
    virtual juce::NormalisableRange<double> getValueRange() const = 0;

    /** The index of the custom automation slot if the control stands for one, and otherwise that of the attribute. */
    int getAutomationIndex() const;

    bool isReadOnlyMacroConnection() const;
    bool isLocked() const { return ! controlEnabled || isReadOnlyMacroConnection(); }
    void setControlEnabled (bool);

    /** Connects the attribute to the macro that is learning. False if none is. */
    bool learnIntoActiveMacro();

    /** One undo step, which goes back to the given value or else to the current one.
        Without the undo manager, the attribute is set and nobody is told. False if there is no attribute to set.
    */
    bool setAttributeWithUndo (float newValue, std::optional<float> oldValue = {});
    void setUseUndoManager (bool shouldUseIt) noexcept { useUndoManager = shouldUseIt; }

    void setMidiLearnEnabled (bool shouldBeEnabled) noexcept { midiLearnEnabled = shouldBeEnabled; }
    bool isMidiLearnEnabled() const noexcept { return midiLearnEnabled; }

    void setModulationData (ModulationPopupData::Ptr data) { modulationData = std::move (data); }
    ModulationPopupData::Ptr getModulationData() const { return modulationData; }

    NumberTag& getNumberTag() noexcept { return numberTag; }

    /** These two may be called on any thread but the audio thread. */
    void addToMacroController (int macroIndex) override;
    void removeFromMacroController() override;

protected:
    /** Adds the number tag to the component, whose resized() is to give it the whole area. */
    explicit MacroControlledComponent (juce::Component& self);

    /** Empty while the control is bound to no attribute. */
    std::optional<float> readAttribute() const;

    /** Null while the control is bound to no module. */
    MainController* findController() const;

    /** The colours and focus behaviour that sliders, combo boxes and buttons start with. */
    void applyControlDefaults();
    void useGlobalLookAndFeel();

    /** For the control's mouseDown(). */
    void controlTouched();

    /** Moves the macro along, unless it alone may set the attribute. */
    void sendValueToMacro (double value);

private:
    void onAttributeUpdate (Processor*, std::uint16_t attributeIndex) override;
    void showMacroConnection();
    void takeLooksFromController();

    juce::Component& component;
    std::unique_ptr<juce::LookAndFeel> tagLookAndFeel;
    NumberTag numberTag;
    ModulationPopupData::Ptr modulationData;
    bool midiLearnEnabled = true, useUndoManager = true, controlEnabled = true;
    bool wantsGlobalLookAndFeel = false, followsGlobalLookAndFeel = false;
    MessageThreadCall macroChange { [this] { showMacroConnection(); } };
};
} // namespace vexa
