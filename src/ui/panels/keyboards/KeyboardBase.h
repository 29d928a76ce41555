#pragma once

namespace vexa
{
/** What the keyboard panel asks of the keyboard it shows, so that it can swap the piano keyboard for the MPE one.
    Message thread only.
*/
class KeyboardBase
{
public:
    virtual ~KeyboardBase() = default;

    virtual bool isMPEKeyboard() const = 0;
    virtual void setLowestKeyToDisplay (int noteNumber) = 0;
    virtual float getKeyWidth() const = 0;
    virtual bool isShowingOctaveNumbers() const = 0;
    virtual int getRangeStart() const = 0;
    virtual int getRangeEnd() const = 0;
    virtual bool isUsingCustomGraphics() const { return false; }
    virtual double getBlackNoteLengthProportion() const = 0;
    virtual bool isToggleModeEnabled() const { return false; }
    virtual int getMidiChannel() const = 0;

    virtual void setUseCustomGraphics (bool) = 0;
    virtual void setRange (int lowKey, int hiKey) = 0;
    virtual void setKeyWidth (float) = 0;
    virtual void setShowOctaveNumber (bool) {}
    virtual void setBlackNoteLengthProportion (float) {}
    virtual void setEnableToggleMode (bool) {}
    virtual void setMidiChannel (int) = 0;
    virtual void setUseVectorGraphics (bool /*useVectorGraphics*/, bool /*useFlatStyle*/) {}
    virtual bool isUsingVectorGraphics() const { return true; }
    virtual bool isUsingFlatStyle() const { return false; }
};
} // namespace vexa
