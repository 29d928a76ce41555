#pragma once

#include "frontend/Product.h"

namespace project
{
/** ZT Halvane v1: its identity, its network, and the data that the build has packed from data/ and tools/assets. */
vexa::Product describeProduct();
} // namespace project
