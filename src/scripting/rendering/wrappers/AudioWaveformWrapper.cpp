#include "scripting/content/components/ScriptAudioWaveform.h"
#include "scripting/rendering/wrappers/ComplexDataWrapper.h"
#include "ui/widgets/audio/MultiChannelAudioBufferDisplay.h"

namespace vexa::ScriptCreatedComponentWrappers
{
namespace
{
class AudioWaveformWrapper final : public ComplexDataWrapper<ScriptAudioWaveform, MultiChannelAudioBufferDisplay>
{
public:
    AudioWaveformWrapper (ScriptContentComponent& parent, ScriptComponent& component) : ComplexDataWrapper (parent, component) {}

private:
    void initialise() override
    {
        ComplexDataWrapper::initialise();
        offerOwnLookAndFeel<VexaAudioThumbnail::LookAndFeelMethods>();
    }

    void applyProperty (int index, const juce::var& value) override
    {
        using Waveform = ScriptAudioWaveform;

        ComplexDataWrapper::applyProperty (index, value);
        auto& thumbnail = control.getThumbnail();

        switch (index)
        {
            case Waveform::bgColour: control.setColour (MultiChannelAudioBufferDisplay::backgroundColourId, getColour (index)); break;
            case Waveform::itemColour: thumbnail.setColour (VexaAudioThumbnail::outlineColourId, getColour (index)); break;
            case Waveform::itemColour2: thumbnail.setColour (VexaAudioThumbnail::fillColourId, getColour (index)); break;
            case Waveform::textColour: thumbnail.setColour (thumbnailTextColourId, getColour (index)); break;
            case Waveform::opaque: control.setOpaque (value); break;
            case Waveform::showLines: thumbnail.setDrawHorizontalLines (value); break;
            case Waveform::showFileName: control.setShowFileName (value); break;
            case Waveform::loadWithLeftClick: control.setLoadWithLeftClick (value); break;
            case Waveform::itemColour3: break;

            case Waveform::enabled:
            case Waveform::enableRange:
                control.getSampleArea (0)->setAreaEnabled (getProperty (Waveform::enabled) && getProperty (Waveform::enableRange));
                break;

            default: return;
        }

        control.repaint();
    }

    static constexpr int thumbnailTextColourId = 3;
};
} // namespace

WrapperPtr makeAudioWaveformWrapper (ScriptContentComponent& view, ScriptComponent& component, int)
{
    return std::make_unique<AudioWaveformWrapper> (view, component);
}
} // namespace vexa::ScriptCreatedComponentWrappers
