#pragma once

#include <cstddef>

namespace vexa
{
/** A DSP module that a script drives through a DspInstance: the built-in ones, and those that a dynamic library makes,
    which implement this same interface across the library boundary. It processes the caller's channels in place.

    Constants name the module's parameters and further values: the integer form answers the index of each parameter by
    default, so that a script may use a parameter's name wherever its index is expected.
*/
class DspBaseObject
{
public:
    static constexpr int maxConstantNameBytes = 64;
    static constexpr size_t maxConstantTextBytes = 512;

    virtual ~DspBaseObject() = default;

    virtual void prepareToPlay (double sampleRate, int samplesPerBlock) = 0;
    virtual void processBlock (float** data, int numChannels, int numSamples) = 0;

    virtual int getNumParameters() const = 0;
    virtual float getParameter (int index) const = 0;
    virtual void setParameter (int index, float newValue) = 0;

    /** Null if there is no such text; the length in bytes is written otherwise. */
    virtual const char* getStringParameter (int /*index*/, size_t& /*textLength*/) { return nullptr; }
    virtual void setStringParameter (int /*index*/, const char* /*text*/, size_t /*textLength*/) {}

    virtual int getNumConstants() const { return 0; }

    /** Writes at most maxConstantNameBytes into the name, and the number written into the length. */
    virtual void getConstantName (int /*index*/, char* /*name*/, int& /*nameLength*/) const {}

    /** A buffer of the module's own memory. */
    virtual bool getConstant (int /*index*/, float** /*data*/, int& /*size*/) { return false; }

    /** A text written into a buffer of maxConstantTextBytes. */
    virtual bool getConstant (int /*index*/, char* /*text*/, size_t& /*size*/) { return false; }

    virtual bool getConstant (int index, int& value)
    {
        if (index < getNumParameters())
        {
            value = index;
            return true;
        }

        return false;
    }

    virtual bool getConstant (int /*index*/, float& /*value*/) { return false; }
};
} // namespace vexa
