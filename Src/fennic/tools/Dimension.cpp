/*
 * Gives each new measurement the next id from an atomic counter and computes its length on demand
 * from the current end points.
 */
#include "tools/Dimension.h"

#include <atomic>

namespace fc {

namespace {
std::atomic<int32_t> s_nNextDimensionID{1};
}  // namespace

Dimension::Dimension() : id(s_nNextDimensionID.fetch_add(1)) {}

Dimension::~Dimension() = default;

float Dimension::GetLength() const { return (pointB - pointA).Length(); }

}  // namespace fc
