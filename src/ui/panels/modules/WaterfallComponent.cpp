/*
 * Draws the tables of a wavetable sound as a stack of lines and keeps them in step with the
 * synthesiser. A timer polls getDisplayData: a new sound rebuilds the paths, while a new position
 * only changes the highlighted index and repaints. The paths depend on the component's size, so
 * resizing rebuilds them too, and paint passes the finished paths to the look and feel. The panel
 * creates the component for one sound of a synthesiser and supplies its colours, its displacement
 * and the callback that the timer polls.
 */
#include "ui/panels/modules/WaterfallComponent.h"

#include "core/controller/MainController.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "modules/synths/WavetableSynth.h"

namespace vexa
{
WaterfallComponent::WaterfallComponent (MainController& controller, WavetableSound::Ptr initialSound)
    : SimpleTimer (controller.getGlobalUIUpdater()), sound (std::move (initialSound))
{
    setOpaque (true);
    setLookAndFeel (&laf);
    setColour (LookAndFeelMethods::backgroundColourId, juce::Colour (0xff222222));
    setColour (LookAndFeelMethods::lineColourId, juce::Colours::white);
    setColour (LookAndFeelMethods::frameColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x0d));
    setColour (LookAndFeelMethods::textColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x80));
}

// laf is a member and is destroyed before the Component base, so the base must drop its pointer to
// it first.
WaterfallComponent::~WaterfallComponent() { setLookAndFeel (nullptr); }

void WaterfallComponent::setDisplacement (juce::Point<float> newDisplacement)
{
    if (newDisplacement != displacement)
    {
        displacement = newDisplacement;
        repaint();
    }
}

void WaterfallComponent::timerCallback()
{
    // Without a source the component stays with the sound it was constructed with.
    if (! getDisplayData)
        return;

    const auto data = getDisplayData();

    // A null sound also counts as a change: it replaces the one held, and the rebuild then leaves
    // no paths.
    if (data.sound != sound)
    {
        sound = data.sound;
        rebuildPaths();
    }

    // The position is mapped to a path, not to a table: with 64 paths a position of 0.25 gives 63
    // * 0.25 = 15.75, so index 16.
    const auto index = juce::roundToInt ((float) (paths.size() - 1) * data.position);

    if (index != currentTableIndex)
    {
        currentTableIndex = index;
        repaint();
    }
}

void WaterfallComponent::rebuildPaths()
{
    // Filled apart from paths and swapped in at the end, so a null or silent sound ends in an
    // empty list.
    juce::Array<juce::Path> rebuilt;

    if (sound != nullptr)
    {
        const auto numTables = sound->getNumTables();
        const auto size = sound->getTableSize();
        isStereo = sound->isStereo();

        const auto areaW = std::max (0.0f, (float) getWidth() - 10.0f);
        const auto areaH = std::max (0.0f, (float) getHeight() - 10.0f);
        const auto shown = std::min (numTables, 64);
        // The shifts between the lines take their share of the area and one line gets the rest.
        // With 64 lines, an area 200 high and a displacement of (0.25, 1), ySpan is 64, pathH is
        // 136 and a line is 16 pixels narrower than the area.
        const auto ySpan = std::min (areaH, (float) shown * displacement.y);
        const auto pathH = areaH - ySpan;
        const auto pathW = areaW - std::min (areaW, (float) shown * displacement.x);
        // Never below 1, so up to 64 tables are drawn one by one; 256 tables give a step of 4 and
        // draw tables 0, 4, 8 and so on up to 252.
        const auto step = std::max ((float) numTables / 64.0f, 1.0f);

        auto peakMax = 0.0f;

        for (int t = 0; t < shown; ++t)
            peakMax = std::max (peakMax, sound->getPeak (t));

        // peakMax only decides whether to draw; each line is scaled by the peak of its own table.
        if (peakMax > 0.0f && numTables > 0)
        {
            auto k = 0;

            for (auto position = 0.0f; position < (float) numTables; position += step, ++k)
            {
                auto table = (int) position;

                // Reversed, the first line shows the last table: of 10 tables, position 0 reads
                // table 9.
                if (sound->getReversedValue() != 0.0f)
                    table = numTables - 1 - table;

                // ySpan puts the first line lowest, and each step of k moves right by
                // displacement.x and up by displacement.y.
                const auto x0 = 5.0f + displacement.x * (float) k;
                const auto y0 = ySpan + 5.0f - displacement.y * (float) k;

                juce::Path path;
                // The first two starting points draw nothing but stretch the path's bounds over
                // the full height of the line; the third starts the waveform at its centre.
                path.startNewSubPath (x0, y0);
                path.startNewSubPath (x0, y0 + pathH);
                path.startNewSubPath (x0, y0 + pathH / 2.0f);

                const auto peak = sound->getPeak (table);

                // Leaves before the division by peak below. k still advances, so the later lines
                // keep their places.
                if (peak == 0.0f)
                    continue;

                // A stereo table is drawn as one line with channel 0 in its left half and channel
                // 1 in its right half: with a size of 2048, index 2050 reads sample 2 of channel
                // 1.
                const auto samples = isStereo ? 2 * size : size;

                for (auto p = 0.0f; p < pathW; p += 2.0f)
                {
                    const auto q = p / pathW * (float) samples;
                    const auto index = std::clamp ((int) q, 0, samples - 1);
                    const auto next = std::clamp (index + 1, 0, samples - 1);
                    const auto read = [&] (int i) { return sound->getTable (table, i >= size ? 1 : 0)[i % size]; };
                    // Blends two neighbours by the fraction of q: 10.25 takes three quarters of
                    // sample 10 and one quarter of sample 11. At the end next is clamped to index,
                    // so the last sample is held.
                    const auto value = juce::jmap (q - std::floor (q), read (index), read (next));
                    // A value equal to the peak lands on y0, zero on the centre and the negative
                    // peak on y0 + pathH.
                    path.lineTo (x0 + p, y0 + (pathH / 2.0f) * (1.0f - value / peak));
                }

                path.lineTo (x0 + pathW, y0 + pathH / 2.0f);
                rebuilt.add (path);
            }
        }
    }

    paths.swapWith (rebuilt);
    repaint();
}

