#pragma once

#include "scripting/content/ContentFixture.h"
#include "scripting/content/components/ScriptPanel.h"
#include "scripting/graphics/GraphicsObject.h"
#include "scripting/graphics/GraphicsRegistration.h"
#include "support/Painting.h"
#include "ui/controls/BorderPanel.h"

namespace vexa::test
{
inline juce::Colour pixel (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y); }

/** A panel called "Panel" whose paint routine is the script's function "paint", and the component that replays it. */
class GraphicsFixture : public ContentFixture
{
protected:
    GraphicsFixture() { registerScriptGraphics (controller); }

    /** The routine is the body of paint(g); the rest of the code comes before it. */
    void compilePanel (const juce::String& routine, int width = 100, int height = 100, const juce::String& code = {})
    {
        compile ("const var Panel = Content.addPanel ('Panel', 0, 0);\nPanel.set ('width', " + juce::String (width)
                 + ");\nPanel.set ('height', " + juce::String (height) + ");\n" + code + "\nPanel.setPaintRoutine (function (g) {\n"
                 + routine + "\n});");
    }

    ScriptPanel& panel() const { return get<ScriptPanel> ("Panel"); }
    ScriptingObjects::GraphicsObject& graphics() const { return dynamic_cast<ScriptingObjects::GraphicsObject&> (*panel().getCanvas()); }

    /** Runs the routine once, and replays what it recorded. */
    juce::Image paint (float scale = 1.0f)
    {
        module->softErrors.clear();
        panel().repaint();
        module->runQueued();

        BorderPanel view (&graphics().getHandler());
        view.setUsesCustomPaintRoutine (true);
        view.setSize (panel().getPosition().getWidth(), panel().getPosition().getHeight());
        return paintToImage (view, scale);
    }

    juce::Image paint (const juce::String& routine, int width = 100, int height = 100, const juce::String& code = {})
    {
        compilePanel (routine, width, height, code);
        return paint();
    }

    /** The names of what the last run recorded, at the top level. */
    juce::StringArray recorded()
    {
        juce::StringArray names;
        DrawActions::Handler::Iterator actions (&graphics().getHandler());

        while (const auto action = actions.getNextAction())
            names.add (action->getName().toString());

        return names;
    }
};
} // namespace vexa::test
