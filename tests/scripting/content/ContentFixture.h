/*
 * Builds a controller with one scripted interface and one gain effect, and gives tests short
 * helpers to compile code, run more of it and read the result. compile() has to come first, as it
 * creates the engine that run(), evaluate() and what builds on them use. Callbacks collect in the
 * module's queue until takeCalls() runs them and then reads and empties the script's own list of
 * calls. The fixture's two pointers refer to processors in the controller's chains and are good
 * for as long as those processors stay there.
 */
#pragma once

#include "base/values/Json.h"
#include "core/processors/data/ProcessorWithExternalData.h"
#include "core/support/TestController.h"
#include "core/support/TestModules.h"
#include "scripting/api/FileSystem.h"
#include "scripting/content/ProcessorWithScriptingContent.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace vexa::test
{
/** The least that a module needs to have a scripted interface. Queued callbacks wait for runQueued(). */
struct InterfaceModule final : MidiProcessor, ScriptHost, ProcessorWithScriptingContent, ProcessorWithDynamicExternalData
{
    // createContent() waits for the body because it is handed this object, whose bases and members
    // are complete by then.
    InterfaceModule (MainController* controller, const juce::String& moduleId)
        : MidiProcessor (controller, moduleId),
          ProcessorWithScriptingContent (static_cast<Processor&> (*this)),
          ProcessorWithDynamicExternalData (controller)
    {
        createContent (this);
    }

    // Cleans up while this class's overrides and members still exist. The base destructors would
    // run too late for that.
    ~InterfaceModule() override { dropEngineAndContent(); }

    /** As the module's end does: the engine goes, and with it the content, unless something else holds that. */
    void dropEngineAndContent()
    {
        // The destructor calls this again after a test has already done so, hence the check.
        if (auto* content = getScriptingContent())
            content->releaseComponentCallbacks();

        // Queued tasks go before the engine, since they are callbacks that would run in it.
        queued.clear();
        engine = nullptr;
        releaseContent();
    }

    // Replaces the engine and runs the code as onInit. The components let go of their callbacks
    // before the old engine is destroyed, and the global objects are added before the code that
    // uses them. endInitialization() is reached even if the code fails, and the failure is
    // returned to the caller.
    juce::Result compile (const juce::String& code)
    {
        auto& ui = *getScriptingContent();
        ui.releaseComponentCallbacks();
        engine = std::make_unique<VexaJavascriptEngine> (this);
        engine->addNativeObject ("Content", &ui);

        if (addObjects != nullptr)
            addObjects (*engine);

        // Declares onControl with two parameters before the code that defines its body is run.
        engine->createCallback ("onControl", 2, 0.0);

        ui.beginInitialization();
        const auto result = engine->runCode (code);
        ui.endInitialization();
        return result;
    }

    void runQueued()
    {
        // Takes the queue out before running it. A task that queues another then adds to a fresh
        // vector, which waits for the next call and cannot disturb this loop.
        for (const auto& task : std::exchange (queued, {}))
        {
            const auto result = task();
            EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        }
    }

    juce::Identifier getType() const override { return "ScriptProcessor"; }
    juce::String getDescription() const override { return {}; }
    void processVexaEvent (VexaEvent&) override {}
    // An attribute's index is the index of a component, so setting an attribute is setting a
    // component's value.
    float getAttribute (int index) const override { return getComponentValue (index); }
    void setInternalAttribute (int index, float value) override { setComponentValue (index, value); }

    // onControl is the one callback that compile() creates, so its index is 0.
    int getControlCallbackIndex() const override { return 0; }
    VexaJavascriptEngine* getScriptEngine() override { return engine.get(); }
    // The priority is ignored: tasks run in the order in which they came.
    void enqueueCallback (Task task, Priority) override { queued.push_back (std::move (task)); }
    void handleSoftError (const juce::String& message) override { softErrors.add (message); }
    bool listensForSoftErrors() const noexcept override { return true; }

    // Null until the first compile() and again after dropEngineAndContent().
    std::unique_ptr<VexaJavascriptEngine> engine;
    std::function<void (VexaJavascriptEngine&)> addObjects; ///< More global objects for each compilation.
    std::vector<Task> queued;
    juce::StringArray softErrors;
};

/** An interface and a gain effect called "Gain". The control callback notes the name of each component that calls it. */
class ContentFixture : public testing::Test
{
protected:
    ContentFixture()
    {
        // Both type names must be registered before addModule() can ask for them.
        registerTestModules (controller.getModuleRegistry());
        controller.getModuleRegistry().add<InterfaceModule> ("ScriptProcessor");
        gain = &addModule<GainEffect> (controller.getMainSynthChain()->getEffectChain(), "SimpleGain", "Gain");
        module = &addModule<InterfaceModule> (controller.getMainSynthChain()->getMidiProcessorChain(), "ScriptProcessor", "Interface");
    }

    /** What compile() puts before the code. */
    static constexpr auto preamble = "var calls = []; var lastValue;\n";

    // Puts the preamble in front and onControl behind the test's code. Positions in the script are
    // therefore shifted by the length of the preamble.
    void compile (const juce::String& code)
    {
        const auto result = module->compile (preamble + code + "\nfunction onControl(c, v) { calls.push(c.getId()); lastValue = v; }");
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    }

    void run (const juce::String& code)
    {
        const auto result = module->engine->runCode (code);
        EXPECT_TRUE (result.wasOk()) << code << ": " << result.getErrorMessage();
    }

    juce::var evaluate (const juce::String& expression)
    {
        auto result = juce::Result::ok();
        const auto value = module->engine->evaluate (expression, &result);
        EXPECT_TRUE (result.wasOk()) << expression << ": " << result.getErrorMessage();
        return value;
    }

    /** Gives each later compilation the script processors' "FileSystem", whose file objects the components take. */
    void addFileSystem()
    {
        module->addObjects = [this] (VexaJavascriptEngine& engine)
        { engine.addApiClass (new ScriptingApi::FileSystem (module, controller)); };
    }

    double number (const juce::String& expression) { return evaluate (expression); }
    std::string text (const juce::String& expression) { return evaluate (expression).toString().toStdString(); }

    /** The calls since it was last asked. */
    std::string takeCalls()
    {
        // Running the queue has to come first, as the callbacks are what fills the list. Emptying
        // it afterwards keeps one check's calls out of the next.
        module->runQueued();
        const auto calls = text ("calls.join(' ')");
        run ("calls = [];");
        return calls;
    }

    Content& content() const { return *module->getScriptingContent(); }

    template <typename Type = ScriptComponent>
    Type& get (const juce::Identifier& name) const
    {
        if (auto* component = dynamic_cast<Type*> (content().getComponentByName (name).get()))
            return *component;

        // A wrong name or a wrong type throws, so the test stops here instead of going on with a
        // null reference.
        throw std::runtime_error ("No such component: " + name.toString().toStdString());
    }

    /** As the user or the host would. */
    void turn (const juce::Identifier& name, float value) const
    {
        module->setAttribute (content().getComponentIndex (name), value, juce::dontSendNotification);
    }

    TestController controller;
    GainEffect* gain = nullptr;
    InterfaceModule* module = nullptr;
};
} // namespace vexa::test
