/*
 * Turns an error's code and its two numbers into markdown text for the user. Both numbers are made
 * into strings first, then a switch picks a fixed sentence, a sentence with the numbers in it, or
 * the common form for mismatches. What the numbers mean depends on the code, so whoever throws an
 * error must fill them in the way its case here reads them.
 */
#include "nodes/runtime/Error.h"

namespace nodalis
{
namespace
{
juce::String getConnectionErrorText (int kind)
{
    // A kind other than 1 or 2 gives an empty text.
    return kind == 1   ? "The OpType is not SetValue\n(use control.pma instead)"
           : kind == 2 ? "The Converter is not identity\n(use the control.xfader instead)"
                       : "";
}
} // namespace

juce::String Error::toString() const
{
    using enum ErrorCode;

    const juce::String a (actual), e (expected);
    // Two spaces before the line break make markdown keep it. With expected 2 and actual 1, the
    // second line reads 1 (expected: 2).
    const auto mismatch = [&] (const juce::String& title) { return "**" + title + "**:  \n`" + a + "` (expected: `" + e + "`)"; };

    switch (code)
    {
        case ParentNotFound: return "Can't find suitable parent node";
        case ChannelMismatch: return mismatch ("Channel amount mismatch");
        case BlockSizeMismatch: return mismatch ("Blocksize mismatch");
        case FrameProcessingUnsupported: return "**Can't be used in frame processing context";
        case IllegalBlockSize: return "**Illegal block size: " + a;
        case SampleRateMismatch: return mismatch ("Samplerate mismatch");
        case InitialisationError: return "Initialisation error";
        case TooManyChildNodes: return "**Number of child nodes (" + a + ") exceed channels (" + e + ").";
        case TooManyModulationSources: return "**Number of modulation sources (" + a + ") exceed limit (" + e + ").";
        case CompilationError: return "**Compilation error** at Line " + e + ", Column " + a;
        case NodeDebugged: return "Node is being debugged";
        case BufferReused: return "Buffer used multiple times";
        case ConnectionTypeMismatch: return getConnectionErrorText (actual);
        case PolyphonicNotAllowed: return "Can't use this node in a polyphonic network";
        case MonophonicNotAllowed: return "Can't use this node in a monophonic network";
        case SoftBypassRequired: return "Use a `container.soft_bypass` node";
        case NotCompilable: return "Can't compile networks with this node. Uncheck the `AllowCompilation` flag to remove the error.";
        case FaustDisabled: return "Faust is disabled. Enable faust and recompile VEXA.";
        // Unpacks both channel counts from one number: 1002 gives 1 input and 2 outputs. This
        // holds while there are fewer than 1000 outputs.
        case FaustChannelMismatch:
            return "**Faust node channel mismatch. Expected channels: `" + e + "`  \nActual input channels: `"
                   + juce::String (actual / 1000) + "`  \nActual output channels: `" + juce::String (actual % 1000) + "`";
        case CloneMismatch: return "Clone container must have equal child nodes";
        case UnscaledModRangeMismatch: return "**Unscaled mod range mismatch.  \n> Copy range to source";
        case UncompiledDllNode: return "**Uncompiled Third Party Node. Export the DLL and restart VEXA to load this node.";
        // Listed instead of a default, so that a compiler which checks enum switches can report a
        // new code without a case.
        case OK:
        case IdMismatch:
        case HostModulationMissing:
        case AllClearable: break;
    }

    // The title is empty but the text is not, even for OK. A caller that wants no text for OK has
    // to ask isOk() first, as NodeErrorList::getErrorMessage() does.
    return mismatch ({});
}
} // namespace nodalis
