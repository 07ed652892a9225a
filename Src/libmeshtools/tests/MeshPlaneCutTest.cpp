#include "Operators/MeshPlaneCut.h"

#include <gtest/gtest.h>

namespace xgm {
namespace {
TEST(MeshPlaneCut, Builds) { MeshPlaneCut cut; EXPECT_FALSE(cut.Validate()); }
}  // namespace
}  // namespace xgm
