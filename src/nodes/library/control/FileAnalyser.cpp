/*
 * Reduces an audio file to one number by the current mode, and keeps that number so that an
 * unknown mode can return it again.
 */
#include "nodes/library/control/FileAnalyser.h"

#include "dsp/analysis/PitchDetection.h"

namespace nodalis::file_analysers
{
double dynamic::analyse (const plyx::ExternalData& data)
{
    // Only tries the lock: while a writer holds it the result is 0, which file_analyser does not
    // send, and lastValue stays as it was.
    const vexa::SpinReadWriteLock::ScopedTryReadLock guard (data.getDataLock());

    if (! guard || data.isEmpty())
        return 0.0;

    const auto buffer = data.toAudioBuffer();

    switch (getMode())
    {
        case 0: lastValue = buffer.getMagnitude (0, buffer.getNumSamples()); break;
        case 1: lastValue = vexa::PitchDetection::detectPitch ({ buffer.getReadPointer (0), (size_t) buffer.getNumSamples() }, data.sampleRate); break;
        case 2: lastValue = data.sampleRate > 0.0 ? buffer.getNumSamples() * 1000.0 / data.sampleRate : 0.0; break;
        default: break;
    }

    return lastValue;
}
} // namespace nodalis::file_analysers
