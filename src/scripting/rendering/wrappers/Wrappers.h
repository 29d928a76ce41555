/*
 * Declares the factories that build wrappers for script components, all with one signature so that
 * create() can keep them in a single table of function pointers.
 */
#pragma once

#include "scripting/rendering/ScriptContentComponent.h"
#include "scripting/rendering/ScriptCreatedComponentWrapper.h"

/** One function for each type of script component. ScriptCreatedComponentWrapper::create() chooses among them. */
namespace vexa::ScriptCreatedComponentWrappers
{
using WrapperPtr = std::unique_ptr<ScriptCreatedComponentWrapper>;

// A factory only constructs. The wrapper it returns still needs initialise(), which create()
// calls, so code that calls a factory directly has to do that itself.
WrapperPtr makeSliderWrapper (ScriptContentComponent&, ScriptComponent&, int index);
WrapperPtr makeComboBoxWrapper (ScriptContentComponent&, ScriptComponent&, int index);
WrapperPtr makeButtonWrapper (ScriptContentComponent&, ScriptComponent&, int index);
WrapperPtr makePanelWrapper (ScriptContentComponent&, ScriptComponent&, int index);
WrapperPtr makeImageWrapper (ScriptContentComponent&, ScriptComponent&, int index);
WrapperPtr makeLabelWrapper (ScriptContentComponent&, ScriptComponent&, int index);
WrapperPtr makeViewportWrapper (ScriptContentComponent&, ScriptComponent&, int index);
WrapperPtr makeAudioWaveformWrapper (ScriptContentComponent&, ScriptComponent&, int index);
WrapperPtr makeTableWrapper (ScriptContentComponent&, ScriptComponent&, int index);
WrapperPtr makeSliderPackWrapper (ScriptContentComponent&, ScriptComponent&, int index);
WrapperPtr makeFloatingTileWrapper (ScriptContentComponent&, ScriptComponent&, int index);
// A further type needs its declaration here, a definition and a row in the table inside create();
// without the row, create() returns null for it.
WrapperPtr makeWebViewWrapper (ScriptContentComponent&, ScriptComponent&, int index);
} // namespace vexa::ScriptCreatedComponentWrappers
