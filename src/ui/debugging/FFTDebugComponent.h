#pragma once

#include "base/async/PooledUIUpdater.h"
#include "scripting/objects/ScriptFFT.h"
#include "ui/widgets/controls/ComponentForDebugInformation.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa::ScriptingObjects
{
/** The spectrograms of one FFT object in the debugger: the input's, above the output's while the inverse transform is
    on, stretched over the component. Message thread; repaints on every tick of the updater.
*/
class ScriptFFT::FFTDebugComponent final : public juce::Component, public ComponentForDebugInformation, public PooledUIUpdater::SimpleTimer
{
public:
    FFTDebugComponent (ScriptFFT&, const juce::String& codeExpression, ApiProviderBase::Holder*, PooledUIUpdater*);

    void timerCallback() override { repaint(); }
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::ResizableCornerComponent& getResizer() noexcept { return resizer; }

private:
    juce::ResizableCornerComponent resizer { this, nullptr };
};
} // namespace vexa::ScriptingObjects
