/*
 * Runs one of several filter designs behind a common interface, so that a bank can change its
 * design while another thread renders. A mode is looked up in a table that gives a filter kind and
 * a sub-mode; realise then builds that set of filters, hands it the stored parameters and swaps it
 * in. Setters, reset and render reach the current set under one spin lock, which keeps the set
 * alive for the length of the call. The display curve takes another path: it is computed from the
 * atomics and doesn't touch the running filters.
 */
#include "modules/effects/FilterBank.h"

#include "core/processors/Processor.h"

#include <mutex>

namespace vexa
{
/** The filters of one sub-type: one, or one for each voice and a spare. */
class FilterBank::Filters
{
public:
    virtual ~Filters() = default;

    virtual void setSampleRate (double) = 0;
    virtual void setType (int) = 0;
    virtual void setFrequency (double) = 0;
    virtual void setQ (double) = 0;
    virtual void setGain (double) = 0;
    virtual void reset (int voiceIndex) noexcept = 0;
    virtual void render (int voiceIndex, const FilterRenderData&) noexcept = 0;
};

namespace
{
// Turns one virtual call into direct calls on concrete filters. Parameters go to every filter, the
// spare included, so a voice that starts later already has them; reset and render go to one filter
// only.
template <typename SubType>
class FiltersOf final : public FilterBank::Filters
{
public:
    // Needs at least one filter, because find falls back to the last element.
    explicit FiltersOf (int numFilters) : filters ((size_t) numFilters) {}

    void setSampleRate (double rate) override
    {
        forEach ([=] (auto& f) { f.setSampleRate (rate); });
    }
    void setType (int type) override
    {
        forEach ([=] (auto& f) { f.setType (type); });
    }
    void setFrequency (double hertz) override
    {
        forEach ([=] (auto& f) { f.setFrequency (hertz); });
    }
    void setQ (double q) override
    {
        forEach ([=] (auto& f) { f.setQ (q); });
    }
    void setGain (double factor) override
    {
        forEach ([=] (auto& f) { f.setGain (factor); });
    }
    void reset (int voiceIndex) noexcept override { find (voiceIndex).reset(); }
    void render (int voiceIndex, const FilterRenderData& data) noexcept override { find (voiceIndex).render (data); }

private:
    /** The last filter is the spare, and a monophonic bank's only one. */
    MultiChannelFilter<SubType>& find (int voiceIndex) noexcept
    {
        // With one filter the upper bound is 0, so every index leads to element 0. With five,
        // voices 0 to 3 get their own, and -1 or 4 gets element 4.
        return filters[juce::isPositiveAndBelow (voiceIndex, (int) filters.size() - 1) ? (size_t) voiceIndex : filters.size() - 1];
    }

    template <typename Function>
    void forEach (Function&& function)
    {
        for (auto& filter : filters)
            function (filter);
    }

