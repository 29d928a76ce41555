#include "ui/widgets/lottie/RLottieAnimation.h"

#include "base/files/Decoding.h"
#include "base/values/Json.h"
#include "compression/zstd/ZCompressor.h"

#include <rlottie.h>

namespace vexa
{
RLottieAnimation::RLottieAnimation (RLottieManager* owner, const juce::String& data) : manager (owner)
{
    // The library's parser does not survive every malformed text, and its cache would be shared by all who pick the same key.
    if (const auto json = decode (data); parseJson (json)["layers"].isArray())
        animation = rlottie::Animation::loadFromData (json.toStdString(), {}, {}, false);

    if (animation != nullptr)
    {
        numFrames = (int) std::min (animation->totalFrame(), (size_t) maxFrames);
        frameRate = std::isfinite (animation->frameRate()) ? std::max (0.0, animation->frameRate()) : 0.0;
    }
}

RLottieAnimation::~RLottieAnimation()
{
    // What the library made belongs to the library's gate: without the gate it is not handed back.
    if (manager == nullptr)
        static_cast<void> (animation.release());
}

juce::String RLottieAnimation::compress (const juce::String& json)
{
    juce::MemoryBlock block;
    return zstd::ZCompressor<>().compressStringToMemoryBlock (json, block).wasOk() ? block.toBase64Encoding() : json;
}

juce::String RLottieAnimation::decode (const juce::String& data)
{
    const auto block = data.startsWithChar ('{') ? std::nullopt : decodeBase64 (data);
    juce::String json;
    return block && zstd::ZCompressor<>().expandToString (*block, json).wasOk() ? json : data;
}

void RLottieAnimation::setSize (int newWidth, int newHeight)
{
    width = newWidth;
    height = newHeight;

    // The size comes from a script, and the scale from the data: neither may ask for more memory than a screen holds.
    const auto side = [this] (int logical)
    { return (int) std::round (juce::jlimit (0.0f, (float) maxCanvasSide, (float) logical * scaleFactor)); };
    const juce::Rectangle size (side (width), side (height));

    if (size == canvas.getBounds())
        return;

    canvas = size.isEmpty() ? juce::Image() : juce::Image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
    lastRenderedFrame = -1;
}

void RLottieAnimation::setScaleFactor (float factor)
{
    scaleFactor = std::isfinite (factor) && factor > 0.0f ? factor : 1.0f;
    setSize (width, height);
}

void RLottieAnimation::render (juce::Graphics& g, juce::Point<int> topLeft)
{
    if (! isValid())
        return;

    if (std::exchange (lastRenderedFrame, currentFrame) != currentFrame)
    {
        const juce::Image::BitmapData pixels (canvas, juce::Image::BitmapData::writeOnly);
        animation->renderSync ((size_t) currentFrame, { reinterpret_cast<std::uint32_t*> (pixels.data), (size_t) pixels.width,
                                                        (size_t) pixels.height, (size_t) pixels.lineStride });
    }

    // The position holds at every scale, not only at 1, where the canvas would otherwise land at the origin.
    g.drawImageTransformed (canvas, juce::AffineTransform::scale (1.0f / scaleFactor).translated (topLeft));
}
} // namespace vexa
