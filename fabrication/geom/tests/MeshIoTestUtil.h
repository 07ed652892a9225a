#pragma once
// A scratch folder per test for the mesh file tests, and small helpers to
// write and read whole files in it.

#include <gtest/gtest.h>

#include <string>

namespace iotest {

class ScratchDir : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// The path of `name` inside the scratch folder.
    std::string path(const std::string& name) const;

    /// Writes `bytes` to the file `name` of the scratch folder; returns its path.
    std::string put(const std::string& name, const std::string& bytes) const;

    /// The whole content of a file.
    static std::string slurp(const std::string& file);

    std::string root;
};

}  // namespace iotest