    std::vector<MultiChannelFilter<SubType>> filters;
};

// Keys that tie the table to makeFilters. They differ from the bank's modes: mode 8 is MoogLP, but
// its kind is 0.
enum Kind
{
    moog = 0,
    ladder = 1,
    stateVariable = 2,
    staticBiquad = 4,
    onePole = 5,
    phaseAllpass = 6,
    ringMod = 7
};

struct Realisation
{
    int kind, subMode;
};

/** The sub-type and its mode for each mode of the bank; -1 builds nothing. */
constexpr Realisation realisations[] {
    { staticBiquad, 0 },  { staticBiquad, 1 },  { staticBiquad, 2 }, { staticBiquad, 3 }, { staticBiquad, 4 }, { staticBiquad, 5 },
    { stateVariable, 0 }, { stateVariable, 1 }, { moog, 0 },         { onePole, 0 },      { onePole, 1 },      { -1, -1 },
    { stateVariable, 3 }, { stateVariable, 2 }, { phaseAllpass, 0 }, { ladder, 0 },       { -1, -1 },          { ringMod, 0 },
};

// Returns null for an unknown kind, and realise uses the result without a test, so each kind in
// the table other than -1 needs a case here.
std::unique_ptr<FilterBank::Filters> makeFilters (int kind, int numFilters)
{
    switch (kind)
    {
        case moog: return std::make_unique<FiltersOf<MoogFilterSubType>> (numFilters);
        case ladder: return std::make_unique<FiltersOf<LadderSubType>> (numFilters);
        case stateVariable: return std::make_unique<FiltersOf<StateVariableFilterSubType>> (numFilters);
        case staticBiquad: return std::make_unique<FiltersOf<StaticBiquadSubType>> (numFilters);
        case onePole: return std::make_unique<FiltersOf<SimpleOnePoleSubType>> (numFilters);
        case phaseAllpass: return std::make_unique<FiltersOf<PhaseAllpassSubType>> (numFilters);
        case ringMod: return std::make_unique<FiltersOf<RingmodFilterSubType>> (numFilters);
        default: return nullptr;
    }
}
} // namespace

// Matches the initial mode, StateVariableLP, whose table entry is the same pair. It also makes
// sure that filters is set before any setter or render call uses it.
FilterBank::FilterBank (int voices) : numVoices (voices) { realise (stateVariable, 0); }

FilterBank::~FilterBank() = default;

void FilterBank::setMode (int newMode)
{
    // The exchange stores the mode even if nothing gets built below, so getMode and the display
    // follow it at once.
    if (newMode == mode.exchange (newMode))
        return;

    if (juce::isPositiveAndBelow (newMode, (int) Mode::numModes))
        if (const auto [newKind, newSubMode] = realisations[newMode]; newKind >= 0)
            realise (newKind, newSubMode);
}

void FilterBank::realise (int newKind, int newSubMode)
{
    // Different modes can lead back to the same pair. Going from StateVariableLP to
    // StateVariablePeak, which builds nothing, and back again ends here, and the running filters
    // keep their state.
    if (newKind == kind && newSubMode == subMode)
        return;

    // Built before the lock is taken and declared outside its block: after the swap it holds the
    // old filters, which are freed at the end of the function, once the lock is released. A
    // rendering thread thus waits only for the three setters and the swap.
    auto replacement = makeFilters (newKind, numVoices == 1 ? 1 : maxNumVoices + 1);
    replacement->setType (newSubMode);
    replacement->setSampleRate (sampleRate);

    {
        // The setters write under this lock, so the new filters get the newest values.
        const std::scoped_lock guard (lock);
        replacement->setFrequency (frequency);
        replacement->setGain (gain);
        replacement->setQ (q);
        std::swap (filters, replacement);
    }

    // Plain ints written outside the lock, so two mode changes must not overlap.
    kind = newKind;
    subMode = newSubMode;
}

void FilterBank::setFrequency (double hertz) { setParameter (frequency, hertz, &Filters::setFrequency); }
void FilterBank::setGain (double factor) { setParameter (gain, factor, &Filters::setGain); }
void FilterBank::setQ (double newQ) { setParameter (q, newQ, &Filters::setQ); }
void FilterBank::setSampleRate (double newSampleRate) { setParameter (sampleRate, newSampleRate, &Filters::setSampleRate); }

// Under the lock, because a mode change on another thread may swap the filters meanwhile and free the old ones.
void FilterBank::setParameter (std::atomic<double>& stored, double value, void (Filters::*setter) (double))
{
    const std::scoped_lock guard (lock);
    // Stored as well as passed on, since the next realise reads the value from here.
    stored = value;
    (filters.get()->*setter) (value);
}

// -1 selects the last filter: the only one in a monophonic bank, but just the spare in a
// polyphonic one, whose voices need resetVoice.
void FilterBank::reset() noexcept { resetVoice (-1); }

void FilterBank::resetVoice (int voiceIndex) noexcept
{
    const std::scoped_lock guard (lock);
    filters->reset (voiceIndex);
}

void FilterBank::render (const FilterRenderData& data) noexcept { renderVoice (-1, data); }

void FilterBank::renderVoice (int voiceIndex, const FilterRenderData& data) noexcept
{
    const std::scoped_lock guard (lock);
    filters->render (voiceIndex, data);
}

// Works on copies of the atomics and takes no lock, so drawing a curve can't hold up rendering.
juce::IIRCoefficients FilterBank::getDisplayCoefficients() const
{
    using Design = juce::IIRCoefficients;

    const int m = mode;
    // Falls back to 44100 while no usable rate is set. The limits below keep the design functions
    // within their domain: at 44100 a display frequency of 30000 becomes 22050, and the initial 1
    // becomes 20.
    const auto rate = sampleRate >= 1.0 ? sampleRate.load() : 44100.0;
    const auto f = std::clamp ((double) displayFrequency, 20.0, rate * 0.5);
    const auto quality = std::clamp (q.load(), 0.3, 8.0);
    const auto level = (float) std::clamp (displayGain * gain, 0.01, 32.0);

    // Chooses the nearest biquad shape for drawing, which need not be the design that renders. The
    // ladder modes double the limited Q, so they reach 16 where the others stop at 8.
    switch ((Mode) m)
    {
        case Mode::LowPass:
        case Mode::OnePoleLowPass: return Design::makeLowPass (rate, f);
        case Mode::HighPass:
        case Mode::StateVariableHP: return Design::makeHighPass (rate, f, quality);
        case Mode::OnePoleHighPass: return Design::makeHighPass (rate, f);
        case Mode::LadderFourPoleHP: return Design::makeHighPass (rate, f, 2.0 * quality);
        case Mode::LowShelf: return Design::makeLowShelf (rate, f, quality, level);
        case Mode::HighShelf: return Design::makeHighShelf (rate, f, quality, level);
        case Mode::Peak:
        case Mode::StateVariablePeak: return Design::makePeakFilter (rate, f, quality, level);
        case Mode::StateVariableNotch: return Design::makeNotchFilter (rate, f, quality);
        case Mode::StateVariableBandPass: return Design::makeBandPass (rate, f, quality);
        case Mode::Allpass:
        case Mode::RingMod: return Design::makeAllPass (rate, f, quality);
        case Mode::LadderFourPoleLP: return Design::makeLowPass (rate, f, 2.0 * quality);
        case Mode::ResoLow:
        case Mode::StateVariableLP:
        case Mode::MoogLP: return Design::makeLowPass (rate, f, quality);
        case Mode::numModes: break;
    }

    // Reached by a stored mode outside the table, such as 18. All numerator terms are zero, so the
    // response is zero at every frequency.
    return Design (0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
}
} // namespace vexa
