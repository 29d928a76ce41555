/*
 * Ties the listener registration to the object's lifetime; the destructor unregisters only if the
 * weakly held player still exists.
 */
#include "modules/midi/MidiPlayerBaseType.h"

namespace vexa
{
MidiPlayerBaseType::MidiPlayerBaseType (MidiPlayer* playerToFollow) : player (playerToFollow)
{
    if (playerToFollow != nullptr)
        playerToFollow->addSequenceListener (this);
}

MidiPlayerBaseType::~MidiPlayerBaseType()
{
    if (auto* followed = player.get())
        followed->removeSequenceListener (this);
}
} // namespace vexa
