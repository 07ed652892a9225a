// libFuzzer target over the reader of a part's ".prt" description (an XML
// record document) applied to a four-vertex part. Reading must never crash,
// hang or allocate beyond what the input's bytes can describe; a boundary it
// calls valid must index the mesh and carry per-vertex lists that are empty
// or loop-sized; the same bytes give the same part.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzCheck.h"
#include "Parts/MeshPart.h"
#include "base/Serializer.h"
#include "libraries/PartLibrary.h"
#include "mesh/core/VFTriangleMesh.h"

namespace {

xgm::MeshPart QuadPart()
{
    xgm::MeshPart part;
    xgm::VFTriangleMesh& mesh = part.Mesh();
    mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    mesh.AppendVertex(Wm4::Vector3f(1, 0, 1));
    mesh.AppendVertex(Wm4::Vector3f(0, 0, 1));
    mesh.AppendTriangle(0, 2, 1);
    mesh.AppendTriangle(0, 3, 2);
    return part;
}

bool ReadOnce(const std::string& sText, xgm::MeshPart& part)
{
    xgm::Serializer serializer;
    std::istringstream stream(sText);
    bool bValid = true;
    if (!serializer.Read(stream)) {
        return false;
    }
    fc::PartLibrary::ReadPartDescription(serializer, part, bValid);
    return bValid;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const std::string sText(reinterpret_cast<const char*>(pData), nSize);
    xgm::MeshPart part = QuadPart();
    const bool bValid = ReadOnce(sText, part);
    const xgm::PartBoundary& boundary = part.m_Boundary;
    const size_t nLoop = boundary.m_vLoop.size();
    FUZZ_CHECK(nLoop <= nSize && boundary.m_vUVs.size() <= nSize && boundary.m_vNormals.size() <= nSize);
    FUZZ_CHECK(boundary.m_vLoop.capacity() <= nSize + 1);
    if (bValid) {
        FUZZ_CHECK(nLoop > 0);
        for (uint32_t vID : boundary.m_vLoop) {
            FUZZ_CHECK(vID < part.Mesh().GetVertexCount());
        }
        FUZZ_CHECK(boundary.m_vUVs.empty() || boundary.m_vUVs.size() == nLoop);
        FUZZ_CHECK(boundary.m_vNormals.empty() || boundary.m_vNormals.size() == nLoop);
    }
    xgm::MeshPart again = QuadPart();
    FUZZ_CHECK(ReadOnce(sText, again) == bValid);
    FUZZ_CHECK(again.m_Boundary.m_vLoop == boundary.m_vLoop && again.m_nPartType == part.m_nPartType);
    return 0;
}
