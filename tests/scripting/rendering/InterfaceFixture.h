/*
 * Gives tests an interface script that is compiled and shown in a window. open() compiles before
 * it creates the tile, so that the tile's panel finds the script's content at once, and then shows
 * it. The lookups by name go from the script's component to the control that the view built for
 * it, so they need open() to have run.
 */
#pragma once

#include "scripting/graphics/GraphicsRegistration.h"
#include "scripting/processors/ScriptFixture.h"
#include "scripting/rendering/InterfaceContentPanel.h"
#include "scripting/rendering/ScriptContentComponent.h"
#include "scripting/rendering/ValuePopup.h"
#include "support/MessageLoop.h"
#include "support/Painting.h"
#include "support/SyntheticInput.h"
#include "ui/tiles/FloatingTile.h"

namespace vexa::test
{
class Interface : public ScriptFixture
{
protected:
    explicit Interface (ProjectInfo project = makeTestProject()) : ScriptFixture (std::move (project))
    {
        registerInterfacePanel (controller);
        registerScriptGraphics (controller);
    }

    /** The script may push what it hears into "heard". */
    void open (const juce::String& code)
    {
        recompile (code);
        window = std::make_unique<FloatingTile> (&controller, nullptr, juce::JSON::parse (R"({ "Type": "InterfacePanel" })"));
        window->setSize (400, 300);
        showInWindow (*window);
    }

    // Each compilation starts with an empty heard, as the prefix declares it anew.
    void recompile (const juce::String& code) { compile ("Content.makeFrontInterface (400, 300); const var heard = []; " + code); }

    ScriptContentComponent& view()
    {
        return *dynamic_cast<InterfaceContentPanel&> (*window->getCurrentFloatingPanel()).getContentComponent();
    }
    ScriptComponent::Ptr component (const char* name) { return script->getScriptingContent()->getComponentByName (name); }

    // Throws std::bad_cast if the control has another type. A rebuild destroys the control, so
    // look it up again afterwards.
    template <typename Control = juce::Component>
    Control& control (const char* name)
    {
        return dynamic_cast<Control&> (*view().findControlFor (component (name).get()));
    }

    ValuePopup* findPopup() const
    {
        for (auto* child : window->getChildren())
            if (auto* popup = dynamic_cast<ValuePopup*> (child))
                return popup;

        return nullptr;
    }

    // Polls while messages are pumped, as callbacks may arrive later; a failure reports the value
    // read after the time is up.
    testing::AssertionResult becomes (const juce::String& expression, const juce::String& expected)
    {
        if (pumpUntil ([&] { return evaluate (expression) == expected; }, 10000))
            return testing::AssertionSuccess();

        return testing::AssertionFailure() << expression << " is " << evaluate (expression);
    }

    juce::Colour colourAt (int x, int y) { return paintToImage (view()).getPixelAt (x, y); }

    std::unique_ptr<FloatingTile> window;
};
} // namespace vexa::test
