/*
 * Compares the cost of painting two knobs of the product's interface, one drawn by a script
 * function and one from its filmstrip. The benchmark builds the plug-in, appends the drawing
 * function to the interface script, recompiles it and waits for that to end, and only then opens
 * the editor and looks up both knobs. Each pass of the timed loop paints both, so the ratio it
 * reports comes from the same conditions.
 */
#include "core/controller/MainController.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "frontend/FrontendProcessor.h"
#include "project/Halvane.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "support/TemporaryFolder.h"

#include <benchmark/benchmark.h>

namespace vexa::test
{
namespace
{
// Searches depth first and returns null if nothing matches. The parent itself is not tested.
juce::Component* findById (juce::Component& parent, const juce::String& id)
{
    for (auto* child : parent.getChildren())
        if (auto* found = child->getComponentID() == id ? child : findById (*child, id))
            return found;

    return nullptr;
}

/** The product's first knob drawn by a script function against its second, drawn from its filmstrip, in the same run. */
void scriptedKnobAgainstItsFilmstrip (benchmark::State& state)
{
    const TemporaryHome home;
    const juce::ScopedJuceInitialiser_GUI messageThread;
    const auto plugin = std::make_unique<FrontendProcessor> (project::describeProduct());
    plugin->prepareToPlay (44100.0, 512);

    auto* chain = plugin->getMainController().getMainSynthChain();
    auto& script = dynamic_cast<JavascriptProcessor&> (*ProcessorHelpers::findProcessorWithId (chain, "Interface"));
    auto* onInit = script.getSnippet (0);
    // The present script is kept and the look goes at its end, after the code that is already
    // there. The 4 pixel marker moves inside the ellipse: at width 100 it starts at 6 for a value
    // of 0 and at 90 for a value of 1, where it ends at the ellipse's right edge, 94.
    onInit->replaceContent (onInit->getSnippetAsFunction()
                            + "\nconst var look = Content.createLocalLookAndFeel();\n"
                              "look.registerFunction ('drawRotarySlider', function (g, obj) { g.fillAll (0xFF102030);"
                              " g.setColour (0xFF40C0FF); g.fillEllipse ([6, 6, obj.area[2] - 12, obj.area[3] - 12]);"
                              " g.setColour (0xFFFFFFFF); g.fillRect ([6 + (obj.area[2] - 16) * obj.valueNormalized, obj.area[3] / 2 - 2, 4, 4]); });\n"
                              "Content.getComponent ('WetInKnob').setLocalLookAndFeel (look);\n");

    bool compiled = false;
    script.compileScript ([&] (const auto&) { compiled = true; });

    // Messages have to keep running here, as the callback may depend on them; the flag is set
    // whatever the result of the compilation.
    while (! compiled)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    // Declared after the plug-in, so it is deleted before it.
    const std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    auto* scripted = findById (*editor, "WetInKnob");
    auto* filmstrip = findById (*editor, "LPWetKnob");

    if (scripted == nullptr || filmstrip == nullptr)
        return state.SkipWithError ("the knobs are missing");

    juce::Image image (juce::Image::ARGB, scripted->getWidth(), scripted->getHeight(), true);
    const auto paint = [&] (juce::Component& knob)
    {
        const auto start = juce::Time::getHighResolutionTicks();
        juce::Graphics g (image);
        knob.paintEntireComponent (g, false);
        return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
    };

    double scriptedSeconds = 0.0, filmstripSeconds = 0.0;

    for (auto _ : state)
    {
        scriptedSeconds += paint (*scripted);
        filmstripSeconds += paint (*filmstrip);
    }

    // The mean of one paint: 0.05 seconds over 2000 passes gives 25 us.
    state.counters["scripted us"] = scriptedSeconds * 1.0e6 / (double) state.iterations();
    state.counters["filmstrip us"] = filmstripSeconds * 1.0e6 / (double) state.iterations();
    state.counters["scripted / filmstrip"] = scriptedSeconds / filmstripSeconds;
}

BENCHMARK (scriptedKnobAgainstItsFilmstrip)->Unit (benchmark::kMicrosecond)->Iterations (2000);
} // namespace
} // namespace vexa::test
