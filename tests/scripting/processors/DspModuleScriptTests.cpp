/*
 * Drives a library module from script code through the fixture's engine and compares script
 * results and errors as text, in an order where the module is first used unprepared, then
 * prepared, then given unequal buffers.
 */
#include "scripting/processors/ScriptFixture.h"

namespace vexa::test
{
/** A script loads "core" through "Libraries" and drives a module on its own buffers, also with the shift operator. */
TEST_F (ScriptFixture, AScriptDrivesACoreModuleOnItsBuffers)
{
    compile (R"(
        const var core = Libraries.load ("core", "");
        const var gainer = core.createModule ("smoothed_gainer");
        const var left = Buffer.create (512);
        const var right = Buffer.create (512);
    )");

    expectInOrder ({
        { "core.getModuleList()",
          "[delay, smoother, smoothed_gainer, stereo, sine, noise, allpass, ms_encoder, peak_meter, additive_synth, glitch_creator, biquad]" },
        { "core.getErrorCode()", "0" },
        { "gainer.getConstantId (3)", "TargetValue" },
        { "gainer.Gain", "0" },
        { "Libraries.list()", "Available static libraries: \\ncore\\nAvailable dynamic libraries: \\n" },
    });

    // This has to run before the next block, whose first text prepares the module.
    EXPECT_TRUE (run ("gainer.processBlock ([left, right]);").contains ("smoothed_gainer: prepareToPlay must be called before processing buffers."));

    // The split is at the last "; ", so the semicolons in the loop header stay with the statements
    // and only the final expression is compared.
    expectAfterRunning ({
        { "gainer.prepareToPlay (44100.0, 512); for (var i = 0; i < 512; i++) { left[i] = 1.0; right[i] = 1.0; } gainer << [left, right]; left[511] > 0.99 && right[511] > 0.99",
          "true" },
        { "gainer.setParameter (gainer.FastMode, 0); gainer.getParameter (2)", "0.0" },
    });

    // The module is prepared by now, so the lengths alone, 512 against 256, cause this error.
    EXPECT_TRUE (run ("gainer.processBlock ([Buffer.create (512), Buffer.create (256)]);").contains ("Buffer size mismatch"));
}
} // namespace vexa::test
