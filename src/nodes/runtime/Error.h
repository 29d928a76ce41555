#pragma once

#include <juce_core/juce_core.h>

namespace nodalis
{
/** Why a node can't run where it stands. A node throws it from prepare(), and the node's host catches it. */
struct Error
{
    enum class ErrorCode
    {
        OK = 0,
        ParentNotFound = 1,
        IdMismatch = 2,
        ChannelMismatch = 3,
        BlockSizeMismatch = 4,
        FrameProcessingUnsupported = 5,
        IllegalBlockSize = 6,
        SampleRateMismatch = 7,
        InitialisationError = 8,
        TooManyChildNodes = 9,
        TooManyModulationSources = 10,
        CompilationError = 11, ///< `expected` is the line and `actual` the column.
        NodeDebugged = 12,
        BufferReused = 13,
        ConnectionTypeMismatch = 14, ///< `actual` is the kind of mismatch.
        PolyphonicNotAllowed = 15,
        MonophonicNotAllowed = 16,
        SoftBypassRequired = 17,
        NotCompilable = 18,
        FaustDisabled = 19,
        FaustChannelMismatch = 20, ///< `actual` is 1000 x inputs + outputs.
        CloneMismatch = 21,
        HostModulationMissing = 22, ///< Its text is the message that NodeErrorList::recordError() is given.
        UnscaledModRangeMismatch = 23,
        UncompiledDllNode = 24,
        AllClearable = 25 ///< No error of its own. See NodeErrorList::clearErrors().
    };

    bool isOk() const noexcept { return code == ErrorCode::OK; }
    bool operator== (const Error&) const = default;

    /** In markdown. */
    juce::String toString() const;

    ErrorCode code = ErrorCode::OK;
    int expected = 0, actual = 0;
};

using ErrorCode = Error::ErrorCode;

[[noreturn]] inline void throwNodeError (ErrorCode code, int expected = 0, int actual = 0) { throw Error { code, expected, actual }; }
} // namespace nodalis
