/*
 * Runs audio through JUCE's chorus and carries parameter changes over to it. The setters store
 * limited values through change, which also raises a flag. Both process methods fetch the chorus
 * from getUpdatedChorus, which hands over all five values if the flag is up.
 */
#include "nodes/library/jdsp/JChorus.h"

namespace nodalis::jdsp
{
void jchorus::createParameters (NodeParameterDataList& list)
{
    // CentreDelay and Rate run to 100 here, but their setters stop at 99.9 and 99.99.
    list.add<&jchorus::setCentreDelay> (this, { .name = "CentreDelay", .max = 100, .defaultValue = 7 });
    list.add<&jchorus::setDepth> (this, { .name = "Depth", .defaultValue = 0.25 });
    list.add<&jchorus::setFeedback> (this, { .name = "Feedback", .min = -1 });
    list.add<&jchorus::setRate> (this, { .name = "Rate", .max = 100, .centre = 10, .defaultValue = 1 });
    list.add<&jchorus::setMix> (this, { .name = "Mix", .defaultValue = 0.5 });
}

void jchorus::change (std::atomic<float>& target, double value, double low, double high) noexcept
{
    target = (float) juce::jlimit (low, high, std::isnan (value) ? low : value);
    changed = true;
}

juce::dsp::Chorus<float>& jchorus::getUpdatedChorus() noexcept
{
    auto& chorus = objects.get();

    // Lowered before the values are read, so a setter that runs meanwhile causes another update.
    if (changed.exchange (false))
    {
        chorus.setCentreDelay (centreDelay);
        chorus.setDepth (depth);
        chorus.setFeedback (feedback);
        chorus.setRate (rate);
        chorus.setMix (mix);
    }

    return chorus;
}

void jchorus::prepare (const PrepareSpecs& specs)
{
    jwrapper::prepare (specs);
    // Makes the next block or frame hand the values over again.
    changed = true;
}

void jchorus::process (const ProcessDataDyn& block) noexcept { processBlock (getUpdatedChorus(), block); }

void jchorus::processFrame (Frame frame) noexcept { jwrapper::processFrame (getUpdatedChorus(), frame); }
} // namespace nodalis::jdsp
