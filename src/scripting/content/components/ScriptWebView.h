#pragma once

#include "scripting/content/ScriptComponent.h"

namespace vexa
{
class WebViewData;

/** Shows a web page, and lets it and the script call each other. The page's state lives with the controller, under the name. */
class ScriptWebView final : public ScriptComponent
{
public:
    static constexpr auto typeName = "ScriptWebView";

    enum Properties
    {
        enableCache = ScriptComponent::numProperties,
        enablePersistence,
        scaleFactorToZoom,
        enableDebugMode
    };

    ScriptWebView (Content&, const juce::ValueTree& node);
    ~ScriptWebView() override;

    juce::Identifier getObjectName() const override { return typeName; }
    WebViewData& getData() const noexcept { return *data; }

    void setIndexFile (const juce::var& fileObject);
    void bindCallback (const juce::String& name, const juce::var& function);

    /** These two reach the page later, on the message thread and in order. */
    void callFunction (const juce::String& name, const juce::var& argument);
    void evaluate (const juce::String& identifier, const juce::String& code);

    /** With the cache off, forgets the bound functions and the code that new views would replay. */
    void reset();

private:
    void applyProperty (int index, const juce::var&, juce::NotificationType) override;

    const juce::ReferenceCountedObjectPtr<WebViewData> data;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptWebView)
};
} // namespace vexa
