/*
 * Tests the completion tokens offered for scripts, from single tokens up to a collection that
 * rebuilds itself. The first tests build tokens by hand and check their text, matching, look and
 * link. The next ones compile a script, run a provider over it once and look at the texts it adds,
 * so the compile has to come before the run. The last ones cover rebuilds in a TokenCollection, a
 * run that is told to stop, and the engine's shutdown, where they wait with a time limit because
 * the work goes on outside the test's own flow.
 */
#include "scripting/processors/ScriptFixture.h"
#include "core/controller/files/FrontendHandler.h"
#include "scripting/graphics/GraphicsRegistration.h"
#include "scripting/graphics/ScriptedLookAndFeel.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"
#include "support/TimeLimits.h"
#include "ui/debugging/TokenProvider.h"

namespace vexa
{
namespace
{
using Provider = VexaJavascriptEngine::TokenProvider;

// Keeps the order and any duplicates of the list, so a result can be compared as a whole as well
// as searched.
juce::StringArray textsOf (const vxed::TokenCollection::Token::List& tokens)
{
    juce::StringArray texts;

    for (auto* token : tokens)
        texts.add (token->text);

    return texts;
}

class TokenProviderTest : public test::ScriptFixture
{
protected:
    // Makes one complete run on the calling thread with a provider of its own, so nothing carries
    // over between calls. A script must have been compiled before. Tests that don't look at
    // include tokens leave the folder out, which passes an empty juce::File.
    juce::StringArray collect (const juce::File& scripts = {})
    {
        vxed::TokenCollection::Token::List tokens;
        Provider provider (*script);
        provider.setScriptsFolder (scripts);
        provider.addTokens (tokens);
        return textsOf (tokens);
    }
};
} // namespace

TEST (CompletionTokens, MakeMethodCallTextPutsFunctionBodiesInPlaceOfCallbackArguments)
{
    struct Case
    {
        const char *name, *arguments, *expected;
    };

    // Plain arguments such as "double value" stay as they are, while a callback argument turns
    // into a function body. In the setOnTempoChange row both happen in one call, and newTempo
    // stands nowhere in the argument string, so the parameter has to come from elsewhere. The
    // showPanel row expects a different layout: no line break before the tab and no closing
    // semicolon.
    const Case cases[] {
        { "setTimerCallback", "(var timerCallback)", "t.setTimerCallback(function()\n{\n\t \n});" },
        { "showPanel", "(var callback)", "t.showPanel(function()\n{\t \n})" },
        { "find", "(var testFunction)", "t.find(function(currentValue, index, arr)\n{\n\t \n});" },
        { "setOnTempoChange", "(bool sync, var f)", "t.setOnTempoChange(bool sync, function(newTempo)\n{\n\t \n});" },
        { "setValue", "(double value)", "t.setValue(double value)" },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree method ("method");
        method.setProperty ("name", c.name, nullptr).setProperty ("arguments", c.arguments, nullptr);
        EXPECT_EQ (makeMethodCallText (method, "t"), c.expected) << c.name;
    }
}

TEST (CompletionTokens, TokensWithADotMatchAfterTheirObjectAndInsertWhatFollowsTheDot)
{
    // The second argument is the object before the dot. It decides after which typed text the
    // token is offered.
    TokenWithDot method ("Content.getComponent(name)", "Content");
    EXPECT_TRUE (method.matches ("get", "Content.", 0));
    EXPECT_FALSE (method.matches ("get", "Engine.", 0));
    // Once the typed text holds the dot, only the part behind it is inserted, as the full text
    // would give "Content.Content.getComponent(name)". Without a dot the full text goes in.
    EXPECT_EQ (method.getInsertText ("Content.get"), "getComponent(name)");
    EXPECT_EQ (method.getInsertText ("getComp"), "Content.getComponent(name)");

    // A token without an object is the reverse case: it matches at the start of an expression, and
    // text such as "x." in front of it rules it out.
    TokenWithDot plain ("obj", {});
    EXPECT_TRUE (plain.matches ("ob", {}, 3));
    EXPECT_FALSE (plain.matches ("ob", "x.", 3));

    Provider::KeywordToken keyword ("while");
    EXPECT_TRUE (keyword.matches ("wh", {}, 0));
    EXPECT_FALSE (keyword.matches ("wh", "obj.", 0));

    test::TemporaryFolder root;
    // The path is written relative to the root, with a forward slash whatever separator the
    // platform uses.
    const IncludeFileToken include (root.get(), root.get().getChildFile ("sub").getChildFile ("a.js"));
    EXPECT_EQ (include.text, "include(\"sub/a.js\");");

    LookAndFeelToken laf ("laf", "drawRotarySlider");
    EXPECT_EQ (laf.text, "laf.registerFunction(\"drawRotarySlider\", function(g, obj)\n{\n\t \n});");
    const auto ranges = laf.getArgumentRanges ({});
    ASSERT_EQ (ranges.size(), 1);
    // The start is moved back by one, so the substring holds the tab and then the range itself.
    // Since two characters are expected, the range is exactly the one space.
    EXPECT_EQ (laf.text.substring (ranges[0].getStart() - 1, ranges[0].getEnd()), "\t ");
}

TEST (CompletionTokens, EachKindHasItsPriorityColourDescriptionAndLink)
{
    struct Look
    {
        // Only a reference, so the tokens have to outlive the table. This is why each one is a
        // named local of the test.
        const vxed::TokenCollection::Token& token;
        const char *text, *help, *link;
        int priority;
        juce::uint32 colour;
    };

    test::TemporaryFolder root;
    const auto file = root.get().getChildFile ("a.js");
    const IncludeFileToken include (root.get(), file);
    const Provider::KeywordToken keyword ("while");
    const ObjectConstantToken constant ("Knob", "MAX", 5);
    const LookAndFeelToken laf ("laf", "drawRotarySlider");

    // The tree has one child per class, named after it, and the methods sit below their class.
    // ValueTree copies share their data, so rate and onClick still refer to the same nodes after
    // they are appended.
    juce::ValueTree api ("Api"), engineClass ("Engine"), buttonClass ("ScriptButton");
    auto rate = juce::ValueTree ("method").setProperty ("name", "getSampleRate", nullptr).setProperty ("arguments", "()", nullptr);
    rate.setProperty ("description", "The rate.", nullptr);
    engineClass.appendChild (rate, nullptr);
    auto onClick = juce::ValueTree ("method").setProperty ("name", "setTimerCallback", nullptr);
    onClick.setProperty ("arguments", "(var timerCallback)", nullptr).setProperty ("description", "Sets it.", nullptr);
    // The token for this method is given only the node and the button, whose name is Button1. The
    // "scriptbutton" in its expected link can therefore only come from this parent node.
    buttonClass.appendChild (onClick, nullptr);
    api.appendChild (engineClass, nullptr);
    api.appendChild (buttonClass, nullptr);

    const Provider::ApiToken apiCall ("Engine", rate);

    auto* button = new SettableDebugInfo;
    button->name = "Button1";
    const Provider::ObjectMethodToken method (onClick, button);

    auto* member = new SettableDebugInfo;
    // The placeholder stands for the parent's name: with the parent "obj" below, "%PARENT%.x"
    // becomes "obj.x".
    member->codeToInsert = "%PARENT%.x";
    member->kindText = "int";
    member->dataTypeText = "int";
    member->description.append ("The x.");
    // The Ptr holds the parent for the rest of the test, as the token is handed just the raw
    // pointer.
    const DebugInformationBase::Ptr parent = [] { auto* p = new SettableDebugInfo; p->name = "obj"; return p; }();
    const Provider::DebugInformationToken child (member, api, juce::Colour (0xFF123456), parent.get());

    auto* global = new SettableDebugInfo;
    global->codeToInsert = "Engine";
    // This kind is also the name of a class in the api tree, and the expected help is the one for
    // a global class. The kind "int" of the child above has no class there, so its help names the
    // type instead.
    global->kindText = "Engine";
    const Provider::DebugInformationToken globalClass (global, api, juce::Colours::white, nullptr);

    // A named string, because the table keeps only the pointer from toRawUTF8, and a temporary
    // would be gone before the loop reads it.
    const auto includeHelp = "`" + file.getFullPathName() + "`";
    // Links are compared exactly, slashes included: those of the two method tokens have no leading
    // slash and end in one, while the debug information tokens have it the other way round. The
    // colour handed to child comes back unchanged.
    const Look looks[] {
        { include, "include(\"a.js\");", includeHelp.toRawUTF8(), "", 100, 0xFFFF00FF },
        { keyword, "while", "VexaScript keyword", "", 50, 0x88EE55CC },
        { constant, "Knob.MAX", "Constant value: `5`", "", 99, 0xFF88EECC },
        { laf, laf.text.toRawUTF8(), "Override the paint routine for `drawRotarySlider`.  \n> Press F1 for additional information.",
          "/glossary/custom_lookandfeel#drawrotaryslider", 0, 0xFFFFF5EE },
        { apiCall, "Engine.getSampleRate()", "The rate.", "scripting/scripting-api/engine#getsamplerate/", 100, 0xFF66AACC },
        { method, "Button1.setTimerCallback(function()\n{\n\t \n});", "Sets it.", "scripting/scripting-api/scriptbutton#settimercallback/",
          100, 0xFFEE88CC },
        { child, "obj.x", "**Type:** `int`  \nThe x.", "/scripting/scripting-api/int", 110, 0xFF123456 },
        { globalClass, "Engine", "Global API class `Engine`  \n> Press F1 to open the documentation", "/scripting/scripting-api/engine", 110,
          0xFFFFFFFF },
    };

    for (const auto& look : looks)
    {
        EXPECT_EQ (look.token.text, juce::String::fromUTF8 (look.text));
        EXPECT_EQ (look.token.helpText, juce::String::fromUTF8 (look.help)) << look.text;
        EXPECT_EQ (look.token.getDocLink().getLinkText(), look.link) << look.text;
        EXPECT_EQ (look.token.priority, look.priority) << look.text;
        EXPECT_EQ (look.token.colour.getARGB(), look.colour) << look.text;
    }

    EXPECT_EQ (child.prefix, "obj");
    EXPECT_EQ (method.prefix, "Button1");
    EXPECT_EQ (makeApiCallText ("Engine", rate), "Engine.getSampleRate()");

    // The argument to fill in of a callback is its body, one character after the tab.
    const auto ranges = method.getArgumentRanges ({});
    ASSERT_EQ (ranges.size(), 1);
    EXPECT_EQ (method.text.substring (ranges[0].getStart() - 1, ranges[0].getEnd()), "\t ");
}

TEST_F (TokenProviderTest, ARunGivesIncludesEntriesChildrenAndKeywordsButNoInnerParts)
{
    test::TemporaryFolder scripts;
    scripts.get().getChildFile ("lib.js").replaceWithText ("var a = 1;");
    scripts.get().getChildFile ("sub/more.js").create();
    // This file and the next two must not be offered: one has a name that starts with a dot, the
    // others lie in folders that are left out.
    scripts.get().getChildFile (".hidden.js").create();
    scripts.get().getChildFile ("ScriptProcessors/inner.js").create();
    scripts.get().getChildFile ("ConnectedScripts/connected.js").create();

    compile ("var obj = { x: 1, inner: { z: 2 } };\nconst arr = [1, 2, 3];\nnamespace N { const c = 5; }\n"
             "var selfish = {}; selfish.me = selfish;");

    const auto texts = collect (scripts.get());

    EXPECT_TRUE (texts.contains ("include(\"lib.js\");"));
    EXPECT_TRUE (texts.contains ("include(\"sub/more.js\");"));

    for (const auto& text : texts)
    {
        // Looks for "inner.js" and not just "inner", which would also hit the expected obj.inner.
        EXPECT_FALSE (text.contains ("hidden") || text.contains ("inner.js") || text.contains ("connected.js")) << text;
        // The array gives elements with brackets and the namespace a locals entry. Neither belongs
        // in the list, and a placeholder left in a text would mean that a parent name was not
        // filled in.
        EXPECT_FALSE (text.containsChar ('[') || text.endsWith (".locals") || text.contains ("%PARENT%")) << text;
    }

    for (const auto* expected : { "obj", "obj.x", "obj.inner", "obj.inner.z", "arr", "N.c", "selfish", "selfish.me" })
        EXPECT_TRUE (texts.contains (expected)) << expected;

    for (const auto& keyword : Provider::getKeywords())
        EXPECT_TRUE (texts.contains (keyword)) << keyword;

    // The loop above would also pass with an empty keyword list, so the size is pinned here.
    // Adding or removing a keyword means changing this number.
    EXPECT_EQ (Provider::getKeywords().size(), 31);

    // The object that holds itself is walked once along each path.
    int selfTokens = 0;

    // The prefix also counts longer paths such as selfish.me.me, so the upper bound below shows
    // that the walk round the cycle ends at the depth limit.
    for (const auto& text : texts)
        if (text.startsWith ("selfish.me"))
            ++selfTokens;

    EXPECT_GE (selfTokens, 1);
    EXPECT_LE (selfTokens, Provider::maximumDepth);
}

TEST_F (TokenProviderTest, AnIncludedFileIsNoFurtherIncludeAndColoursTakeTheColourTheyName)
{
    test::TemporaryFolder scripts;
    const auto lib = scripts.get().getChildFile ("lib.js");
    ASSERT_TRUE (lib.replaceWithText ("var fromLib = 1;"));
    ASSERT_TRUE (scripts.get().getChildFile ("other.js").replaceWithText ("var fromOther = 1;"));
    // Includes the file by its full path, while a token would write "lib.js", so the two have to
    // be matched as files and not as text.
    compile ("include (\"" + lib.getFullPathName() + "\");\nnamespace N { const var Colours = { red: 0xFFFF0000 }; }");

    vxed::TokenCollection::Token::List tokens;
    Provider provider (*script);
    provider.setScriptsFolder (scripts.get());
    provider.addTokens (tokens);

    const auto texts = textsOf (tokens);
    EXPECT_FALSE (texts.contains ("include(\"lib.js\");"));
    EXPECT_TRUE (texts.contains ("include(\"other.js\");"));

    // Keyed by text, so of several tokens with the same text the last one counts.
    std::map<juce::String, std::pair<int, juce::uint32>> looks;

    for (auto* token : tokens)
        looks[token->text] = { token->priority, token->colour.getARGB() };

    // Each count is 0 or 1, so a sum of 3 means that all are there. This has to be asserted first,
    // because operator[] below would quietly add an empty entry for a missing text.
    ASSERT_EQ (looks.count ("Colours.red") + looks.count ("Colours.transparentBlack") + looks.count ("N.Colours.red"), 3u);
    EXPECT_EQ (looks["Colours.red"], std::make_pair (60, (juce::uint32) 0xFFFF0000));
    EXPECT_EQ (looks["Colours.transparentBlack"], std::make_pair (60, (juce::uint32) 0));
    EXPECT_EQ (looks["N.Colours.red"].first, 110) << "only the entry named Colours colours its children";
}

// A relative include names a script of the project by its path below the scripts folder, as an include token writes it.
TEST_F (TokenProviderTest, AFileIncludedByItsPathBelowTheScriptsFolderIsNoFurtherInclude)
{
    test::TemporaryFolder scripts;
    ASSERT_TRUE (scripts.get().getChildFile ("sub/more.js").create());
    ASSERT_TRUE (scripts.get().getChildFile ("more.js").replaceWithText ("var fromOther = 1;"));

    juce::ValueTree embedded ("ExternalScripts");
    embedded.appendChild (juce::ValueTree ("Script", { { "FileName", "sub/more.js" }, { "Content", "var fromMore = 1;" } }), nullptr);
    // Set before the compile, which has to resolve the relative include from these entries.
    controller.setEmbeddedScripts (embedded);
    compile ("include(\"sub/more.js\");");
    // The file on disk is empty, so the value 1 proves that the include ran with the embedded
    // content.
    ASSERT_EQ (evaluate ("fromMore"), "1");

    const auto texts = collect (scripts.get());
    EXPECT_FALSE (texts.contains ("include(\"sub/more.js\");"));
    EXPECT_TRUE (texts.contains ("include(\"more.js\");")) << "a file of the same name in another folder is another file";
}

TEST_F (TokenProviderTest, OnlyAnEntryThatNamesItsTypeOffersItsChildren)
{
    // A class with one child and a free choice of kind, so that the two instances below differ
    // only in name and kind.
    struct Described final : ApiClass
    {
        Described (juce::Identifier objectName, juce::String kindText) : name (objectName), kind (std::move (kindText)) {}
        juce::Identifier getObjectName() const override { return name; }
        juce::String describeKind() const override { return kind; }
        int getChildCount() const override { return 1; }

        DebugInformationBase::Ptr getChildElement (int) override
        {
            auto* inside = new SettableDebugInfo;
            inside->codeToInsert = "%PARENT%.inside";
            return inside;
        }

        const juce::Identifier name;
        const juce::String kind;
    };

    compile ("var x = 1;");
    auto* engine = script->getScriptEngine();
    engine->addApiClass (new Described ("Nameless", {}));
    engine->addApiClass (new Described ("Named", "Thing"));
    // Both classes were added after the compile, so the debug information is brought up to date
    // before the run reads it.
    engine->refreshDebugInformation();

    const auto texts = collect();
    // The entry itself stays in the list without a kind. Only its child is held back.
    EXPECT_TRUE (texts.contains ("Nameless"));
    EXPECT_FALSE (texts.contains ("Nameless.inside"));
    EXPECT_TRUE (texts.contains ("Named.inside"));
}

TEST_F (TokenProviderTest, AScriptedLookAndFeelOffersEachFunctionItCanDraw)
{
    // Comes before the compile, since the script creates its look and feel while it is being
    // compiled and run.
    registerScriptGraphics (controller);
    compile ("const var laf = Content.createLocalLookAndFeel();");
    const auto texts = collect();

    EXPECT_TRUE (texts.contains ("laf.registerFunction(\"drawRotarySlider\", function(g, obj)\n{\n\t \n});"))
        << texts.joinIntoString (" ");

    int registrations = 0;

    for (const auto& text : texts)
        registrations += text.startsWith ("laf.registerFunction(") ? 1 : 0;

    // Comparing the number catches a function that is missing as well as one that is offered
    // twice.
    EXPECT_EQ (registrations, ScriptingObjects::ScriptedLookAndFeel::getOverridableFunctionNames().size());
}

TEST_F (TokenProviderTest, ARecompileWhileARunWaitsForTheScriptLockEndsWithoutADeadlock)
{
    compile ("var obj = { x: 1 };");

    vxed::TokenCollection::Ptr collection = new vxed::TokenCollection (true);
    // Atomic, so that the watcher may count on whichever thread reports the change while the test
    // polls the value.
    std::atomic<int> rebuildsStarted { 0 };

    struct Watcher final : vxed::TokenCollection::Listener
    {
        void tokenListChanged() override {}
        void rebuildStateChanged (bool running) override { started += running ? 1 : 0; }
        std::atomic<int>& started;
        explicit Watcher (std::atomic<int>& s) : started (s) {}
    } watcher (rebuildsStarted);

    collection->addListener (&watcher);

    {
        // The compile holds the script lock, and the first rebuild waits for it.
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        // Added only now that the lock is held, so the first rebuild cannot finish before the
        // compile message is sent.
        collection->addTokenProvider (new Provider (*script));
        // Without this wait the message could go out before any rebuild had started, and the test
        // would pass without meeting the case it is about.
        ASSERT_TRUE (test::pumpUntil ([&] { return rebuildsStarted.load() > 0; }));

        // What the compile sends: with the lock still held, the request must not wait for the rebuild.
        controller.sendScriptCompileMessage (script);
    }

    // The posted request restarts the rebuild, which now takes the lock and finishes.
    EXPECT_TRUE (test::pumpUntil ([&] { return textsOf (collection->copyTokens()).contains ("obj.x"); }));
    // The watcher lives on the stack, so it is taken off the collection before it goes out of
    // scope.
    collection->removeListener (&watcher);
}

TEST_F (TokenProviderTest, AStopRequestKeepsTheTokensSoFarAndAddsNoKeywords)
{
    test::TemporaryFolder scripts;
    scripts.get().getChildFile ("lib.js").replaceWithText ("var a = 1;");
    compile ("var obj = { x: 1 };");

    // A rebuild thread that was asked to stop before it reached the entries.
    struct StoppedRun final : juce::Thread
    {
        StoppedRun (Provider& p) : Thread ("Stopped run"), provider (p) {}

        void run() override
        {
            // Has to happen inside run, because startThread clears the exit flag. It also makes
            // sure that the request is in place before addTokens begins.
            signalThreadShouldExit();
            provider.addTokens (tokens);
        }

        Provider& provider;
        vxed::TokenCollection::Token::List tokens;
    };

    Provider provider (*script);
    provider.setScriptsFolder (scripts.get());
    StoppedRun run (provider);
    run.startThread();
    // The tokens are written by the other thread, so they are read only after it has ended.
    ASSERT_TRUE (run.waitForThreadToExit (test::scaleTimeLimit (10000)));

    // Compares the whole list: the include token was added before the stop was noticed, and
    // neither obj nor a keyword may follow it.
    EXPECT_EQ (textsOf (run.tokens), juce::StringArray ("include(\"lib.js\");"));
}

TEST_F (TokenProviderTest, TheTokensGoWhenTheEngineIsShutDown)
{
    compile ("var obj = { x: 1 };");
    vxed::TokenCollection::Ptr collection = new vxed::TokenCollection (true);
    collection->addTokenProvider (new Provider (*script));
    // Waits for the tokens to be there first, as otherwise the empty list below could simply be
    // one that was never filled.
    ASSERT_TRUE (test::pumpUntil ([&] { return textsOf (collection->copyTokens()).contains ("obj.x"); }));

    script->abortScript();
    EXPECT_TRUE (test::pumpUntil ([&] { return collection->copyTokens().isEmpty(); }));
}
} // namespace vexa
