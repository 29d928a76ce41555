/*
 * Connects a scripted web view to the widget that shows its page. The wrapper builds the widget on
 * the component's own data object, and once initialise() has run, it forwards scale changes to the
 * widget from two sources, the global settings and an enclosing zoomable viewport.
 */
#include "ui/widgets/web/WebViewWrapper.h"
#include "core/controller/MainController.h"
#include "core/controller/settings/AudioProcessorDriver.h"
#include "scripting/content/components/ScriptWebView.h"
#include "scripting/rendering/wrappers/Wrappers.h"
#include "ui/widgets/layout/ZoomableViewport.h"

namespace vexa::ScriptCreatedComponentWrappers
{
namespace
{
class WebViewWrapper final : public WrapperFor<ScriptWebView, vexa::WebViewWrapper>,
                             private GlobalSettingManager::ScaleFactorListener,
                             private ZoomableViewport::ZoomListener
{
public:
    WebViewWrapper (ScriptContentComponent& parent, ScriptComponent& component)
        : WrapperFor (parent, component, std::make_unique<vexa::WebViewWrapper> (&static_cast<ScriptWebView&> (component).getData()))
    {
    }

private:
    /** Both hold their listeners weakly. The page handles the mouse and the keys itself. */
    void initialise() override
    {
        getController().getSettingManager().addScaleFactorListener (this);

        // The search climbs the parents, so the view must already sit in its hierarchy when this
        // runs. Without such a viewport, only the global scale factor reaches the widget.
        if (auto* viewport = view.findParentComponentOfClass<ZoomableViewport>())
            viewport->addZoomListener (this);
    }

    void scaleFactorChanged (float factor) override { control.applyScaleFactor (factor); }
    void zoomChanged (float zoom) override { control.applyScaleFactor (zoom); }
};
} // namespace

WrapperPtr makeWebViewWrapper (ScriptContentComponent& view, ScriptComponent& component, int)
{
    return std::make_unique<WebViewWrapper> (view, component);
}
} // namespace vexa::ScriptCreatedComponentWrappers
