#pragma once

#include <span>

/** The files that halvane-pack has written, as part of the binary. */
namespace project::embedded
{
std::span<const std::byte> getAudioResources() noexcept;
std::span<const std::byte> getImageResources() noexcept;
std::span<const std::byte> getSampleMapResources() noexcept;
std::span<const std::byte> getMidiFilesResources() noexcept;
std::span<const std::byte> getPreset() noexcept;
} // namespace project::embedded
