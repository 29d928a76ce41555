#include "scripting/content/components/ScriptFloatingTile.h"
#include "scripting/rendering/wrappers/Wrappers.h"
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
        showPanel();
    }

    void applyProperty (int index, const juce::var&) override
    {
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

        // A panel's parts often have look-and-feels of their own, so they would not inherit the script's.
        if (auto* scripted = getOwnLookAndFeel())
            callRecursive (control,
                           [scripted] (juce::Component& part)
                           {
                               // Editors and displays of data draw through a look of their own choosing.
                               if (auto* editor = dynamic_cast<ComplexDataUIBase::EditorBase*> (&part))
                                   editor->setEditorLookAndFeel (scripted, false);
                               else
                                   part.setLookAndFeel (scripted);

                               return false;
                           });
    }
};
} // namespace

WrapperPtr makeFloatingTileWrapper (ScriptContentComponent& view, ScriptComponent& component, int)
{
    return std::make_unique<FloatingTileWrapper> (view, component);
}
} // namespace vexa::ScriptCreatedComponentWrappers
