#include "pools/PoolCollection.h"

#include "base/platform/DeviceSimulator.h"
#include "core/controller/MainController.h"

namespace vexa
{
PoolCollection::PoolCollection (MainController* controller, FileHandlerBase& handler)
    : audioFiles (controller, handler, FileHandlerBase::AudioFiles, DeviceSimulator::isMobilePlugin()),
      images (controller, handler, FileHandlerBase::Images, true),
      sampleMaps (controller, handler, FileHandlerBase::SampleMaps),
      midiFiles (controller, handler, FileHandlerBase::MidiFiles),
      textFiles (controller->getProjectInfo().expansionType != ProjectInfo::ExpansionType::Disabled
                     ? std::make_unique<TextFilePool> (controller, handler, FileHandlerBase::AdditionalSourceCode)
                     : nullptr)
{
}

PoolCollection::~PoolCollection() = default;

PoolBase* PoolCollection::getPool (FileHandlerBase::SubDirectories kind) noexcept
{
    switch (kind)
    {
        case FileHandlerBase::AudioFiles: return &audioFiles;
        case FileHandlerBase::Images: return &images;
        case FileHandlerBase::SampleMaps: return &sampleMaps;
        case FileHandlerBase::MidiFiles: return &midiFiles;
        case FileHandlerBase::Samples: return findSoundPool();
        case FileHandlerBase::AdditionalSourceCode: return textFiles.get();
        default: return nullptr;
    }
}

SoundPoolBase* PoolCollection::findSoundPool() const
{
    const std::scoped_lock guard (soundPoolLock);
    return sounds.get();
}
} // namespace vexa