void WaterfallComponent::paint (juce::Graphics& g)
{
    // A look and feel that lacks the waterfall methods is passed over for the component's own, so
    // there is always one to draw with.
    auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel());
    auto& look = methods != nullptr ? *methods : static_cast<LookAndFeelMethods&> (laf);

    look.drawWavetableBackground (g, *this, paths.isEmpty());

    for (int i = 0; i < paths.size(); ++i)
        look.drawWavetablePath (g, *this, paths.getReference (i), i, isStereo, currentTableIndex, paths.size());
}

//==============================================================================
WaterfallComponent::Panel::Panel (FloatingTile* parent) : PanelWithProcessorConnection (parent)
{
    registerProperty ("Displacement", juce::Array<juce::var> { 0.25, 1.0 });
    setDefaultPanelColour (PanelColour::bgColour, juce::Colour (0xff222222));
    setDefaultPanelColour (PanelColour::textColour, juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    setDefaultPanelColour (PanelColour::itemColour1, juce::Colours::white);
    setDefaultPanelColour (PanelColour::itemColour2, juce::Colours::white.withAlpha ((juce::uint8) 0x0d));
}

void WaterfallComponent::Panel::fromDynamicObject (const juce::var& object)
{
    const auto stored = getPropertyWithDefault (object, Displacement);
    const auto* pair = stored.getArray();
    // A value that is not an array of two gives a zero displacement, with which the lines lie on
    // top of one another.
    displacement = pair != nullptr && pair->size() == 2 ? juce::Point<float> ((float) (*pair)[0], (float) (*pair)[1]) : juce::Point<float>();

    // The member is set first, so content created during this call already finds the new
    // displacement; content that exists afterwards is given it below.
    PanelWithProcessorConnection::fromDynamicObject (object);

    if (auto* waterfall = getContent<WaterfallComponent>())
        waterfall->setDisplacement (displacement);
}

juce::var WaterfallComponent::Panel::toDynamicObject() const
{
    auto object = PanelWithProcessorConnection::toDynamicObject();
    storePropertyInObject (object, Displacement, juce::Array<juce::var> { displacement.x, displacement.y }, getDefaultProperty (Displacement));
    return object;
}

void WaterfallComponent::Panel::fillModuleList (juce::StringArray& ids)
{
    if (auto* controller = getMainController())
        ids.addArray (ProcessorHelpers::getIdsOfType<WavetableSynth> (controller->getMainSynthChain()));
}

namespace
{
WavetableSound* getWavetableSoundAt (const WavetableSynth& synth, int index)
{
    // An index of -1 or past the last sound gives null, as does a sound of another class.
    return juce::isPositiveAndBelow (index, synth.getNumSounds()) ? dynamic_cast<WavetableSound*> (synth.getSound (index).get())
                                                                  : nullptr;
}
} // namespace

void WaterfallComponent::Panel::fillIndexList (juce::StringArray& names)
{
    if (auto* synth = dynamic_cast<WavetableSynth*> (getCurrentProcessor()))
        for (int i = 0; i < synth->getNumSounds(); ++i)
            if (auto* sound = getWavetableSoundAt (*synth, i))
                names.add (juce::MidiMessage::getMidiNoteName (sound->getNoteNumber(), true, true, 1));
}

std::unique_ptr<juce::Component> WaterfallComponent::Panel::createContentComponent (int index)
{
    auto* synth = dynamic_cast<WavetableSynth*> (getCurrentProcessor());

    if (synth == nullptr)
        return nullptr;

    auto* sound = getWavetableSoundAt (*synth, index);

    if (sound == nullptr)
        return nullptr;

    auto waterfall = std::make_unique<WaterfallComponent> (*getMainController(), sound);
    // The constructor declares the component opaque. A translucent background has to take that
    // back, or JUCE would not paint what lies behind it.
    waterfall->setOpaque (findPanelColour (PanelColour::bgColour).isOpaque());
    waterfall->setColour (LookAndFeelMethods::backgroundColourId, findPanelColour (PanelColour::bgColour));
    waterfall->setColour (LookAndFeelMethods::lineColourId, findPanelColour (PanelColour::itemColour1));
    waterfall->setColour (LookAndFeelMethods::frameColourId, findPanelColour (PanelColour::itemColour2));
    waterfall->setColour (LookAndFeelMethods::textColourId, findPanelColour (PanelColour::textColour));
    // Set before the component gets its size, so the paths that resized builds use it.
    waterfall->setDisplacement (displacement);

    // The synthesiser is held weakly because the callback may run after it is gone; the answer is
    // then a null sound at position 0, which clears the waterfall. The sound is looked up anew on
    // each call, so a replaced sound is noticed.
    waterfall->getDisplayData = [weak = juce::WeakReference<Processor> (synth), index] {
        DisplayData data;

        if (auto* owner = dynamic_cast<WavetableSynth*> (weak.get()))
        {
            data.sound = getWavetableSoundAt (*owner, index);
            data.position = owner->getDisplayTableValue();
        }

        return data;
    };

    return waterfall;
}
} // namespace vexa
