#pragma once

#include "base/valuetree/Listeners.h"
#include "ui/style/look_and_feel/GlobalVexaLookAndFeel.h"
#include "ui/widgets/layout/ZoomableViewport.h"

namespace vexa
{
/** A zoomable canvas under a bar of buttons, which a subclass fills. */
class WrapperWithMenuBarBase : public juce::Component, public ZoomableViewport::ZoomListener, public juce::Timer
{
public:
    /** Mixed into a button whose look depends on the content. It is asked ten times a second. */
    struct ButtonWithStateFunction
    {
        virtual ~ButtonWithStateFunction() = default;
        virtual bool hasChanged() = 0;
    };

    explicit WrapperWithMenuBarBase (std::unique_ptr<juce::Component> content);

    /** Fills the bar, which has been emptied. */
    virtual void rebuildAfterContentChange() = 0;
    virtual bool isContentValid() const { return true; }

    /** Each child has an "ID", and a "Value" of entries between semicolons. */
    virtual juce::ValueTree getBookmarkValueTree() = 0;
    virtual void bookmarkUpdated (const juce::StringArray& entries) = 0;

    /** Returns the index of the bookmark to select, or -1. */
    virtual int createNewBookmark() { return -1; }

    /** The item keeps its size. */
    void addActionButton (std::unique_ptr<juce::Component>);
    void addSpacer();
    void addBookmarkComboBox();

    ZoomableViewport& getCanvas() noexcept { return canvas; }

    /** Called with the content after every layout. */
    std::function<void (juce::Component*)> layoutFunction;

    void paint (juce::Graphics&) override;
    void resized() override;
    void zoomChanged (float) override {}
    void timerCallback() override;

private:
    void refreshBookmarks();
    void bookmarkPicked();

    GlobalVexaLookAndFeel laf;
    ZoomableViewport canvas;
    juce::OwnedArray<juce::Component> actionButtons;
    SafePointer<juce::ComboBox> bookmarkBox;
    valuetree::ChildListener bookmarkListener;
};
} // namespace vexa
