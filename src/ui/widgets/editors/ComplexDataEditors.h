#pragma once

#include "data/ExternalData.h"
#include "ui/style/PathFactory.h"
#include "ui/widgets/editors/EditorBase.h"

// Which component shows which data. Each comes connected to its object, and is a ComplexDataUIBase::EditorBase as well.
namespace vexa
{
class MultiChannelAudioBuffer;
class SimpleRingBuffer;

/** Null for an object of no known kind. An audio buffer that offers sample sets gets the editor with the mode buttons. */
std::unique_ptr<juce::Component> makeEditorComponent (ComplexDataUIBase*);

/** The editor of the buffer's current mode. */
std::unique_ptr<juce::Component> createAudioEditor (MultiChannelAudioBuffer&);

/** The display that suits the buffer's property object. */
std::unique_ptr<juce::Component> createDisplayComponent (SimpleRingBuffer&);

/** Names the editor for a kind of sample set, in place of the waveform display. It holds for the whole process. */
void registerXYZEditor (const juce::String& providerId, std::unique_ptr<juce::Component> (*create)());
} // namespace vexa

class plyx::ExternalData::Factory final : public vexa::IconPathFactory
{
public:
    Factory() : IconPathFactory ({}, { { "table" }, { "sliderpack" }, { "audiofile" }, { "filter" }, { "displaybuffer" } }) {}
};
