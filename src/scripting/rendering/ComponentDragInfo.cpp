/*
 * Runs a drag that a script has asked for, from its first image to the final callback. start()
 * builds the object and hands the image to JUCE; from then on mouseDrag() follows the pointer,
 * keeps target and isValid up to date and passes the target's id to the content as its drag state.
 * stop() gives the script those two values, and the destructor clears the drag state. The paint
 * routine and the validity check run at once through callScriptNow().
 */
#include "scripting/rendering/ComponentDragInfo.h"

#include "core/controller/LockHelpers.h"
#include "scripting/language/objects/ApiHelpers.h"
#include "scripting/rendering/ScriptCall.h"
#include "scripting/rendering/ScriptContentComponent.h"
#include "ui/controls/drawing/DrawActions.h"

namespace vexa
{
std::unique_ptr<ComponentDragInfo> ComponentDragInfo::start (ScriptContentComponent& view, ScriptPanel& source, juce::Component& control,
                                                             const juce::var& data)
{
    // Held to the end, so that no compilation comes between these checks and the constructor's
    // reading of the same functions.
    const LockHelpers::ScopedTypeLock lock (source.getMainController(), LockHelpers::Type::ScriptLock);
    const auto* mouse = juce::Desktop::getInstance().getDraggingMouseSource (0);

    if (mouse == nullptr || ! isCallableObject (data["paintRoutine"]) || ! isCallableObject (data["dragCallback"]))
        return nullptr;

    std::unique_ptr<ComponentDragInfo> drag (new ComponentDragInfo (view, source, control, data));
    std::optional<juce::Point<int>> offset;

    // An offset counts only as an array of two values. Otherwise JUCE gets a null pointer and
    // chooses the image's place itself.
    if (const auto& point = data["offset"]; point.size() == 2)
        offset = { (int) point[0], (int) point[1] };

    view.startDragging (data, &drag->areaComponent, drag->createDragImage(), false, offset.has_value() ? &*offset : nullptr, mouse);
    // startDragging() returns no result, so success is asked for afterwards. If no drag is active,
    // the object is deleted here and its destructor takes back the mouse listener and the drag
    // state.
    return view.isDragAndDropActive() ? std::move (drag) : nullptr;
}

ComponentDragInfo::ComponentDragInfo (ScriptContentComponent& owner, ScriptPanel& panel, juce::Component& control, const juce::var& data)
    : view (owner),
      source (&panel),
      paintRoutine (makeScriptCall (panel, data["paintRoutine"], 2)),
      isValidFunction (makeScriptCall (panel, data["isValid"], 1)),
      hasValidityCheck (isCallableObject (data["isValid"]))
{
    if (const auto& createCanvas = view.getContent().getFactories().createCanvas)
        canvas = createCanvas (panel);

    dragCallback.set (panel, data["dragCallback"], 2, "dragCallback", ScriptHost::Priority::Low);

    // An empty area means the whole control.
    const auto area = ApiHelpers::getIntRectangleFromVar (data["area"]);
    areaComponent.setBounds (area.isEmpty() ? control.getLocalBounds() : area);
    control.addChildComponent (areaComponent);

    view.addMouseListener (this, true);
    // An empty string says that a drag runs without a target; the destructor's nullopt says that
    // there is no drag.
    view.getContent().setDragState (juce::String());
}

ComponentDragInfo::~ComponentDragInfo()
{
    view.removeMouseListener (this);
    view.getContent().setDragState (std::nullopt);

    if (target != nullptr)
        target->sendRepaintMessage();
}

void ComponentDragInfo::repaintDragImage() { view.setCurrentDragImage (createDragImage()); }

juce::ScaledImage ComponentDragInfo::createDragImage()
{
    // The image is made in physical pixels and returned with its scale: an area of 100 x 50 at
    // scale 2 gives 200 x 100 pixels, still shown as 100 x 50. The script's "area" stays unscaled,
    // as the transform below enlarges what it draws. The minimum of 1 keeps the image valid for an
    // empty area.
    const auto scale = juce::Component::getApproximateScaleFactorForComponent (&areaComponent);
    const auto size = (areaComponent.getLocalBounds().toFloat() * scale).toNearestInt();
    juce::Image image (juce::Image::ARGB, std::max (1, size.getWidth()), std::max (1, size.getHeight()), true);

    if (auto* recorder = objectAs<PanelCanvas> (canvas))
    {
        auto* state = new PlainObject;
        state->setProperty ("area", juce::Array<juce::var> { 0, 0, areaComponent.getWidth(), areaComponent.getHeight() });
        state->setProperty ("source", source->getName().toString());
        state->setProperty ("target", getTargetId());
        state->setProperty ("valid", isValid);

        callScriptNow (*source, paintRoutine, { canvas, state });
        recorder->flush();

        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        DrawActions::Handler::Iterator (recorder->getDrawHandler()).render (g, areaComponent);
    }

    return { image, scale };
}

void ComponentDragInfo::mouseDrag (const juce::MouseEvent& e)
{
    const auto previous = std::exchange (target, view.findScriptComponentAt (e.getEventRelativeTo (&view).getPosition()));

    // The script is asked about a target only when the pointer reaches another component, not on
    // every movement.
    if (previous == target)
        return;

    view.getContent().setDragState (getTargetId());
    // After a compilation the old script's function answers nothing, which is no.
    isValid = target != nullptr && (! hasValidityCheck || callScriptNow (*source, isValidFunction, { getTargetId() }).value_or (false));

    for (const auto& changed : { previous, target })
        if (changed != nullptr)
            changed->sendRepaintMessage();
}

void ComponentDragInfo::leaveSourceControl()
{
    // The bounds are converted while the old parent is still known. An area at (5, 5) in a control
    // at (40, 30) of the view moves to (45, 35), so it stays in place on screen. Once it is a
    // child of the view, further calls do nothing.
    if (auto* control = areaComponent.getParentComponent(); control != nullptr && control != &view)
    {
        const auto area = view.getLocalArea (control, areaComponent.getBounds());
        view.addChildComponent (areaComponent);
        areaComponent.setBounds (area);
    }
}

void ComponentDragInfo::stop() { dragCallback.call ({ isValid, getTargetId() }); }
} // namespace vexa
