// A dynamic library of DSP modules, built for the tests: one module, "offset", that adds its parameter to every sample.
#include "nodes/graph/modules/DspBaseObject.h"

namespace
{
struct Offset final : vexa::DspBaseObject
{
    void prepareToPlay (double, int) override {}

    void processBlock (float** data, int numChannels, int numSamples) override
    {
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                data[c][i] += value;
    }

    int getNumParameters() const override { return 1; }
    float getParameter (int) const override { return value; }
    void setParameter (int, float newValue) override { value = newValue; }

    float value = 0.0f;
};

// Counts the objects handed out and not yet destroyed. It is a plain int, so creating and
// destroying must not overlap on two threads.
int liveObjects = 0;
} // namespace

extern "C" __attribute__ ((visibility ("default"))) int initialise (const char*) { return 0; }

extern "C" __attribute__ ((visibility ("default"))) vexa::DspBaseObject* createDspObject (const char* name)
{
    // Looks at the first letter alone, so any name starting with 'o' gives an Offset. Null, an
    // empty name and other names return null and leave the count as it was.
    if (name == nullptr || name[0] != 'o')
        return nullptr;

    ++liveObjects;
    return new Offset();
}

extern "C" __attribute__ ((visibility ("default"))) void destroyDspObject (vexa::DspBaseObject* object)
{
    // Lowers the count on each call, so pair it with one non-null result of createDspObject.
    --liveObjects;
    delete object;
}

extern "C" __attribute__ ((visibility ("default"))) const char* const* getModuleList()
{
    // The null entry ends the list in place of a length, and static storage keeps it valid after
    // the return.
    static const char* const names[] { "offset", nullptr };
    return names;
}

extern "C" __attribute__ ((visibility ("default"))) int getNumLiveObjects() { return liveObjects; }
