#pragma once

#include "data/audio/MultiChannelAudioBuffer.h"
#include "ui/widgets/editors/EditorBase.h"

namespace vexa
{
/** For a buffer that can hold a single file or a kind of sample set: a button for each, above the editor of the chosen one.

    A look given to it is lent to the editor of the chosen mode, which otherwise keeps its own.
*/
class XYZMultiChannelAudioBufferEditor final : public ComplexDataUIBase::EditorBase, public juce::Component
{
public:
    void setEditedObject (ComplexDataUIBase*) override;
    void setEditorLookAndFeel (juce::LookAndFeel*, bool takeOwnership) override;
    void resized() override;

private:
    void addButton (const juce::String& id, bool startsOn);
    void chooseMode (const juce::String& id);
    void rebuildEditor();

    juce::WeakReference<MultiChannelAudioBuffer> connectedBuffer;
    juce::OwnedArray<juce::TextButton> buttons;
    std::unique_ptr<juce::Component> currentEditor;
};
} // namespace vexa
