// libFuzzer target over the packed live-mesh reader: the file comes from
// another process. Reading must never crash, hang or allocate beyond the
// input's size; a refused file gives an error text and leaves no arrays; an
// accepted one unpacks into a consistent mesh of exactly its counts and
// writes back as the bytes it was read from.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzCheck.h"
#include "core/PackedLiveMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshDebug.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const std::string sInput(reinterpret_cast<const char*>(pData), nSize);
    std::istringstream in(sInput);
    fc::PackedLiveMesh record;
    std::string sError;
    if (!fc::ReadPackedLiveMesh(in, record, &sError)) {
        FUZZ_CHECK(!sError.empty());
        FUZZ_CHECK(record.pVertices == nullptr && record.pTriangles == nullptr);
        return 0;
    }

    xgm::VFTriangleMesh mesh;
    FUZZ_CHECK(fc::UnpackLiveMesh(record, mesh, nullptr, &sError));
    FUZZ_CHECK(mesh.GetVertexCount() == record.nVertices);
    FUZZ_CHECK(mesh.GetTriangleCount() == record.nTriangles);
    FUZZ_CHECK(MeshDebug::CheckMeshTopology(mesh, false));

    std::ostringstream out;
    FUZZ_CHECK(fc::WritePackedLiveMesh(out, record));
    const std::string sWritten = out.str();
    FUZZ_CHECK(sWritten.size() <= sInput.size());
    FUZZ_CHECK(sInput.compare(0, sWritten.size(), sWritten) == 0);
    return 0;
}
