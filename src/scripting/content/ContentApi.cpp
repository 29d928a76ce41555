/*
 * Registers the script methods on a content object and adapts script calls to C++.
 * Content::addApiMethods names each method and hands it to Api::add, which wraps the function so
 * that a call finds its Content again, passes the arguments along and turns the result into a
 * script value. Short methods are lambdas that forward to Content, while longer ones are static
 * functions of Api. The object-creating methods share one path through the controller's factories,
 * looked up by the method's own name.
 */
#include "base/async/DelayedFunctionCaller.h"
#include "base/platform/DeviceSimulator.h"
#include "base/text/Regex.h"
#include "scripting/content/ProcessorWithScriptingContent.h"

namespace vexa
{
/** The content's script methods, but for those that add components. Unlike an ApiClass's, they take any number of arguments. */
struct Content::Api
{
    // Wraps the call's arguments so that a method can read an index the script did not supply. It
    // is passed by value and is as cheap as a reference.
    struct Arguments
    {
        /** Void for one that is missing. */
        const juce::var& operator[] (int index) const noexcept { return getArgument (call, index); }
        // The number the script really passed, which tells a missing argument from one passed as
        // undefined.
        int size() const noexcept { return call.numArguments; }

        // Refers to the caller's argument array, so an Arguments must not be kept beyond the call,
        // for instance in a delayed callback.
        const juce::var::NativeFunctionArgs& call;
    };

    // The function must accept a Content& and an Arguments; its return type decides what the
    // script receives. The wrapper stores a copy of the function, so whatever a lambda captures
    // must stay valid as long as the method does.
    template <typename Function>
    static void add (Content& target, const char* methodName, Function function)
    {
        target.setMethod (methodName,
                          [function] (const juce::var::NativeFunctionArgs& call) -> juce::var
                          {
                              // The content is taken from the object of the call, not captured
                              // from target, so the method holds no pointer to it. A call on some
                              // other object, or on a content without an owner, does nothing and
                              // gives undefined.
                              if (auto* content = objectAs<Content> (call.thisObject); content != nullptr && content->getOwner() != nullptr)
                              {
                                  // Decided at compile time, because a void result cannot be
                                  // passed to toScript. A void method falls through to the
                                  // undefined below.
                                  if constexpr (std::is_void_v<std::invoke_result_t<Function, Content&, Arguments>>)
                                      function (*content, Arguments { call });
                                  else
                                      return binding::toScript (function (*content, Arguments { call }));
                              }

                              return juce::var::undefined();
                          });
    }

    static ScriptComponent::Ptr getComponent (Content& content, Arguments args)
    {
        // Looks up a name when there is exactly one argument. With none or two, the component
        // stays null and the call ends in the soft error below.
        const auto component = args.size() == 1 ? content.getComponentByName (toIdentifier (args[0])) : nullptr;

        if (component == nullptr)
            content.reportSoftError ("Component with name " + args[0].toString() + " wasn't found.");

        return component;
    }

    static juce::var getAllComponents (Content& content, Arguments args)
    {
        auto found = content.getComponents();

        // The pattern ".*" would match every name, so the regex search is skipped for it.
        // Otherwise components whose name has no match are dropped from the local list.
        if (const auto pattern = args[0].toString(); pattern != ".*")
            std::erase_if (found, [&] (const auto& component) { return ! regexSearch (pattern, component->getName().toString()); });

        return args.size() == 1 ? toScriptArray (found) : juce::var::undefined();
    }

    static void setPropertiesFromJSON (Content& content, Arguments args)
    {
        // The loop does not stop at a match, so components that share the name all get the
        // properties. An unknown name changes nothing and reports nothing.
        for (const auto& component : content.getComponents())
            if (component->getName().toString() == args[0].toString())
                component->setPropertiesFromJSON (args[1]);
    }

    /** A preset that cannot be read or written raises no script error. */
    static void reportFailure (const Content& content, const juce::Result& result)
    {
        if (result.failed())
            content.reportSoftError (result.getErrorMessage());
    }

