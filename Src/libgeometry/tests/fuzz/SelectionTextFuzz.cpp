// libFuzzer target over the text form of a face selection
// (SurfaceAreaSelection::Restore): lines of triangle ids over a small grid
// mesh. A refused text leaves the selection as it was; an accepted one
// selects only triangles of the mesh and stores back to a text that restores
// the same selection.

#include <cstddef>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>

#include "FuzzCheck.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/selection/SurfaceAreaSelection.h"

namespace {

// A 4 x 4 grid of cells, two triangles each, with triangle 5 removed.
struct GridMesh
{
    xgm::VFTriangleMesh mesh;
    GridMesh()
    {
        const unsigned n = 5;
        for (unsigned j = 0; j < n; ++j) {
            for (unsigned i = 0; i < n; ++i) {
                mesh.AppendVertex(Wm4::Vector3f(float(i), float(j), 0.0f));
            }
        }
        for (unsigned j = 0; j + 1 < n; ++j) {
            for (unsigned i = 0; i + 1 < n; ++i) {
                const unsigned a = j * n + i;
                mesh.AppendTriangle(a, a + 1, a + n + 1);
                mesh.AppendTriangle(a, a + n + 1, a + n);
            }
        }
        mesh.RemoveTriangle(5);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static GridMesh s_Grid;
    xgm::SurfaceAreaSelection selection;
    selection.SetMesh(&s_Grid.mesh, nullptr, nullptr);
    selection.Select({1, 2, 30}, 1);
    const std::set<unsigned> before = selection.GetSelectionSet();

    std::istringstream in(std::string(reinterpret_cast<const char*>(pData), nSize));
    if (!selection.Restore(in)) {
        FUZZ_CHECK(selection.GetSelectionSet() == before);
        return 0;
    }
    for (const unsigned tID : selection.GetSelectionSet()) {
        FUZZ_CHECK(s_Grid.mesh.IsTriangle(tID));
    }
    std::ostringstream out;
    FUZZ_CHECK(selection.Store(out));
    xgm::SurfaceAreaSelection again;
    again.SetMesh(&s_Grid.mesh, nullptr, nullptr);
    std::istringstream in2(out.str());
    FUZZ_CHECK(again.Restore(in2));
    FUZZ_CHECK(again.GetSelectionSet() == selection.GetSelectionSet());
    return 0;
}
