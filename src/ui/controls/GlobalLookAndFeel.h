#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vexa
{
class MainController;

/** Makes a look that draws through the controller's script look-and-feel object. A service of the controller, empty
    until the scripting graphics are registered; it is asked only while the controller holds such an object. */
struct ScriptLookAndFeelMaker
{
    std::function<std::unique_ptr<juce::LookAndFeel> (MainController&)> create;
};

/** The look that the controls of one controller take: a scripted one while the controller holds a script look-and-feel
    object, its ControllerLookAndFeel otherwise. A service of the controller.

    The swap follows the controller's script look-and-feel broadcaster on the message thread. Components that were
    attached are moved to the new look before the old one is deleted, unless they have been given another look since.
    Message thread only.
*/
class GlobalLookAndFeel
{
public:
    explicit GlobalLookAndFeel (MainController*);
    ~GlobalLookAndFeel();

    juce::LookAndFeel& get() noexcept;
    bool isScripted() const noexcept { return scripted != nullptr; }

    /** Gives the component the global look, and keeps it on the global look across swaps while it lives. */
    void attach (juce::Component&);

    /** For a component whose drawing methods only the scripted look has. The function is given the global look now and
        after every swap while that is scripted, and null once it is not, before the old look is deleted. It is dropped
        with the component.
    */
    void followWhileScripted (juce::Component&, std::function<void (juce::LookAndFeel*)> apply);

private:
    void update (bool hasScriptObject);

    MainController& controller;
    std::unique_ptr<juce::LookAndFeel> scripted;
    struct ScriptedFollower
    {
        juce::Component::SafePointer<juce::Component> component;
        std::function<void (juce::LookAndFeel*)> apply;
    };

    void tellScriptedFollowers();

    juce::Array<juce::Component::SafePointer<juce::Component>> followers;
    std::vector<ScriptedFollower> scriptedFollowers;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GlobalLookAndFeel)
};

/** The controller's global look. Message thread. */
juce::LookAndFeel& getGlobalLookAndFeel (MainController&);

/** A new look for a framework window of this controller that builds its own (prompts, dialogs, overlays, panels):
    scripted while the controller holds a script look-and-feel object, an AlertWindowLookAndFeel otherwise.
    The caller owns it. Message thread. */
std::unique_ptr<juce::LookAndFeel> createAlertWindowLookAndFeel (MainController&);

/** A new scripted look for this controller while it holds a script look-and-feel object, else null. */
std::unique_ptr<juce::LookAndFeel> createScriptLookAndFeel (MainController&);
} // namespace vexa
