#include "data/SliderPackData.h"
#include "data/audio/MultiChannelAudioBuffer.h"
#include "data/ring/SimpleRingBuffer.h"
#include "pools/PoolFixtures.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"
#include "support/Recompiling.h"
#include "support/TemporaryFolder.h"

namespace vexa::test
{
namespace
{
/** A script with a pool that embeds a stereo file of 100 samples at 48 kHz. */
struct ComplexData : ScriptFixture
{
    ComplexData()
    {
        controller.getPools().getAudioFilePool().getDataProvider().restorePool (
            packPool (FileHandlerBase::AudioFiles, { writeAudio (folder / "Stereo.wav", 2, 100) }));
    }

    TemporaryFolder folder;
};
} // namespace

// A load by reference goes through the pool; a reference that it cannot resolve, or an empty one, leaves the slot empty.
// The script hears of each change, and of update(), in its content callback.
TEST_F (ComplexData, AnAudioFileLoadsFromThePoolAndTellsTheScript)
{
    compile ("const var f = Engine.createAndRegisterAudioFile(0); var changes = [];"
             "f.setContentCallback(function(index) { changes.push(index); });");

    expectInOrder ({ { "[f.loadFile('{PROJECT_FOLDER}Stereo.wav'), f.getCurrentlyLoadedFile(), f.getNumSamples(), f.getSampleRate()]",
                       "[undefined, {PROJECT_FOLDER}Stereo.wav, 100, 48000.0]" },
                     { "[f.getContent().length, f.getContent()[1].length]", "[2, 100]" } });

    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("changes.length") != "0"; }));
    run ("changes = [];");
    expectInOrder ({ { "f.update()", "undefined" } });
    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("changes") == "[-1]"; }));

    expectInOrder ({ { "[f.loadFile('{PROJECT_FOLDER}Missing.wav'), f.getNumSamples()]", "[undefined, 0]" },
                     { "[f.loadFile('{PROJECT_FOLDER}Stereo.wav'), f.loadFile(''), f.getNumSamples(), f.getCurrentlyLoadedFile()]",
                       "[undefined, undefined, 0, ]" } });
}

TEST_F (ComplexData, TheDebuggerNamesAReferenceByItsKind)
{
    compile ("const var t = Engine.createAndRegisterTableData(0); const var p = Engine.createAndRegisterSliderPackData(0);"
             "const var a = Engine.createAndRegisterAudioFile(0); const var r = Engine.createAndRegisterRingBuffer(0);");

    const auto describe = [this] (const char* name)
    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        const auto* object = objectAs<DebugableObjectBase> (script->getScriptEngine()->evaluate (name));
        return object != nullptr ? object->describeName() + " / " + object->describeValue() : juce::String ("no object");
    };

    for (const auto& [name, expected] : { std::pair { "t", "ScriptTable / " }, { "p", "ScriptSliderPack / " },
                                          { "a", "ScriptAudioFile / " }, { "r", "ScriptDisplayBuffer / " } })
        EXPECT_EQ (describe (name), expected) << name;
}

// A table read at a position shows that position; the display callback gets it, the content callback does not.
TEST_F (ComplexData, ATableReadAtAPositionShowsIt)
{
    compile ("const var t = Engine.createAndRegisterTableData(0); var shown = -1; var changed = 0;"
             "t.setDisplayCallback(function(position) { shown = position; });"
             "t.setContentCallback(function(index) { changed++; }); t.setDisplayCallback(7);");
    pumpPending();
    run ("changed = 0;");

    expectInOrder ({ { "[Math.abs(t.getTableValueNormalised(0.25) - 0.25) < 0.001, t.getCurrentlyDisplayedIndex()]", "[true, 0.25]" },
                     { "[t.getTableValueNormalised(0.5) > 0.49, t.getCurrentlyDisplayedIndex()]", "[true, 0.5]" } });
    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("shown") == "0.5"; }));
    EXPECT_EQ (evaluate ("changed"), "0");

    expectInOrder ({ { "[t.setTablePoint(1, 1, 0.5, 0.5), t.getTableValueNormalised(1)]", "[undefined, 0.5]" } });
    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("changed") != "0"; }));
}

