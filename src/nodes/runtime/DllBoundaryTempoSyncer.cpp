/*
 * Keeps the last tempo, play state and position in atomics and passes changes on to a list of
 * listeners. A listener that joins late is given the same stored values at once.
 */
#include "nodes/runtime/DllBoundaryTempoSyncer.h"

namespace plyx::Types
{
void DllBoundaryTempoSyncer::addTempoListener (TempoListener* listener)
{
    tempoListeners.add (listener);
    listener->tempoChanged (bpm);
    listener->onTransportChange (isPlaying, ppqPosition);
}

void DllBoundaryTempoSyncer::tempoChanged (double newBpm)
{
    if (bpm.exchange (newBpm) != newBpm)
        tempoListeners.call ([&] (TempoListener& listener) { listener.tempoChanged (newBpm); });
}

void DllBoundaryTempoSyncer::onTransportChange (bool isNowPlaying, double position)
{
    const auto wasPlaying = isPlaying.exchange (isNowPlaying);

    // The exchange stands before the || because it must run even when the play state alone has
    // changed; otherwise the old position would stay stored.
    if (ppqPosition.exchange (position) != position || wasPlaying != isNowPlaying)
        tempoListeners.call ([&] (TempoListener& listener) { listener.onTransportChange (isNowPlaying, position); });
}

void DllBoundaryTempoSyncer::onResync (double position)
{
    // Not compared with the old position: a resync to the same place still goes out.
    ppqPosition = position;
    tempoListeners.call ([&] (TempoListener& listener) { listener.onResync (position); });
}
} // namespace plyx::Types
