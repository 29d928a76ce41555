/*
 * Wraps an image component and translates script properties into calls on it. Simple settings are
 * passed straight through, while the image and the popup items are fetched from the model, which
 * holds them in usable form. There is no attribute binding, so it derives from WrapperFor
 * directly.
 */
#include "scripting/content/components/ScriptImage.h"
#include "scripting/rendering/wrappers/Wrappers.h"
#include "ui/controls/ImageComponentWithMouseCallback.h"

namespace vexa::ScriptCreatedComponentWrappers
{
namespace
{
class ImageWrapper final : public WrapperFor<ScriptImage, ImageComponentWithMouseCallback>
{
public:
    ImageWrapper (ScriptContentComponent& parent, ScriptComponent& component)
        : WrapperFor (parent, component, std::make_unique<ImageComponentWithMouseCallback>())
    {
    }

private:
    void applyProperty (int index, const juce::var& value) override
    {
        switch (index)
        {
            case ScriptImage::alpha: return control.setImageAlpha (value);
            case ScriptImage::offset: return control.setOffset (value);
            case ScriptImage::scale: return control.setScale (value);
            case ScriptImage::allowCallbacks: return control.setCallbackLevel (value.toString());
            // The raw value is ignored, because the component needs the list of items that the
            // model makes.
            case ScriptImage::popupMenuItems: return control.setPopupMenuItems (model.getItemList());
            case ScriptImage::popupOnRightClick: return control.setUseRightClickForPopup (value);
            // Either property can change the resulting image, so both fetch it again from the
            // model.
            case ScriptImage::fileName:
            case ScriptImage::blendMode: return control.setImage (model.getImage());
            default: return;
        }
    }
};
} // namespace

WrapperPtr makeImageWrapper (ScriptContentComponent& view, ScriptComponent& component, int)
{
    return std::make_unique<ImageWrapper> (view, component);
}
} // namespace vexa::ScriptCreatedComponentWrappers
