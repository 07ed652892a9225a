// The path probe's second source: with PathProbe.cpp it makes a unity batch
// (cmake/FennicOptions.cmake), whose includes name both sources by their
// paths relative to where the batch really is; and it calls the probe's
// shared library, which the loader finds through the probe's RUNPATH.
#include <gtest/gtest.h>

extern "C" int fennic_path_probe_library_answer();

namespace {

TEST(PathProbeLibrary, TheLoaderFindsTheProbesLibrary)
{
    EXPECT_EQ(fennic_path_probe_library_answer(), 42);
}

}  // namespace
