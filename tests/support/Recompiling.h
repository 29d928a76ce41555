#pragma once

#include "support/MessageLoop.h"

#include <atomic>

namespace vexa::test
{
/** Recompiles a script three times and, until each compilation has finished, keeps telling the script's objects of
    changes on this thread and delivering what that posted, as the message thread does while a compilation ends the
    old engine on the scripting thread. `script` is anything with a compileScript (whenFinished).
*/
template <typename Script, typename Tell>
void tellWhileRecompiling (Script& script, Tell&& tell)
{
    for (int round = 0; round < 3; ++round)
    {
        std::atomic<bool> compiled { false };
        script.compileScript ([&compiled] (const auto&) { compiled = true; });

        while (! compiled)
        {
            tell();
            pumpPending();
        }
    }
}
} // namespace vexa::test