    // Removes the values a script has stored on the content object but keeps its methods, so that
    // the script can go on calling them.
    static void clear (Content& content, Arguments)
    {
        auto& members = content.getProperties();

        // Runs backwards because removing an entry shifts those after it: after removing index 3
        // of 5, the next index, 2, is still the right one.
        for (int i = members.size(); --i >= 0;)
            if (! members.getValueAt (i).isMethod())
                members.remove (members.getName (i));
    }

    static void setSuspendTimerCallback (Content& content, Arguments args)
    {
        // A value that is not callable leaves the earlier callback in place rather than clearing
        // it.
        if (! isCallableObject (args[0]))
            return;

        WeakCallbackHolder callback (content.getScriptHost(), nullptr, args[0], 1);
        // The holder is weak by default. A function written inline in the call may have no other
        // owner, so it is held strongly here.
        callback.holdCallableStrongly();

        // Taken once the holder is ready, so that the lock covers nothing but the assignment.
        const std::scoped_lock guard (content.callbackLock);
        content.suspendCallback = callback;
    }

    static void callAfterDelay (Content& content, Arguments args)
    {
        WeakCallbackHolder callback (content.getScriptHost(), nullptr, args[1], 0);
        callback.holdCallableStrongly();

        // The optional third argument becomes the callback's source object; with two arguments
        // none is set.
        if (args.size() == 3)
            callback.setSourceObject (args[2].getObject());

        // The lambda holds a copy of the callback, since the local one is gone when the delay
        // ends. Delays below 1 are raised to 1, so 0 and -20 both give 1.
        new DelayedFunctionCaller ([callback] { callback.callWithArgs (nullptr, 0); }, std::max (1, (int) args[0]));
    }

    static void showModalTextInput (Content& content, Arguments args)
    {
        // Sent asynchronously, so the script carries on without waiting for the text; the answer
        // arrives through the second argument.
        content.textInputBroadcaster.sendMessage (juce::sendNotificationAsync,
                                                  new TextInputData (*content.controller, content.getScriptHost(), args[0], args[1]));
    }

    // Gives [x, y, width, height]. A true argument selects the total area; false or a missing one
    // selects the user area. Away from the message thread the numbers come from the last snapshot.
    static juce::var getScreenBounds (Content& content, Arguments args)
    {
        const auto desktop = content.getDesktopState();
        const auto area = args[0] ? desktop.totalArea : desktop.userArea;
        return juce::Array<juce::var> { area.getX(), area.getY(), area.getWidth(), area.getHeight() };
    }

    static int isMouseDown (Content&, Arguments)
    {
        const auto modifiers = juce::ModifierKeys::getCurrentModifiers();
        // The left button is tested first, so 1 is also the answer when both are down; 2 means
        // right without left, and 0 means neither.
        return modifiers.isLeftButtonDown() ? 1 : modifiers.isRightButtonDown() ? 2 : 0;
    }

    static void makeFullScreenInterface (Content& content, Arguments)
    {
        // Goes through makeFrontInterface, so the limits that setWidth and setHeight apply do not
        // affect the device's resolution.
        const auto screen = DeviceSimulator::getDisplayResolution();
        content.makeFrontInterface (screen.getWidth(), screen.getHeight());
    }

