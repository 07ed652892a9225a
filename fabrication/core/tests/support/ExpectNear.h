#pragma once
// The vector checks the fabrication libraries' tests share: component by
// component (ExpectNear) or by the distance between the two (ExpectWithin).
// A failure names the component, both vectors and what the caller says was
// measured.

#include <gtest/gtest.h>

#include <string>

#include "quill/Vector.h"

namespace quilltest {

/// Every component of actual within tolerance of expected's.
template <class T, int d>
void ExpectNear(const quill::Vector<T, d>& expected, const quill::Vector<T, d>& actual, double tolerance = 1e-12,
                const std::string& what = std::string())
{
    for (int i = 0; i < d; ++i)
        EXPECT_NEAR(expected[i], actual[i], tolerance)
            << what << (what.empty() ? "" : ": ") << "component " << i << " of " << actual << " against " << expected;
}

/// actual no farther than distance from expected.
template <class T, int d>
void ExpectWithin(const quill::Vector<T, d>& expected, const quill::Vector<T, d>& actual, double distance,
                  const std::string& what = std::string())
{
    EXPECT_LE((actual - expected).length(), distance)
        << what << (what.empty() ? "" : ": ") << actual << " against " << expected;
}

}  // namespace quilltest
