#pragma once

#include "ui/widgets/web/WebViewData.h"

namespace vexa
{
/** Shows the page of a WebViewData, from the next turn of the message loop on. */
class WebViewWrapper final : public juce::Component
{
public:
    explicit WebViewWrapper (WebViewData::Ptr);
    ~WebViewWrapper() override;

    /** Starts again with a new browser, which gets the data's current callbacks and scripts. */
    void refresh();

    /** Reaches every view of the data. */
    void applyScaleFactor (float scale);

    /** In this view only. */
    void evaluate (const juce::String& script);

    void resized() override;

private:
    const WebViewData::Ptr data;
    std::unique_ptr<PlatformWebView> view;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WebViewWrapper)
};
} // namespace vexa
