/*
 * Decides which look a controller's controls wear and swaps it when the script object comes,
 * changes or goes. The broadcaster calls update(), which builds the next look, moves the attached
 * components over and then tells the followers that registered a function. Both lists hold safe
 * pointers, and entries of deleted components are cleared out on later calls.
 */
#include "ui/controls/GlobalLookAndFeel.h"

#include "core/controller/MainController.h"
#include "ui/controls/ControllerLookAndFeel.h"
#include "ui/style/look_and_feel/AlertWindowLookAndFeel.h"

namespace vexa
{
GlobalLookAndFeel::GlobalLookAndFeel (MainController* owner) : controller (*owner)
{
    // At once, for a look that a script set before the service was made.
    controller.getScriptLookAndFeelBroadcaster().addListener (
        *this, [] (GlobalLookAndFeel& self, const MainController::ScriptLookAndFeelPtr& object) { self.update (object != nullptr); }, true);
}

GlobalLookAndFeel::~GlobalLookAndFeel()
{
    // First of all, so that no swap can start while the looks are being taken down.
    controller.getScriptLookAndFeelBroadcaster().removeListener (this);

    // A component may outlive the services; it must not keep a look that is about to go.
    if (scripted != nullptr)
        for (auto& follower : followers)
            if (follower != nullptr && &follower->getLookAndFeel() == scripted.get())
                follower->setLookAndFeel (nullptr);

    if (scripted != nullptr)
    {
        scripted = nullptr;
        tellScriptedFollowers();
    }
}

// The reference holds only until the next swap, which may delete the scripted look, so fetch it
// again instead of storing it.
juce::LookAndFeel& GlobalLookAndFeel::get() noexcept
{
    if (scripted != nullptr)
        return *scripted;

    return controller.getService<ControllerLookAndFeel>();
}

void GlobalLookAndFeel::attach (juce::Component& component)
{
    // Clearing dead entries here keeps the list from growing as components come and go. Attaching
    // the same component twice adds it once.
    followers.removeIf ([] (const auto& follower) { return follower == nullptr; });
    followers.addIfNotAlreadyThere (&component);
    component.setLookAndFeel (&get());
}

void GlobalLookAndFeel::followWhileScripted (juce::Component& component, std::function<void (juce::LookAndFeel*)> apply)
{
    // Called before the function is moved into the list, which would leave it empty. Without a
    // scripted look it gets null.
    apply (scripted.get());
    scriptedFollowers.push_back ({ &component, std::move (apply) });
}

void GlobalLookAndFeel::tellScriptedFollowers()
{
    // Must come before the calls, since a function may use the component it was registered for.
    std::erase_if (scriptedFollowers, [] (const auto& follower) { return follower.component == nullptr; });

    for (auto& follower : scriptedFollowers)
        follower.apply (scripted.get());
}

void GlobalLookAndFeel::update (bool hasScriptObject)
{
    // Nothing to change: this is also what a controller built off the message thread hears first.
    if (! hasScriptObject && scripted == nullptr)
        return;

    JUCE_ASSERT_MESSAGE_THREAD

    auto* old = &get();
    auto next = hasScriptObject ? createScriptLookAndFeel (controller) : nullptr;

    // The script object is there but no look could be made for it, so the current one stays.
    if (hasScriptObject && next == nullptr)
        return;

    // Keeps the old look alive until the end of this method, after the followers have left it. As
    // old and new exist together, their addresses differ and the comparison below is reliable.
    auto retired = std::move (scripted);
    scripted = std::move (next);
    auto& now = get();

    followers.removeIf ([] (const auto& follower) { return follower == nullptr; });

    for (auto& follower : followers)
        if (&follower->getLookAndFeel() == old)
            follower->setLookAndFeel (&now);

    tellScriptedFollowers();
}

juce::LookAndFeel& getGlobalLookAndFeel (MainController& controller) { return controller.getService<GlobalLookAndFeel>().get(); }

std::unique_ptr<juce::LookAndFeel> createScriptLookAndFeel (MainController& controller)
{
    if (controller.getCurrentScriptLookAndFeel() == nullptr)
        return nullptr;

    // The result is also null while no maker is registered, so callers need a fallback even when
    // the script object exists.
    auto& maker = controller.getService<ScriptLookAndFeelMaker>();
    return maker.create != nullptr ? maker.create (controller) : nullptr;
}

std::unique_ptr<juce::LookAndFeel> createAlertWindowLookAndFeel (MainController& controller)
{
    if (auto scripted = createScriptLookAndFeel (controller))
        return scripted;

    return std::make_unique<AlertWindowLookAndFeel>();
}
} // namespace vexa
