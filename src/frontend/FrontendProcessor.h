#pragma once

#include "base/files/ValueTreeReader.h"
#include "frontend/FrontendPrompts.h"
#include "frontend/PluginParameterAudioProcessor.h"
#include "frontend/Product.h"
#include "ui/widgets/dialogs/ThreadWithQuasiModalProgressWindow.h"

namespace vexa
{
class ScriptedControlAudioParameter;
struct RestoredValues;

/** The plug-in: a product's data brought to life in the runtime.

    Whatever goes wrong while it is made is shown in the window's overlay; the host always gets an instance.
*/
class FrontendProcessor final : public PluginParameterAudioProcessor, public ThreadWithQuasiModalProgressWindow::Holder
{
public:
    explicit FrontendProcessor (const Product&);
    ~FrontendProcessor() override;

    FrontendPrompts& getPrompts() noexcept { return prompts; }

    double getTailLengthSeconds() const override { return tailLengthSeconds; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    /** Any thread. A restored state is carried out on the restorer's thread and heard as StateRestorer says; the host
        reads its parameters and state as restored at once. One that can't be read changes nothing. */
    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    /** These throw a juce::String. */
    void restorePools (const Product&);
    void restoreExternalFiles (const juce::ValueTree&);
    void installUserPresets (Product::Data);

    void addHostParameters();
    juce::ValueTree exportState();
    void restoreState (const juce::ValueTree&);
    void applyRestoredState (const juce::MemoryBlock&);
    void takeValuesSetDuringRestore (std::uint64_t restore);

    const double tailLengthSeconds;
    FrontendPrompts prompts;
    std::mutex stateLock;
    ValueTreeReader stateReader;
    std::vector<ScriptedControlAudioParameter*> scriptedParameters; // the host's, which own them
    std::vector<std::string> parameterControlIds;                  // of each of them, in the same order
    std::string interfaceId;
    std::unique_ptr<RestoredValues> restoredValues;
};
} // namespace vexa
