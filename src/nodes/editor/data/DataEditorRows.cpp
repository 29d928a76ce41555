/*
 * Runs the registration functions of the separate node editor groups behind one call that has its
 * effect a single time per process.
 */
#include "nodes/editor/data/DataEditorRows.h"

#include "nodes/editor/nodes/ControlNodeEditors.h"
#include "nodes/editor/nodes/DynamicsNodeEditors.h"
#include "nodes/editor/nodes/EnvelopeDisplays.h"
#include "nodes/editor/nodes/MathNodeEditors.h"
#include "nodes/editor/nodes/SpecsNodeComponent.h"
#include "nodes/editor/nodes/VoiceManagerEditor.h"

#include <mutex>

namespace nodalis
{
void registerDataEditors()
{
    static std::once_flag once;

    // Callers on other threads wait here until the first call has finished, so the registrations
    // are complete for each caller on return.
    std::call_once (once,
                    []
                    {
                        control::registerControlNodeEditors();
                        dynamics::registerDynamicsNodeEditors();
                        fx::registerFxNodeEditors();
                        math::registerMathNodeEditors();
                        analyse::registerSpecNodeComponent();
                        envelope::registerVoiceManagerEditor();
                        envelope::dynamic::registerEnvelopeDisplays();
                    });
}
} // namespace nodalis