// A slider pack's buffer is the pack's own; its text form restores another pack; each kind of write is undoable or not
// as it says.
TEST_F (ComplexData, ASliderPackSharesItsBufferAndUndoesWhatItIsToldTo)
{
    compile ("const var p = Engine.createAndRegisterSliderPackData(0); const var q = Engine.createAndRegisterSliderPackData(1);"
             "p.setNumSliders(4); var b = p.getDataAsBuffer();");

    juce::UndoManager undo;
    auto& pack = *script->getSliderPack (0);
    pack.setUndoManager (&undo);

    expectInOrder ({ { "[b.length, b[2] = 0.75, p.getValue(2)]", "[4, 0.75, 0.75]" },
                     { "[p.setValue(0, 0.5), p[0]]", "[undefined, 0.5]" } });
    EXPECT_FALSE (undo.canUndo());

    expectInOrder ({ { "[p.setValueWithUndo(1, 0.25), p[1]]", "[undefined, 0.25]" } });
    EXPECT_TRUE (undo.undo());
    EXPECT_EQ (pack.getValue (1), 1.0f);
    EXPECT_FALSE (undo.canUndo());

    run ("p[3] = 0.125;");
    EXPECT_FALSE (undo.canUndo());
    run ("p.setAssignIsUndoable(true); p[3] = 0.5;");
    EXPECT_TRUE (undo.undo());
    EXPECT_EQ (pack.getValue (3), 0.125f);

    expectInOrder ({ { "[q.fromBase64(p.toBase64()), q.getNumSliders(), q[0], q[2], q[3], q.toBase64() == p.toBase64()]",
                       "[undefined, 4, 0.5, 0.75, 0.125, true]" },
                     { "[q.fromBase64('not base64 at all'), q.getNumSliders()]", "[undefined, 4]" } });
}

// A whole pack is set from a list, a buffer or one number, in one undo step when asked; a slider it does not have reads
// as the default value, and a count beyond what a script may make is cut to that.
TEST_F (ComplexData, ASliderPackTakesAllItsValuesAtOnceAndKeepsItsBounds)
{
    compile ("const var p = Engine.createAndRegisterSliderPackData(0); p.setNumSliders(3); var b = Buffer.create(3); b[1] = 0.75;");

    juce::UndoManager undo;
    auto& pack = *script->getSliderPack (0);
    pack.setUndoManager (&undo);

    expectInOrder ({ { "[p.setAllValues(b), p[0], p[1], p[2]]", "[undefined, 0.0, 0.75, 0.0]" },
                     { "[p.getValue(-1), p.getValue(3)]", "[1.0, 1.0]" } });
    EXPECT_FALSE (undo.canUndo());

    expectInOrder ({ { "[p.setAllValuesWithUndo([0.5, 0.25]), p[0], p[1], p[2]]", "[undefined, 0.5, 0.25, 0.0]" } });
    EXPECT_TRUE (undo.undo());
    EXPECT_EQ (std::vector ({ pack.getValue (0), pack.getValue (1), pack.getValue (2) }), std::vector ({ 0.0f, 0.75f, 0.0f }));
    EXPECT_FALSE (undo.canUndo()) << "one step for the whole pack";

    run ("p.setRange(1, 0, 0.1);");
    EXPECT_EQ (pack.getRange(), juce::Range<double> (1.0, 1.0));

    expectInOrder ({ { "[p.setNumSliders(1000000000), p.getNumSliders()]", "[undefined, 16777216]" } });
}

