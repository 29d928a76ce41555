#pragma once

#include "modules/midi/MidiPlayer.h"

namespace vexa
{
/** The base of everything that follows one MIDI player's sequences: the overlays that show and edit them, and the
    player object of scripts. It holds the player weakly and listens to it for as long as it lives. Message thread.
*/
class MidiPlayerBaseType : public MidiPlayer::SequenceListener
{
public:
    /** A null player is followed by nothing. */
    explicit MidiPlayerBaseType (MidiPlayer*);
    ~MidiPlayerBaseType() override;

    /** Null once the player is gone. */
    MidiPlayer* getPlayer() const noexcept { return player.get(); }

    /** The height that an overlay asks its panel for; 0 for none. */
    virtual int getPreferredOverlayHeight() const { return 0; }

private:
    juce::WeakReference<MidiPlayer> player;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiPlayerBaseType)
};
} // namespace vexa
