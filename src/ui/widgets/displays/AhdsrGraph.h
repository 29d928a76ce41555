#pragma once

#include "ui/widgets/displays/RingBufferComponentBase.h"

namespace vexa
{
/** The shape of an envelope, with a ball where it stands. The display index is the stage, plus how far into it. */
class AhdsrGraph : public RingBufferComponentBase, public juce::Component
{
public:
    enum ColourIds
    {
        backgroundColourId = 0,
        fillColourId = 1,
        lineColourId = 2,
        outlineColourId = 3
    };

    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;

        virtual void drawAhdsrBackground (juce::Graphics&, AhdsrGraph&);

        /** Called for the whole envelope, and then for the active stage. */
        virtual void drawAhdsrPath (juce::Graphics&, AhdsrGraph&, const juce::Path&, bool isActive);
        virtual void drawAhdsrBall (juce::Graphics&, AhdsrGraph&, juce::Point<float> position);
    };

    using DefaultLookAndFeel = LookAndFeelWith<juce::LookAndFeel_V3, RingBufferComponentBase::LookAndFeelMethods, LookAndFeelMethods>;

    /** Owns a DefaultLookAndFeel, in place of the one of the base. */
    AhdsrGraph();

    void setFlatStyle (bool);
    float getBallPosition() const noexcept { return getDisplayIndex(); }

    void refresh() override;
    void paint (juce::Graphics&) override;
    void resized() override { rebuildPaths(); }

private:
    void rebuildPaths();
    const juce::Path* getActiveStage() const;

    std::array<float, 7> settings {};
    juce::Path envelopePath, attackPath, holdPath, decayPath, releasePath;
    bool flatStyle = false;
};
} // namespace vexa