// The read buffer is copied into a buffer of its size, or into one buffer for each channel; anything else is skipped.
TEST_F (ComplexData, ARingBufferCopiesDrawsAndStops)
{
    script->getDisplayBuffer (0)->setRingBufferSize (1, 1024);
    compile ("const var r = Engine.createAndRegisterRingBuffer(0); var view = r.getReadBuffer(); view[1] = 0.5;"
             "var whole = Buffer.create(1024); var small = Buffer.create(10); var list = [Buffer.create(1024)];");
    takeSoftErrors();

    expectInOrder ({ { "[r.copyReadBuffer(whole), whole[1], r.copyReadBuffer(list), list[0][1]]", "[undefined, 0.5, undefined, 0.5]" },
                     { "[r.copyReadBuffer(small), small[1], r.copyReadBuffer([small]), small[1]]", "[undefined, 0.0, undefined, 0.0]" } });
    EXPECT_EQ (takeSoftErrors().joinIntoString (" | "), "size mismatch (10). Expected: 1024 | size mismatch (10). Expected: 1024");

    expectInOrder ({ { "r.createPath([10, 20, 100, 50], [-1, 1, 0, 0], 0).getBounds(1)", "[10.0, 20.0, 100.0, 50.0]" },
                     { "r.createPath('nowhere', [-1, 1, 0, 0], 0).getBounds(1)", "[0.0, 0.0, 0.0, 0.0]" } });
    EXPECT_TRUE (takeSoftErrors().isEmpty());

    auto& ring = *script->getDisplayBuffer (0);
    run ("r.setActive(false);");
    EXPECT_FALSE (ring.isActive());
    run ("r.setActive(true);");
    EXPECT_TRUE (ring.isActive());
}

// A buffer of the read buffer's own size is that buffer; each channel of a list must be a buffer, and the list must have
// one for each channel. A size beyond what a script may make stops the script.
TEST_F (ComplexData, ARingBufferResizesToItselfAndNamesWhatItCantCopyInto)
{
    auto* other = add<JavascriptMidiProcessor> (chain().getMidiProcessorChain(), "Other");
    other->getSnippet (0)->replaceContent ("Engine.createAndRegisterRingBuffer(0);");
    other->compileScript();
    script->getDisplayBuffer (0)->setRingBufferSize (2, 1024);

    compile ("const var r = Engine.createAndRegisterRingBuffer(0); var view = r.getReadBuffer(); var whole = Buffer.create(1024);"
             "const var gone = Synth.getDisplayBufferSource('Other').getDisplayBuffer(0);");
    takeSoftErrors();

    expectInOrder ({ { "[r.getResizedBuffer(0, 0).length, r.getResizedBuffer(-3, 0).length]", "[0, 0]" },
                     { "[r.getResizedBuffer(1024, 0)[5] = 0.25, view[5]]", "[0.25, 0.25]" },
                     { "[r.copyReadBuffer([whole, 5]), whole[5], r.copyReadBuffer([whole])]", "[undefined, 0.25, undefined]" } });
    EXPECT_EQ (takeSoftErrors().joinIntoString (" | "), "Channel 2 is not a buffer | Illegal channel amount: 1. Expected: 2");

    EXPECT_TRUE (evaluate ("r.getResizedBuffer(20000000, 0)").contains ("The array is too large"));

    chain().getMidiProcessorChain().getHandler()->remove (other);
    expectInOrder ({ { "gone.copyReadBuffer(whole)", "undefined" } });
    EXPECT_EQ (takeSoftErrors().joinIntoString (" | "), "You need to pass in a Buffer object");
}
} // namespace vexa::test

namespace vexa::test
{
// A reference that the script keeps in its globals outlives the engine that made its content function, which a
// compilation ends on the scripting thread while the message thread tells the reference of changes.
TEST_F (ComplexData, AReferenceThatOutlivesItsEngineIsToldOfChangesWhileTheScriptRecompiles)
{
    compile ("Globals.pack = Engine.createAndRegisterSliderPackData(0); Globals.pack.setNumSliders(4); "
             "Globals.pack.setContentCallback(function(index) {});");
    controller.render (64);
    auto& updater = script->getSliderPack (0)->getUpdater();
    script->getSnippet (JavascriptMidiProcessor::onInit)->replaceContent ("var calls = 0;");

    tellWhileRecompiling (*script,
                          [&updater]
                          {
                              for (int i = 0; i < 50; ++i)
                                  updater.sendContentChangeMessage (juce::sendNotificationSync, i % 4);
                          });

    EXPECT_EQ (script->getLastErrorMessage(), "");
    EXPECT_EQ (run ("Globals.pack = undefined;"), "");
}
} // namespace vexa::test
