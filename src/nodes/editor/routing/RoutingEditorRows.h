#pragma once

namespace nodalis::routing
{
/** The editors of the routing nodes in the table of node editors, and the routing manager's viewer in the table of
    debug viewers, as the debugger shows a script's reference to the manager.
*/
void registerRoutingEditors();
} // namespace nodalis::routing
