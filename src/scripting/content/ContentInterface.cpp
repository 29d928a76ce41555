/*
 * Handles the interface's size, visual guides, screenshots, key presses, drags and desktop state
 * on behalf of scripts. Work for the views is queued to the message thread through postToViews, so
 * the script thread never waits for them. Guides and key callbacks are shared between threads and
 * guarded by callbackLock, which is released before a key callback runs. Desktop state is a
 * snapshot that the timer refreshes and other threads read as last seen.
 */
#include "base/files/SafeFiles.h"
#include "base/values/ScriptColour.h"
#include "scripting/content/ProcessorWithScriptingContent.h"
#include "scripting/language/objects/ApiHelpers.h"

namespace vexa
{
namespace
{
// Limits for setWidth and setHeight; makeFrontInterface does not apply them.
constexpr int maxWidth = 1280, maxHeight = 800;

/** Why a script may not give the interface that size, if it may not. */
std::optional<juce::String> findSizeComplaint (bool isInitialising, int size, int limit, const juce::String& dimension)
{
    // Tested before the limit, so after onInit() even a size that would fit is refused.
    if (! isInitialising)
        return "the " + dimension + " can't be changed after onInit()";

    // The limit itself is allowed: a width of 1280 passes, while 1281 gives the complaint and
    // leaves the old width.
    if (size > limit)
        return "Go easy on the " + dimension + "! (" + juce::String (limit) + "px is enough)";

    return std::nullopt;
}
} // namespace

void Content::makeFrontInterface (int newWidth, int newHeight)
{
    // Stored before the processor is marked, so that the new size is in place by then.
    width = newWidth;
    height = newHeight;

    // The update dispatcher runs from the content's start, so that the views of an interface that is never the front
    // one follow their components too.
    if (auto* processor = getOwner())
        processor->markAsFrontInterface();
}

void Content::setWidth (int newWidth)
{
    if (const auto complaint = findSizeComplaint (componentCreationAllowed, newWidth, maxWidth, "width"))
        reportSoftError (*complaint);
    else
        width = newWidth;
}

void Content::setHeight (int newHeight)
{
    if (const auto complaint = findSizeComplaint (componentCreationAllowed, newHeight, maxHeight, "height"))
        reportSoftError (*complaint);
    else
        height = newHeight;
}

// The action receives the content as its parameter and should use that rather than capture this,
// since the content may be deleted before the message arrives.
void Content::postToViews (std::function<void (Content&)> action)
{
    juce::MessageManager::callAsync (
        [self = weakSelf, action = std::move (action)]
        {
            // Checked on the message thread at the time of the call; if the content has gone, the
            // action is dropped.
            if (self != nullptr)
                action (*self);
        });
}

//==============================================================================
void Content::addVisualGuide (const juce::var& area, const juce::var& colour)
{
    VisualGuide guide { {}, colourFromVar (colour) };

    // Four numbers make a rectangle. [0, 50] makes a line one pixel high at y 50 across the full
    // width, and [30, 0] one a pixel wide at x 30 down the full height. [0, 0] meets the first of
    // the two line tests and becomes the horizontal one.
    if (area.size() == 4)
        guide = { ApiHelpers::getRectangleFromVar (area), guide.colour, VisualGuide::Kind::Rectangle };
    else if (area.size() == 2 && (float) area[0] == 0.0f)
        guide.area = { 0.0f, area[1], (float) width, 1.0f };
    else if (area.size() == 2 && (float) area[1] == 0.0f)
        guide = { { area[0], 0.0f, 1.0f, (float) height }, guide.colour, VisualGuide::Kind::VerticalLine };

    // The lock lasts through both branches and ends before the views are told. An area that is not
    // an array, such as a plain 0, removes all the guides.
    if (const std::scoped_lock guard (callbackLock); area.isArray())
        visualGuides.push_back (guide);
    else
        visualGuides.clear();

    if (! screenshotListeners.isEmpty())
        postToViews ([] (Content& self) { self.screenshotListeners.call ([] (auto& listener) { listener.visualGuidesChanged(); }); });
}

std::vector<Content::VisualGuide> Content::getVisualGuides() const
{
    // The copy is made under the lock, so a view can draw from it while a script adds more.
    const std::scoped_lock guard (callbackLock);
    return visualGuides;
}

void Content::createScreenshot (const juce::var& area, const juce::var& directory, const juce::String& fileName)
{
    // A name that leaves the folder is refused, so that a script's text writes no picture anywhere else.
    const auto* folder = objectAs<ObjectWithFile> (directory);
    // Stays empty when the directory argument is not a file object, which stops the method below.
    const auto below = folder != nullptr ? getPathBelow (folder->getFile(), fileName) : std::nullopt;

    // The order matters: below is tested before it is dereferenced, and the folder is created
    // last, so a refused call leaves no folder behind.
    if (screenshotListeners.isEmpty() || ! below || below->getParentDirectory().createDirectory().failed())
        return;

    const auto* component = objectAs<ScriptComponent> (area);
    // The extension is replaced or added: "a.jpg" and "a" both become "a.png".
    const auto target = below->withFileExtension ("png");
    // A component gives its own size at its global position; anything else is read as a rectangle.
    // This is worked out now, so moving the component later does not shift the picture.
    const auto bounds = component != nullptr ? component->getPosition().withPosition (component->getGlobalPosition()).toFloat()
                                             : ApiHelpers::getRectangleFromVar (area);

    postToViews (
        [=] (Content& self)
        {
            // Three separate rounds: every listener has begun preparing before the first wait, and
            // the waits are over before a picture is taken.
            self.screenshotListeners.call ([] (auto& listener) { listener.prepareScreenshot(); });
            self.screenshotListeners.call ([] (auto& listener) { listener.waitForScreenshot(); });
            self.screenshotListeners.call ([&] (auto& listener) { listener.makeScreenshot (target, bounds); });
        });
}

//==============================================================================
void Content::setKeyPressCallback (const juce::var& description, const juce::var& function)
{
    const auto key = ApiHelpers::keyPressFromVar (description);
    WeakCallbackHolder callback (getScriptHost(), nullptr, function, 1);
    callback.holdCallableStrongly();

    const std::scoped_lock guard (callbackLock);
    // Registration compares with KeyPress's own ==, which also considers the text character,
    // whereas handleKeyPress compares just key code and modifiers.
    const auto equal = std::find_if (keyPressCallbacks.begin(), keyPressCallbacks.end(), [&] (const auto& entry) { return entry.first == key; });

    // The first entry of an equal key keeps its place, so that one registered before it still wins at dispatch.
    if (! isCallableObject (function))
    {
        if (equal != keyPressCallbacks.end())
            keyPressCallbacks.erase (equal);
    }
    else if (equal != keyPressCallbacks.end())
        equal->second = callback;
    else
        keyPressCallbacks.emplace_back (key, callback);
}

bool Content::handleKeyPress (const juce::KeyPress& key) const
{
    std::unique_lock guard (callbackLock);

    for (const auto& entry : keyPressCallbacks)
    {
        if (entry.first.getKeyCode() == key.getKeyCode() && entry.first.getModifiers() == key.getModifiers())
        {
            // Copied and unlocked before the call, because the callback may itself call
            // setKeyPressCallback and change the vector, leaving entry dangling. The loop returns
            // right after, so it never resumes on a changed vector.
            const auto callback = entry.second;
            guard.unlock();
            callback.callWithOneArg (ScriptComponent::createKeyPressObject (key));
            return true;
        }
    }

    return false;
}

bool Content::hasKeyPressCallbacks() const
{
    const std::scoped_lock guard (callbackLock);
    return ! keyPressCallbacks.empty();
}

//==============================================================================
void Content::addRebuildListener (RebuildListener* listener)
{
    rebuildListeners.add (listener);
    startOrStop (true);
}

bool Content::startComponentDrag (ScriptComponent* source, const juce::var& data)
{
    return offerDragAction (DragAction::Start, source, data);
}

bool Content::offerDragAction (DragAction action, ScriptComponent::Ptr source, const juce::var& data)
{
    // With no view there is nobody to offer the drag to, so nothing is posted. Otherwise the
    // result is true as soon as the offer is queued.
    if (rebuildListeners.isEmpty())
        return false;

    // Answered for the views, which take every offer: a script that waited for the message thread could hold the lock
    // that the message thread waits for.
    postToViews (
        [=] (Content& self)
        {
            // Once one view has taken the action, the || keeps the remaining views from being
            // asked. The captured Ptr keeps the source component alive until then.
            auto isTaken = false;
            self.rebuildListeners.call ([&] (RebuildListener& view)
                                        { isTaken = isTaken || view.onDragAction (action, source.get(), data); });
        });

    return true;
}

Content::DesktopState Content::getDesktopState()
{
    // Set before the refresh, so that the timer updates the state even when there are no rebuild
    // listeners.
    isDesktopWanted = true;

    // Another thread gets what was last seen: waiting for the message thread could deadlock with the script lock.
    if (juce::MessageManager::existsAndIsCurrentThread())
        timerCallback();
    else
        startOrStop (true);

    return desktopState.get();
}

void Content::timerCallback()
{
    releaseRetiredComponents();

    // With listeners present the || skips the exchange, so the wish stays noted. Without them, one
    // request pays for one update.
    if (! rebuildListeners.isEmpty() || isDesktopWanted.exchange (false))
        updateDesktopState();
}

void Content::updateDesktopState()
{
    auto& desktop = juce::Desktop::getInstance();
    const auto mouse = desktop.getMainMouseSource();
    // Filled locally and published in one step at the end. With no display or no component under
    // the mouse, those fields keep their empty defaults.
    DesktopState state;

    if (const auto* display = desktop.getDisplays().getPrimaryDisplay())
    {
        state.totalArea = display->totalArea;
        state.userArea = display->userArea;
    }

    if (auto* component = mouse.getComponentUnderMouse())
    {
        state.componentUnderMouse = component->getComponentID();

        // A touch has no hovering pointer, so it yields no tooltip.
        if (auto* client = dynamic_cast<juce::TooltipClient*> (component); client != nullptr && ! mouse.isTouch())
            state.tooltip = client->getTooltip();
    }

    desktopState.set (std::move (state));
}
} // namespace vexa
