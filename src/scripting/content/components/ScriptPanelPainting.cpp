/*
 * Runs a panel's paint routine and keeps the named images it can draw. repaint() never paints
 * directly: it queues runPaintRoutine() as a low-priority script task, which records into the
 * canvas and then flushes it. setImage() is the other way to fill a panel; it drops the routine
 * and shows a clipped part of a loaded image. The image list is shared between threads under
 * listLock.
 */
#include "base/async/SafeAsyncCall.h"
#include "core/controller/settings/AudioProcessorDriver.h"
#include "scripting/content/Content.h"
#include "scripting/content/components/ScriptPanel.h"
#include "scripting/language/VexaJavascriptEngine.h"

namespace vexa
{
namespace
{
constexpr float maxCanvasScale = 2.0f;
constexpr double paintTimeLimitSeconds = 5.0;

/** The part of a strip of frames that has the panel's proportions. */
juce::Rectangle<int> getFrame (juce::Rectangle<int> image, juce::Rectangle<int> panel, int xOffset, int yOffset)
{
    // An empty panel has no proportions, and returning here also keeps the divisions below from
    // dividing by zero.
    if (panel.isEmpty() || (xOffset != 0 && yOffset != 0))
        return {};

    // Limited before the cast, because a very narrow or flat panel can give a product that does
    // not fit an int.
    const auto scaled = [] (int size, double factor) { return (int) std::min (size * factor, 1.0e6); };

    if (xOffset == 0)
    {
        // A strip of 100 x 1000 in a panel of 50 x 25 has frames 50 high. An offset of 975 is
        // pulled back to 950, so that a full frame is still shown.
        const auto frameHeight = scaled (image.getWidth(), (double) panel.getHeight() / panel.getWidth());
        return { 0, std::min (yOffset, image.getHeight() - frameHeight), image.getWidth(), frameHeight };
    }

    const auto frameWidth = scaled (image.getHeight(), (double) panel.getWidth() / panel.getHeight());
    return { std::min (xOffset, image.getWidth() - frameWidth), 0, frameWidth, image.getHeight() };
}
} // namespace

void ScriptPanel::setPaintRoutine (const juce::var& function)
{
    paintRoutine.set (function);

    if (isCallableObject (function) && ! isInitialising())
    {
        repaint();
        tellAnimationListeners (&AnimationListener::paintRoutineChanged);
    }
}

void ScriptPanel::tellAnimationListeners (void (AnimationListener::*callback)())
{
    // The member pointer is captured by value, so the call can run after this method has returned.
    if (! animationListeners.isEmpty())
        SafeAsyncCall::call (*this, [callback] (ScriptPanel& panel) { panel.animationListeners.call (std::mem_fn (callback)); });
}

void ScriptPanel::sendRepaintMessage()
{
    ScriptComponent::sendRepaintMessage();
    repaint();
}

void ScriptPanel::repaint()
{
    // A fixed image from setImage() is not painted by script, so there is nothing to queue.
    if (usesClippedFixedImage || ! isUsingCustomPaintRoutine() || getScriptHost() == nullptr)
        return;

    // The audio thread neither allocates nor waits: the content's dispatcher brings the repaint to the message thread.
    if (getMainController()->getKillStateHandler().getCurrentThread() == TargetThread::AudioThread)
        return deferredRepaint.triggerAsyncUpdate();

    // The task holds only a weak reference: if the panel is deleted while it waits, the task ends
    // with ok.
    getScriptHost()->enqueueCallback ([panel = weakPanel]
                                      { return panel != nullptr ? Ptr (panel.get())->runPaintRoutine() : juce::Result::ok(); },
                                      ScriptHost::Priority::Low);
}

void ScriptPanel::repaintWrapped()
{
    auto* host = getScriptHost();

    const auto caller = getMainController()->getKillStateHandler().getCurrentThread();

    // The pool takes no paint task from the audio thread.
    if (host == nullptr || caller == TargetThread::AudioThread)
        return;

    // The scripting thread can queue the paint itself. Other callers first queue a task that calls
    // repaint(), so their paint takes two steps through the queue.
    if (caller == TargetThread::ScriptingThread)
        return repaint();

    host->enqueueCallback ([panel = weakPanel]
                           {
                               if (panel != nullptr)
                                   Ptr (panel.get())->repaint();

                               return juce::Result::ok();
                           },
                           ScriptHost::Priority::Low);
}

juce::Result ScriptPanel::runPaintRoutine()
{
    auto* engine = getScriptHost() != nullptr ? getScriptHost()->getScriptEngine() : nullptr;
    auto result = juce::Result::ok();

    // A routine that asks for a repaint must not start over in the middle of its own recording.
    if (engine == nullptr || ! isContentInitialised() || ! isShowing() || getBoundsForImage().isEmpty() || isPainting.exchange (true))
        return result;

    const juce::var self (this);
    engine->maximumExecutionSeconds = paintTimeLimitSeconds;
    engine->invokeWithThisObject (paintRoutine.get(), { self, &canvas, 1 }, &result);
    // The exchange is the last test in the condition above, so an early return for another reason
    // never leaves this flag set. It is cleared on this path even if the routine failed.
    isPainting = false;
    // Also runs after a script error; the error itself goes back to the caller in the result.
    flushCanvas();
    return result;
}

void ScriptPanel::flushCanvas() const
{
    if (auto* target = getCanvas())
        target->flush();
}

float ScriptPanel::getScaleFactorForCanvas() const
{
    const auto isHighResolution = getContent() != nullptr && getContent()->usesHighResolutionForPanels();
    const auto scale = (float) getMainController()->getSettingManager().getGlobalScaleFactor();
    // With high resolution, a global scale of 0.75 gives 1.5, while 1.5 would give 3.0 and is held
    // at 2.0.
    return std::min (isHighResolution ? 2.0f * scale : scale, maxCanvasScale);
}

juce::Rectangle<int> ScriptPanel::getBoundsForImage() const
{
    // Fractions are cut off: 101 x 51 at a scale of 1.5 becomes 151 x 76. An empty result makes
    // runPaintRoutine() skip the paint.
    const auto size = getPosition().toFloat() * getScaleFactorForCanvas();
    return { (int) std::clamp (size.getWidth(), 0.0f, 1.0e6f), (int) std::clamp (size.getHeight(), 0.0f, 1.0e6f) };
}

//==============================================================================
void ScriptPanel::loadImage (const juce::String& reference, const juce::String& prettyName)
{
    const auto hasName = [&] (const auto& entry) { return entry->prettyName == prettyName; };

    {
        // Held only for the search, so that loading the image below does not block threads that
        // look up other images.
        const std::scoped_lock guard (listLock);

        if (const auto found = std::find_if (images.begin(), images.end(), hasName);
            found != images.end() && (*found)->reference == reference)
            return;
    }

    auto entry = std::make_shared<NamedImage>();
    entry->prettyName = prettyName;
    entry->reference = reference;
    const auto loaded = entry->image.load (*getMainController(), reference);

    if (! loaded)
        reportSoftError ("Image " + reference + " not found. ");

    // The list may have changed during loading, so the name is searched again instead of reusing
    // the first result. Erasing before adding keeps each name unique.
    const std::scoped_lock guard (listLock);

    // A name that is taken follows its new reference even where that holds no image; a new name needs an image.
    if (std::erase_if (images, hasName) > 0 || loaded)
        images.push_back (std::move (entry));
}

bool ScriptPanel::isImageLoaded (const juce::String& prettyName) const
{
    const std::scoped_lock guard (listLock);
    // True means that the name is taken; after a failed reload its entry may hold no image.
    return std::any_of (images.begin(), images.end(), [&] (const auto& entry) { return entry->prettyName == prettyName; });
}

void ScriptPanel::unloadAllImages()
{
    const std::scoped_lock guard (listLock);
    images.clear();
}

juce::Image ScriptPanel::getLoadedImage (const juce::String& prettyName) const
{
    const std::scoped_lock guard (listLock);

    for (const auto& entry : images)
        if (entry->prettyName == prettyName)
            return entry->image.getImage();

    return {};
}

void ScriptPanel::setImage (const juce::String& prettyName, int xOffset, int yOffset)
{
    paintRoutine.set ({});
    // While this is set, repaint() returns at once and cannot draw over the image.
    usesClippedFixedImage = true;

    if (xOffset != 0 && yOffset != 0)
        reportSoftError ("Can't offset both dimensions. Either x or y must be 0");

    const auto image = getLoadedImage (prettyName);
    // The target area starts at the panel's own corner, not at its position in the parent.
    const auto area = getPosition().withZeroOrigin();

    if (auto* target = getCanvas())
        target->showImage (image.getClippedImage (getFrame (image.getBounds(), area, xOffset, yOffset)), area.toFloat());
}
} // namespace vexa
