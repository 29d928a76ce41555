#pragma once

#include "base/values/FloatSanitizers.h"
#include "ui/controls/MouseCallbackComponent.h"

namespace vexa
{
/** The component of a script image. The image is scaled to the component's width, and as many of its rows show as fit. */
class ImageComponentWithMouseCallback : public MouseCallbackComponent
{
public:
    void setImage (const juce::Image& newImage) { change (image, newImage); }

    /** The first row of the image that shows. */
    void setOffset (int newOffset) { change (offset, newOffset); }
    /** An infinite or NaN opacity, which a script may compute, is 0. */
    void setImageAlpha (float newAlpha) { change (opacity, FloatSanitizers::sanitizeFloatNumber (newAlpha)); }

    /** Has no effect on what is drawn: interfaces count on the image filling the width whatever its scale. */
    void setScale (double newScale) { change (scale, std::max (newScale, 0.1)); }

    void paint (juce::Graphics&) override;

private:
    template <typename Type>
    void change (Type& member, const Type& value)
    {
        if (std::exchange (member, value) != value)
            repaint();
    }

    juce::Image image;
    float opacity = 1.0f;
    int offset = 0;
    double scale = 1.0;
};
} // namespace vexa
