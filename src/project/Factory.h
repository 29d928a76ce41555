#pragma once

#include "nodes/runtime/factory/StaticLibraryHostFactory.h"

namespace project
{
/** The compiled networks of this product: the reverb, which runs only monophonically. */
class Factory final : public nodalis::dll::StaticLibraryHostFactory
{
public:
    Factory();
};
} // namespace project
