// libFuzzer target over VFTriangleMesh::ReadOBJ (OBJ text).
//
// The input is the text. Reading must never throw or crash. The harness then
// checks:
//  - a refused text leaves an empty mesh and says why;
//  - an accepted text gives a consistent mesh (every triangle on three live,
//    distinct vertices with its edges, reference counts matching) whose ids
//    are dense in reading order;
//  - what was read writes and reads back to the same triangles and vertex ids.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>

#include "FuzzCheck.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshDebug.h"

namespace {

bool ReadOnce(const std::string& sText, xgm::VFTriangleMesh& mesh, std::string& sError)
{
    std::istringstream in(sText);
    try {
        return mesh.ReadOBJ(in, &sError);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ReadOBJ let an exception escape: %s\n", e.what());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    // Unknown 'v' keywords are reported on stderr; keep the fuzzer's output readable.
    std::cerr.setstate(std::ios::badbit);

    const std::string sText(reinterpret_cast<const char*>(pData), nSize);
    xgm::VFTriangleMesh mesh;
    mesh.AppendVertex(Wm4::Vector3f(1, 2, 3));  // replaced by the reading
    std::string sError;
    const bool bRead = ReadOnce(sText, mesh, sError);
    if (!bRead) {
        FUZZ_CHECK(!sError.empty());
        FUZZ_CHECK(mesh.GetVertexCount() == 0);
        FUZZ_CHECK(mesh.GetTriangleCount() == 0);
        return 0;
    }
    FUZZ_CHECK(sError.empty());
    FUZZ_CHECK(MeshDebug::CheckMeshTopology(mesh, false));
    FUZZ_CHECK(MeshDebug::CheckVertexRefCounts(mesh, false));
    FUZZ_CHECK(mesh.GetMaxVertexID() == mesh.GetVertexCount());
    FUZZ_CHECK(mesh.GetMaxTriangleID() == mesh.GetTriangleCount());

    std::ostringstream out;
    std::string sMessage;
    FUZZ_CHECK(mesh.WriteOBJ(out, sMessage));
    FUZZ_CHECK(sMessage == "no error");

    xgm::VFTriangleMesh again;
    std::string sAgainError;
    FUZZ_CHECK(ReadOnce(out.str(), again, sAgainError));
    FUZZ_CHECK(again.GetVertexCount() == mesh.GetVertexCount());
    FUZZ_CHECK(MeshDebug::TrianglesEqual(mesh, again, false));
    FUZZ_CHECK(again.HasUVSet(0) == mesh.HasUVSet(0));
    return 0;
}