    static juce::var createObject (Content& content, const char* methodName, const juce::String& argument)
    {
        const auto& creators = content.getFactories().objectCreators;
        const auto creator = creators.find (methodName);
        // A creator that is not registered gives undefined, as ContentFactories promises, and the
        // script continues.
        const auto object = creator != creators.end() ? creator->second (content, argument) : juce::var::undefined();

        // An object that also listens for screenshots is registered here, so that createScreenshot
        // can prepare it and wait for it before the picture is made.
        if (auto* listener = objectAs<ScreenshotListener> (object))
            content.addScreenshotListener (listener);

        return object;
    }
};

void Content::addApiMethods()
{
    using Args = Api::Arguments;
    // Methods are registered on this content under the exact names that scripts use, so changing a
    // string breaks the scripts that call it.
    const auto add = [this] (const char* methodName, auto function) { Api::add (*this, methodName, function); };

    // In this order, which a script sees when it walks the object's keys.
    const auto create = [] (const char* creator) { return [creator] (Content& c, Args args) { return Api::createObject (c, creator, args[0]); }; };

    add ("setContentTooltip", [] (Content& c, Args args) { c.tooltip.set (args[0]); });
    add ("setToolbarProperties", [] (Content&, Args) {}); // older scripts call it; it has no effect
    add ("setHeight", [] (Content& c, Args args) { c.setHeight (args[0]); });
    add ("setWidth", [] (Content& c, Args args) { c.setWidth (args[0]); });
    add ("createScreenshot", [] (Content& c, Args args) { c.createScreenshot (args[0], args[1], args[2]); });
    add ("addVisualGuide", [] (Content& c, Args args) { c.addVisualGuide (args[0], args[1]); });
    add ("makeFrontInterface", [] (Content& c, Args args) { c.makeFrontInterface (args[0], args[1]); });
    add ("makeFullScreenInterface", Api::makeFullScreenInterface);
    add ("showModalTextInput", Api::showModalTextInput);
    add ("setName", [] (Content& c, Args args) { c.name.set (args[0]); });
    add ("getComponent", Api::getComponent);
    add ("getAllComponents", Api::getAllComponents);
    add ("setPropertiesFromJSON", Api::setPropertiesFromJSON);
    add ("setValuePopupData", [] (Content& c, Args args) { c.valuePopupData.set (args[0]); });
    // The preset functions return a juce::Result, which reportFailure turns into a soft error; the
    // script itself gets undefined.
    add ("storeAllControlsAsPreset", [] (Content& c, Args args) { Api::reportFailure (c, c.storeAllControlsAsPreset (args[0])); });
    add ("restoreAllControlsFromPreset", [] (Content& c, Args args) { Api::reportFailure (c, c.restoreAllControlsFromPreset (args[0])); });
    add ("setUseHighResolutionForPanels", [] (Content& c, Args args) { c.useHighResolutionForPanels = args[0]; });
    add ("setColour", [] (Content&, Args) {}); // older scripts call it; it has no effect
    add ("clear", Api::clear);
    add ("isCtrlDown", [] (Content&, Args) { return juce::ModifierKeys::getCurrentModifiers().isCtrlDown(); });
    add ("createPath", create ("createPath"));
    add ("createShader", create ("createShader"));
    add ("setSuspendTimerCallback", Api::setSuspendTimerCallback);
    add ("setKeyPressCallback", [] (Content& c, Args args) { c.setKeyPressCallback (args[0], args[1]); });
    add ("createMarkdownRenderer", create ("createMarkdownRenderer"));
    add ("createSVG", create ("createSVG"));
    add ("getScreenBounds", Api::getScreenBounds);
    add ("getCurrentTooltip", [] (Content& c, Args) { return c.getDesktopState().tooltip; });
    add ("createLocalLookAndFeel", create ("createLocalLookAndFeel"));
    add ("isMouseDown", Api::isMouseDown);
    add ("getComponentUnderMouse", [] (Content& c, Args) { return c.getDesktopState().componentUnderMouse; });
    add ("callAfterDelay", Api::callAfterDelay);
    // Gives an empty string while no drag is under way.
    add ("getComponentUnderDrag", [] (Content& c, Args) { return c.dragState.get().value_or (juce::String()); });
    // Without a drag under way there is no image to refresh, whatever a view would answer.
    add ("refreshDragImage",
         [] (Content& c, Args) { return c.dragState.get() && c.offerDragAction (DragAction::RefreshImage, nullptr, {}); });
}
} // namespace vexa
