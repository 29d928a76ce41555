/*
 * Gives each test a fresh controller and a monophonic holder, destroyed before that controller.
 */
#pragma once

#include "core/support/TestController.h"
#include "nodes/graph/NetworkHolder.h"

#include <gtest/gtest.h>

namespace vexa::test
{
struct NetworkFixture : ::testing::Test
{
    TestController controller;
    NetworkHolderEffect holder { &controller };
};
} // namespace vexa::test
