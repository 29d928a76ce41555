#include "core/controller/MainController.h"
#include "scripting/content/components/ScriptFloatingTile.h"
#include "scripting/rendering/wrappers/Wrappers.h"
#include "ui/controls/GlobalLookAndFeel.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/widgets/ComponentTree.h"
#include "ui/widgets/editors/EditorBase.h"

namespace vexa::ScriptCreatedComponentWrappers
{
namespace
{
class FloatingTileWrapper final : public WrapperFor<ScriptFloatingTile, FloatingTile>
{
public:
    FloatingTileWrapper (ScriptContentComponent& parent, ScriptComponent& component)
        : WrapperFor (parent, component, std::make_unique<FloatingTile> (component.getMainController(), nullptr))
    {
    }

private:
    void initialise() override
    {
        control.setOpaque (false);
        attachMouseCallbacks();
        setOwnLookAndFeel (model.createLocalLookAndFeel());

        // Without a local look, the global one reaches the panel's parts while it is scripted.
        if (getOwnLookAndFeel() == nullptr)
            getController().getService<GlobalLookAndFeel>().followWhileScripted (
                control, [this] (juce::LookAndFeel* global) { spreadLookAndFeel (global); });

        showPanel();
    }

    void applyProperty (int index, const juce::var&) override
    {
        // The four colours, the type, the font and the data describe the panel. A tile that shows the empty panel is
        // built again as well: every tile starts with that one, and a script that names its type, or sets its content
        // data, once the interface is shown would otherwise never see its panel.
        const auto isColour = index >= ScriptFloatingTile::bgColour && index <= ScriptFloatingTile::textColour;

        if (isColour || index >= ScriptFloatingTile::ContentType)
            showPanel();
    }

    void applyValue (const juce::var&) override
    {
        if (getProperty (ScriptFloatingTile::updateAfterInit))
            showPanel();
    }

    void showPanel()
    {
        control.setContent (model.getContentData());
        control.refreshRootLayout();
        spreadLookAndFeel (getOwnLookAndFeel() != nullptr ? getOwnLookAndFeel() : spreadLook);
    }

    /** A panel's parts often have look-and-feels of their own, so they would not inherit the script's. Null takes back
        the look that was spread before, from the parts that still use it.
    */
    void spreadLookAndFeel (juce::LookAndFeel* look)
    {
        const auto* previous = std::exchange (spreadLook, look);

        if (look == nullptr && previous == nullptr)
            return;

        callRecursive (control,
                       [look, previous] (juce::Component& part)
                       {
                           // Editors and displays of data draw through a look of their own choosing.
                           if (auto* editor = dynamic_cast<ComplexDataUIBase::EditorBase*> (&part))
                           {
                               const auto* current = editor->getEditorLookAndFeel<juce::LookAndFeel>();

                               if (look != nullptr && current != look)
                                   editor->setEditorLookAndFeel (look, false);
                               else if (look == nullptr && current == previous)
                                   editor->restoreOwnLookAndFeel();
                           }
                           else if (look != nullptr && &part.getLookAndFeel() != look)
                           {
                               part.setLookAndFeel (look);
                           }
                           else if (look == nullptr && &part.getLookAndFeel() == previous)
                           {
                               part.setLookAndFeel (nullptr);
                           }

                           return false;
                       });
    }

    juce::LookAndFeel* spreadLook = nullptr;
};
} // namespace

WrapperPtr makeFloatingTileWrapper (ScriptContentComponent& view, ScriptComponent& component, int)
{
    return std::make_unique<FloatingTileWrapper> (view, component);
}
} // namespace vexa::ScriptCreatedComponentWrappers
