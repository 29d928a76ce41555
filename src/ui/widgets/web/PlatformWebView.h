#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** A browser whose files all come from a function. Message thread.

    It runs on WebKitGTK, which is loaded when the first one is made. Where that is not to be had, it is an empty component that
    ignores every call.
*/
class PlatformWebView final : public juce::Component
{
public:
    struct Resource
    {
        juce::String mimeType;
        juce::MemoryBlock data;
    };

    using FetchFunction = std::function<Resource (const juce::String& path)>;

    /** From the array of arguments to the value with which the page's promise is resolved. */
    using Function = std::function<juce::var (const juce::var&)>;

    PlatformWebView (FetchFunction, bool enableDeveloperTools);
    ~PlatformWebView() override;

    /** These two hold for every page that is loaded afterwards. */
    void addInitScript (const juce::String&);
    void bind (const juce::String& name, Function);

    /** Asks for "/". */
    void load();
    void evaluate (const juce::String& script);

    void resized() override;

private:
    class Browser;

    void handleCall (const juce::String& json);

    const FetchFunction fetch;
    std::map<juce::String, Function> functions;
    std::unique_ptr<Browser> browser;
};
} // namespace vexa
