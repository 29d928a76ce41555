/*
 * Builds a browser from a page's shared data, and builds it anew on refresh(). The constructor
 * joins the data's views and posts the first refresh(), so the browser appears one turn of the
 * message loop later. Until then view is null and each method has to allow for that. A scale goes
 * out through the data, which calls evaluate() on every view, this one included.
 */
#include "ui/widgets/web/WebViewWrapper.h"

#include "base/async/DelayedFunctionCaller.h"
#include "base/async/SafeAsyncCall.h"

namespace vexa
{
namespace
{
/** The brace goes on a line of its own, so that a script ending in a line comment does not swallow it. */
juce::String onceLoaded (const juce::String& script)
{
    return "document.addEventListener('DOMContentLoaded', function() { " + script + "\n}, false);";
}
} // namespace

WebViewWrapper::WebViewWrapper (WebViewData::Ptr pageData) : data (std::move (pageData))
{
    data->views.add (this);
    SafeAsyncCall::callAsync (*this, [] (WebViewWrapper& wrapper) { wrapper.refresh(); });
}

WebViewWrapper::~WebViewWrapper() { data->views.remove (this); }

void WebViewWrapper::refresh()
{
    const SafePointer focused (getCurrentlyFocusedComponent());

    // The function holds a reference to the data, so the data lives as long as the browser may ask
    // for files.
    view = std::make_unique<PlatformWebView> (
        [page = data] (const juce::String& path)
        { return page->getResourceMode() != WebViewData::ResourceMode::None ? page->lookupResource (path) : WebViewData::Resource(); },
        data->enableDebugMode);

    // Scripts, callbacks and scale all come before load(), since they reach only pages that are
    // loaded afterwards.
    for (const auto& script : data->getPersistentScripts())
        view->addInitScript (onceLoaded (script));

    for (const auto& [name, callback] : data->getCallbacks())
        if (callback)
            view->bind (name, callback);

    addAndMakeVisible (*view);
    applyScaleFactor (getApproximateScaleFactorForComponent (this));
    view->load();

    // A new browser takes the keyboard focus.
    if (focused != nullptr)
        new DelayedFunctionCaller (
            [focused]
            {
                if (focused != nullptr && focused->isShowing())
                    focused.getComponent()->grabKeyboardFocus();
            },
            100);
}

void WebViewWrapper::applyScaleFactor (float scale)
{
    // A scale of 1.5 gives document.body.style.zoom = 1.5;. Under its fixed key, only the latest
    // scale is kept for later views.
    const auto script = data->scaleFactorToZoom ? "document.body.style.zoom = " + juce::String (scale) + ";"
                                                : "window.resizeTo(" + juce::String (getWidth()) + ", " + juce::String (getHeight()) + ");";
    data->evaluate ("scaleFactor", script);

    // The call above reaches pages that are already there. This one covers the page still to be
    // loaded, whose body does not exist before DOMContentLoaded.
    if (view != nullptr)
        view->addInitScript (onceLoaded (script));

    resized();
}

void WebViewWrapper::evaluate (const juce::String& script)
{
    if (view != nullptr)
        view->evaluate (script);
}

void WebViewWrapper::resized()
{
    if (view != nullptr)
        view->setBounds (getLocalBounds());
}
} // namespace vexa
