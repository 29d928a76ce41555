/*
 * Installs the lambdas through which panels and content obtain their drawing objects. Nothing is
 * drawn or created here: the lambdas sit in two services of the controller and run on request, so
 * this has to be called before the first such request. Script objects are returned inside a
 * juce::var, whose reference count owns them.
 */
#include "scripting/graphics/GraphicsRegistration.h"

#include "core/controller/MainController.h"
#include "scripting/content/Content.h"
#include "scripting/content/components/ScriptPanel.h"
#include "scripting/graphics/GraphicsObject.h"
#include "scripting/graphics/MarkdownObject.h"
#include "scripting/graphics/PathObject.h"
#include "scripting/graphics/SVGObject.h"
#include "scripting/graphics/ScriptedLookAndFeel.h"
#include "scripting/graphics/ScriptShader.h"
#include "scripting/graphics/ScriptTableListModel.h"
#include "ui/controls/GlobalLookAndFeel.h"

namespace vexa
{
void registerScriptGraphics (MainController& controller)
{
    auto& factories = controller.getService<ContentFactories>();

    // The panel supplies the host and the controller, and is also the parent of its Graphics
    // object.
    factories.createCanvas = [] (ScriptPanel& panel)
    { return juce::var (new ScriptingObjects::GraphicsObject (panel.getScriptHost(), panel.getMainController(), &panel)); };

    // The controller is captured by reference, so it must outlive this factory.
    factories.createTableModel = [&controller] (ScriptHost* host, const juce::var& metadata)
    { return std::make_shared<ScriptTableListModel> (host, controller.getGlobalUIUpdater(), metadata); };

    // All creators share one signature; those with no use for the string argument leave it
    // unnamed.
    factories.objectCreators["createPath"] = [] (Content& content, const juce::String&)
    { return juce::var (new ScriptingObjects::PathObject (content.getScriptHost())); };

    factories.objectCreators["createShader"] = [] (Content& content, const juce::String& fileName)
    {
        // The var takes its reference before the shader is used. Otherwise a temporary reference
        // made while the file is being set could drop the count back to zero and delete the
        // object.
        auto* shader = new ScriptingObjects::ScriptShader (content.getScriptHost(), content.getMainController());
        const juce::var result (shader);

        // An empty name skips the loading, and the script gets a shader on which no file has been
        // set yet.
        if (fileName.isNotEmpty())
            shader->setFragmentShader (fileName);

        return result;
    };

    factories.objectCreators["createMarkdownRenderer"] = [] (Content& content, const juce::String&)
    { return juce::var (new ScriptingObjects::MarkdownObject (content.getScriptHost(), content.getMainController())); };

    factories.objectCreators["createLocalLookAndFeel"] = [] (Content& content, const juce::String&)
    { return juce::var (new ScriptingObjects::ScriptedLookAndFeel (content.getScriptHost(), content.getMainController(), false)); };

    // This one hands out a plain look-and-feel, not a script object, so the caller owns it through
    // the unique_ptr.
    controller.getService<ScriptLookAndFeelMaker>().create = [] (MainController& owner) -> std::unique_ptr<juce::LookAndFeel>
    { return std::make_unique<ScriptingObjects::ScriptedLookAndFeel::Laf> (&owner); };

    factories.objectCreators["createSVG"] = [] (Content& content, const juce::String& compressedBase64)
    { return juce::var (new ScriptingObjects::SVGObject (content.getScriptHost(), compressedBase64)); };
}
} // namespace vexa
