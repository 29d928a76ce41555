/*
 * Wraps a combo box that is bound to a processor attribute, adding its item list, popup options
 * and font to the shared properties. A font change may also install a look-and-feel on the box,
 * and the class remembers which one it installed so as not to replace one set by other means.
 */
#include "scripting/content/components/ScriptComboBox.h"
#include "scripting/rendering/wrappers/AttributeWrapper.h"
#include "core/controller/MainController.h"
#include "ui/controls/GlobalLookAndFeel.h"
#include "ui/controls/VxComboBox.h"

namespace vexa::ScriptCreatedComponentWrappers
{
namespace
{
class ComboBoxWrapper final : public AttributeWrapper<ScriptComboBox, VxComboBox>
{
public:
    ComboBoxWrapper (ScriptContentComponent& parent, ScriptComponent& component, int index) : AttributeWrapper (parent, component, index) {}

private:
    void applyProperty (int index, const juce::var& value) override
    {
        AttributeWrapper::applyProperty (index, value);

        switch (index)
        {
            case ScriptComboBox::text: return control.setTextWhenNothingSelected (value);
            case ScriptComboBox::items: return applyItems();
            case ScriptComboBox::useCustomPopup: return control.setUseCustomPopup (value);
            case ScriptComboBox::popupAlignment: control.getProperties().set ("popupAlignment", value); return;
            case ScriptComboBox::fontName:
            case ScriptComboBox::fontSize:
            case ScriptComboBox::fontStyle: return applyFont();
            default: return;
        }
    }

    void applyItems()
    {
        // Cleared first because addItemList() appends. IDs start at 1, since JUCE keeps 0 for no
        // selection, so a value of 2 selects the second item. The selection comes last, once its
        // item exists, and nothing is notified, so refilling is not taken for a user's choice.
        control.clear (juce::dontSendNotification);
        control.addItemList (model.getItemList(), 1);
        control.rebuildPopupMenu();
        control.setSelectedId (model.getValue(), juce::dontSendNotification);
    }

    void applyFont()
    {
        // Set before the early return, so the box carries the new font even if its look-and-feel
        // stays.
        control.font = chooseFont (ScriptComboBox::fontName, ScriptComboBox::fontStyle, ScriptComboBox::fontSize);

        // A scripted look-and-feel reads that for itself.
        if (getOwnLookAndFeel() != nullptr && getOwnLookAndFeel() != fontLookAndFeel)
            return;

        // While the controller holds a script look-and-feel object, the box follows it, in its font.
        auto* processor = control.getConnectedProcessor();
        // Null if the box has no processor or the controller has no script look; the plain look
        // below then takes over.
        auto lookAndFeel = processor != nullptr ? createScriptLookAndFeel (*processor->getMainController()) : nullptr;

        if (lookAndFeel == nullptr)
        {
            auto plain = std::make_unique<GlobalVexaLookAndFeel>();
            plain->setMenuFont (control.font);
            lookAndFeel = std::move (plain);
        }

        // Installed on the box itself: left to the look around it, the script's font would change nothing the box shows.
        fontLookAndFeel = lookAndFeel.get();
        setOwnLookAndFeel (std::move (lookAndFeel));
    }

    // Used for comparison only and never dereferenced. Ownership goes to setOwnLookAndFeel().
    const juce::LookAndFeel* fontLookAndFeel = nullptr;
};
} // namespace

WrapperPtr makeComboBoxWrapper (ScriptContentComponent& view, ScriptComponent& component, int index)
{
    return std::make_unique<ComboBoxWrapper> (view, component, index);
}
} // namespace vexa::ScriptCreatedComponentWrappers
