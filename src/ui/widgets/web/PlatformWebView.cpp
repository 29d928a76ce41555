/*
 * Passes each call on to a native browser, or drops it where none could be made. A bound function
 * becomes a script that posts an id, the name and the arguments as JSON. handleCall() looks the
 * name up, runs the function and evaluates a script that resolves the promise waiting under that
 * id. Scripts and bindings have to be in place before load(), as a page already running does not
 * get them.
 */
#include "ui/widgets/web/PlatformWebView.h"

#include "base/async/SafeAsyncCall.h"
#include "base/values/Json.h"

#if __has_include(<webkit2/webkit2.h>)
#include "ui/widgets/web/WebKitBrowser.h"
#else
// Takes the browser's place where the WebKit headers are not there. Since create() gives null, the
// null checks below keep its other methods from being reached.
class vexa::PlatformWebView::Browser : public juce::Component
{
public:
    static std::unique_ptr<Browser> create (PlatformWebView&, bool) { return nullptr; }
    void addInitScript (const juce::String&) {}
    void evaluate (const juce::String&) {}
    void load() {}
};
#endif

namespace vexa
{
namespace
{
/** A call is posted as JSON, and its promise waits until the answer is evaluated. */
constexpr auto bridgeScript = R"(
window.__vexa = {
    pending: new Map(),
    nextId: 0,
    call(name, args) {
        return new Promise(resolve => {
            this.pending.set(++this.nextId, resolve);
            window.webkit.messageHandlers.vexa.postMessage(JSON.stringify({ id: this.nextId, name, args }));
        });
    },
    answer(id, value) {
        this.pending.get(id)?.(value);
        this.pending.delete(id);
    }
};)";

} // namespace

PlatformWebView::PlatformWebView (FetchFunction fetchFunction, bool enableDeveloperTools)
    : fetch (std::move (fetchFunction)), browser (Browser::create (*this, enableDeveloperTools))
{
    addAndMakeVisible (browser.get());
    addInitScript (bridgeScript);
}

PlatformWebView::~PlatformWebView() = default;

void PlatformWebView::addInitScript (const juce::String& script)
{
    if (browser != nullptr)
        browser->addInitScript (script);
}

// The name is written as a JSON string, so quotes in it cannot break the script. "getValue"
// becomes window["getValue"] = (...args) => window.__vexa.call("getValue", args). Binding a name
// again replaces its function.
void PlatformWebView::bind (const juce::String& name, Function function)
{
    const auto literal = toJson (name);
    functions[name] = std::move (function);
    addInitScript ("window[" + literal + "] = (...args) => window.__vexa.call(" + literal + ", args);");
}

void PlatformWebView::load()
{
    if (browser != nullptr)
        browser->load();
}

void PlatformWebView::evaluate (const juce::String& script)
{
    if (browser != nullptr)
        browser->evaluate (script);
}

void PlatformWebView::resized()
{
    if (browser != nullptr)
        browser->setBounds (getLocalBounds());
}

void PlatformWebView::handleCall (const juce::String& json)
{
    const auto call = parseJson (json);
    const auto found = functions.find (call["name"].toString());

    if (found == functions.end())
        return;

    // The function may have the interface rebuilt, and this view with it.
    const SafePointer alive (this);
    // Runs a copy, because deleting this view also destroys the map, and with it the function that
    // would still be running.
    const auto result = Function (found->second) (call["args"]);

    if (alive != nullptr)
        evaluate ("window.__vexa.answer(" + juce::String ((int) call["id"]) + ", " + toJsonOrNull (result) + ");");
}
} // namespace vexa
