#pragma once

#include "core/processors/ProcessorHelpers.h"
#include "core/processors/effects/EffectProcessorChain.h"
#include "core/support/TestController.h"
#include "core/support/TestModules.h"
#include "support/MessageLoop.h"
#include "support/SyntheticInput.h"
#include "ui/tiles/containers/FloatingTileContainer.h"
#include "ui/widgets/ComponentTree.h"

#include <gtest/gtest.h>

namespace vexa::test
{
/** Picks one item from whatever menu it is shown. */
struct MenuPrompts : TestPrompts
{
    void chooseFromMenu (const juce::PopupMenu& menu, juce::Component*, Reply<int> reply) override
    {
        lastMenu = menu;
        ++numMenus;
        // Replies after this call has returned, as a real menu would. The choice is copied now, so
        // a later change does not affect this reply.
        juce::MessageManager::callAsync ([reply, answer = choice] { reply (answer); });
    }

    juce::PopupMenu lastMenu;
    int choice = 0, numMenus = 0;
};

/** A controller with the test modules, and a root tile of 600 by 400. */
struct TileFixture : testing::Test
{
    TileFixture()
    {
        controller.setPrompts (&prompts);
        registerTestModules (controller.getModuleRegistry());
        root.setSize (600, 400);
    }

    // Members go in reverse order, so prompts outlives root and controller. Emptying the menu here
    // releases its items while both still exist.
    ~TileFixture() override { prompts.lastMenu = {}; }

    static juce::var json (const juce::String& text) { return juce::JSON::parse (text); }

    // Goes by the panels in the tree and returns the first match. It throws if no tile has the ID,
    // which fails the test instead of handing out a null reference.
    FloatingTile& tile (const juce::String& id)
    {
        for (auto* panel : root.collectPanelsOfType<FloatingTileContent>())
            if (panel->getParentTile()->getLayoutData().getId() == id)
                return *panel->getParentTile();

        throw std::out_of_range (id.toStdString());
    }

    /** The first one with that name. */
    template <typename Type = juce::Button>
    static Type& find (juce::Component& parent, const juce::String& name)
    {
        Type* found = nullptr;

        // The walk stops at the first component that has both the name and the wanted type. One
        // with the name alone is passed over.
        if (! callRecursive (parent,
                             [&] (juce::Component& c) { return c.getName() == name && (found = dynamic_cast<Type*> (&c)) != nullptr; }))
            throw std::out_of_range (name.toStdString());

        return *found;
    }

    static void click (juce::Button& button)
    {
        // triggerClick only posts the click, so the loop has to run before its effect can be
        // checked.
        button.triggerClick();
        pumpPending();
    }

    Chain& effects() { return *ProcessorHelpers::getFirstProcessorWithType<EffectProcessorChain> (controller.getMainSynthChain()); }
    juce::UndoManager& undoManager() { return *controller.getControlUndoManager(); }

    MenuPrompts prompts;
    TestController controller;
    // Declared after the controller it points to, so it is destroyed first.
    FloatingTile root { &controller, nullptr };
};
} // namespace vexa::test
