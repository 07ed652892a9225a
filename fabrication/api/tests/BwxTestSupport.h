#pragma once
// What the flat API's test files share: a coarse CAD box record and a
// fixture that starts each case from the state a fresh process would see,
// with the printers file in a folder of its own (none there: the built-in
// printers) and an "out" folder for written files.

#include "bwx/BrackwaterAPI.h"
#include "bwx/BrackwaterTesting.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bwx_test {

/// A CAD export's box lo..hi: 8 corners, 12 triangles facing out.
inline Bwx::APIMesh box(double lo, double hi)
{
    Bwx::APIMesh mesh;
    for (int i = 0; i < 8; ++i)
        mesh.vertices.insert(mesh.vertices.end(), {i & 1 ? hi : lo, i & 2 ? hi : lo, i & 4 ? hi : lo});
    const uint64_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) mesh.triangles.insert(mesh.triangles.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
    return mesh;
}

class FreshState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = std::filesystem::temp_directory_path() / ("bwx_tests_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_root / "resources");
        std::filesystem::create_directories(m_root / "out");
        setenv("QUILL_RESOURCE_ROOT", m_root.c_str(), 1);
        Bwx::testing::DropState();
    }
    void TearDown() override
    {
        Bwx::testing::DropState();
        unsetenv("QUILL_RESOURCE_ROOT");
        std::filesystem::permissions(m_root / "out", std::filesystem::perms::owner_all);
        std::filesystem::remove_all(m_root);
    }

    std::string out(const std::string& name) const { return (m_root / "out" / name).string(); }

    std::filesystem::path m_root;
};

}  // namespace bwx_test
