#pragma once

#include "compression/zstd/Handles.h"

// Streaming compression without a dictionary. Neither stream can seek, and both throw zstd's errors as a juce::String.
namespace zstd
{
/** Each write reaches the destination at once; flush() ends the frame, and the destructor does not. */
class ZstdOutputStream final : public juce::OutputStream
{
public:
    explicit ZstdOutputStream (std::unique_ptr<juce::OutputStream> destination);
    ~ZstdOutputStream() override;

    bool write (const void* data, size_t size) override;
    void flush() override;
    bool setPosition (juce::int64) override { return false; }

    /** In compressed bytes. */
    juce::int64 getPosition() override { return destination->getPosition(); }

private:
    bool compress (const void* data, size_t size, bool endFrame);

    const std::unique_ptr<juce::OutputStream> destination;
    const detail::Handle<ZSTD_CCtx_s> context;
    std::vector<char> staging;
};

/** A source that ends inside a frame gives what it holds, and then throws. */
class ZstdInputStream final : public juce::InputStream
{
public:
    explicit ZstdInputStream (std::unique_ptr<juce::InputStream> source);

    int read (void* buffer, int count) override;
    bool isExhausted() override;
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getTotalLength() override { return -1; }

    /** In decoded bytes. */
    juce::int64 getPosition() override { return position; }

private:
    struct Staging
    {
        std::vector<char> bytes;
        size_t start = 0, end = 0;

        bool isEmpty() const noexcept { return start == end; }
    };

    /** False when the source has nothing more to give. */
    bool refill();

    const std::unique_ptr<juce::InputStream> source;
    const detail::Handle<ZSTD_DCtx_s> context;
    Staging compressed, decoded;
    juce::int64 position = 0;
    bool isInsideFrame = false;
};
} // namespace zstd
