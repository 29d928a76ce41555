/*
 * Connects a script with a web page whose state is a WebViewData, fetched from the controller by
 * the component's name. Properties and methods pass on to that object, so the component itself
 * holds little more than a counted reference to it. A call from the page runs the bound script
 * function at once, under the script lock, and returns its answer. A call to the page is queued
 * for the message thread, and the script doesn't wait for it.
 */
#include "scripting/content/components/ScriptWebView.h"

#include "core/controller/CodeHandler.h"
#include "core/controller/LockHelpers.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "scripting/content/ContentSeams.h"
#include "ui/widgets/web/WebViewData.h"

namespace vexa
{
ScriptWebView::ScriptWebView (Content& parent, const juce::ValueTree& node)
    : ScriptComponent (parent, node), data (getMainController()->getOrCreateWebViewData<WebViewData> (getName()))
{
    // The controller owns the data, and outlives every view of it.
    data->setErrorFunction (
        [mc = getMainController()] (const juce::String& message)
        { mc->getConsoleHandler().writeToConsole (message, MainController::CodeHandler::Level::Error, mc->getMainSynthChain()); });

    addProperties (
        { { "enableCache", false }, { "enablePersistence", true }, { "scaleFactorToZoom", true }, { "enableDebugMode", false } });
    setDefaults ({ { width, 200 }, { height, 100 }, { saveInPreset, false } });

    setHidden ({ saveInPreset, macroControl, min, max, defaultValue, pluginParameterName, text, tooltip, useUndoManager, processorId,
                 parameterId, isMetaParameter, linkedTo, automationID });

    addMethod<&ScriptWebView::setIndexFile> ("setIndexFile");
    addMethod<&ScriptWebView::bindCallback> ("bindCallback");
    addMethod<&ScriptWebView::callFunction> ("callFunction");
    addMethod<&ScriptWebView::evaluate> ("evaluate");
    addMethod<&ScriptWebView::reset> ("reset");
}

ScriptWebView::~ScriptWebView() = default;

void ScriptWebView::applyProperty (int index, const juce::var& newValue, juce::NotificationType notification)
{
    // Only these four concern the page. The base class gets each property afterwards, these
    // included.
    switch (index)
    {
        case enableCache: data->setCacheEnabled (newValue); break;
        case enablePersistence: data->setPersistenceEnabled (newValue); break;
        case scaleFactorToZoom: data->setScaleFactorToZoom (newValue); break;
        case enableDebugMode: data->setDebugModeEnabled (newValue); break;
        default: break;
    }

    ScriptComponent::applyProperty (index, newValue, notification);
}

void ScriptWebView::setIndexFile (const juce::var& fileObject)
{
    if (const auto* file = objectAs<ObjectWithFile> (fileObject))
        data->setIndexFile (file->getFile());
    else
        reportSoftError ("setIndexFile must be called with a file object");
}

void ScriptWebView::bindCallback (const juce::String& name, const juce::var& function)
{
    // Shared with the lambda below, which is stored in the page data and can outlast both this
    // method and the component.
    auto slot = std::make_shared<ScriptCallbackSlot>();
    // The 1 is the number of arguments, matching the single value that the lambda passes on.
    slot->set (*this, function, 1, "webViewCallback", ScriptHost::Priority::High);

    data->bindCallback (name,
                        [slot, mc = getMainController()] (const juce::var& arguments)
                        {
                            // The page calls from the message thread, where a compilation must not replace the engine meanwhile.
                            const LockHelpers::ScopedTypeLock lock (mc, LockHelpers::Type::ScriptLock);
                            juce::var answer;
                            const auto holder = slot->get();
                            // The page gets an empty value when the slot holds no function or when
                            // the call fails.
                            return holder != nullptr && holder->callSynchronously (&arguments, 1, &answer).wasOk() ? answer : juce::var();
                        });
}

void ScriptWebView::callFunction (const juce::String& name, const juce::var& argument)
{
    // The clone gives the message thread a value of its own, since the script may change its
    // object before the call runs. The captured pointer keeps the page data alive until then, even
    // if the component is gone.
    juce::MessageManager::callAsync ([page = data, name, copy = cloneValue (argument)] { page->callFunction (name, copy); });
}

void ScriptWebView::evaluate (const juce::String& identifier, const juce::String& code)
{
    // Strings are captured by value, so no clone is needed as in callFunction.
    juce::MessageManager::callAsync ([page = data, identifier, code] { page->evaluate (identifier, code); });
}

void ScriptWebView::reset() { data->reset(); }
} // namespace vexa
