#pragma once

namespace plyx::Types
{
class VoiceResetter;
}

namespace vexa
{
/** A module that runs polyphonic networks, and takes the way to end its voices from a modulator in its gain chain. */
class VoiceResetterHolder
{
public:
    virtual ~VoiceResetterHolder() = default;

    /** Message thread. Null takes the resetter away. */
    virtual void setVoiceResetter (plyx::Types::VoiceResetter*) = 0;
};
} // namespace vexa
