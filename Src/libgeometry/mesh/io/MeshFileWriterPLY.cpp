// ASCII PLY output of the first object: position, normal and RGBA bytes per
// vertex, one three-index list per triangle.

#include <vector>

#include "base/DebugAssert.h"
#include "mesh/io/MeshFileWriter.h"
#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

namespace {

const int kPrecision = 10;

// A colour component as a byte: times 255, truncated toward zero, clamped.
int ColorByte(float f)
{
    const float fScaled = f * 255.0f;
    // The negated test also catches NaN, which compares false with everything and so becomes 0.
    // Both range checks come before the cast because converting an out-of-range float to int is
    // undefined. For example, 0.5 scales to 127.5 and gives 127.
    if (!(fScaled > 0.0f)) {
        return 0;
    }
    if (fScaled >= 255.0f) {
        return 255;
    }
    return static_cast<int>(fScaled);
}

}  // namespace

bool MeshFileWriter::WritePLY()
{
    lgASSERT(NumObjects() == 1);
    // Checked before the output file is opened, so a missing mesh fails with only the error text
    // set.
    if (m_vObjects.empty() || m_vObjects[0].mesh == nullptr) {
        m_sError = "No mesh to write";
        return false;
    }
    const VFTriangleMesh& mesh = *m_vObjects[0].mesh;

    std::FILE* pFile = OpenOutputFile();
    if (pFile == nullptr) {
        return false;
    }
    const std::string sEnd(LineEnd());
    std::string sText;
    sText += "ply" + sEnd;
    sText += "format ascii 1.0" + sEnd;
    sText += "comment fennic generated" + sEnd;
    sText += "element vertex " + std::to_string(mesh.GetVertexCount()) + sEnd;
    // PLY readers assign values by position, so these properties must stay in the order in which
    // the vertex loop below appends them: position, normal, then colour.
    for (const char* pName : {"x", "y", "z", "nx", "ny", "nz"}) {
        sText += std::string("property float ") + pName + sEnd;
    }
    for (const char* pName : {"red", "green", "blue", "alpha"}) {
        sText += std::string("property uchar ") + pName + sEnd;
    }
    sText += "element face " + std::to_string(mesh.GetTriangleCount()) + sEnd;
    sText += "property list uchar int vertex_indices" + sEnd;
    sText += "end_header" + sEnd;
    std::fwrite(sText.data(), 1, sText.size(), pFile);

    // The alpha byte is always written: the header declares it, and a reader
    // that follows the header would otherwise misread every vertex line.
    std::vector<unsigned> vIndex(mesh.GetMaxVertexID(), 0);
    unsigned nNext = 0;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const unsigned vID = *it;
        // Vertex ids may have gaps, while PLY faces refer to vertices by their 0-based place in
        // the file. Ids 0, 2 and 5 become 0, 1 and 2.
        vIndex[vID] = nNext++;
        Wm4::Vector3f vPosition, vNormal;
        mesh.GetVertex(vID, vPosition, &vNormal);
        vPosition = ApplyExportTransforms(vPosition);
        vNormal = ApplyExportNormalTransforms(vNormal);
        Wm4::Vector4f vColor;
        mesh.GetVertexColor(vID, vColor);
        // The buffer still holds the header or the previous vertex, which would be written again
        // without this.
        sText.clear();
        for (int j = 0; j < 3; ++j) {
            sText += FormatFloat(vPosition[j], kPrecision) + " ";
        }
        for (int j = 0; j < 3; ++j) {
            sText += FormatFloat(vNormal[j], kPrecision) + " ";
        }
        for (int j = 0; j < 4; ++j) {
            sText += std::to_string(ColorByte(vColor[j]));
            sText += (j < 3) ? " " : sEnd;
        }
        std::fwrite(sText.data(), 1, sText.size(), pFile);
    }

    // Runs after the vertex loop, which fills vIndex for the corner lookups here.
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        unsigned nVertices[3];
        mesh.GetTriangle(*it, nVertices);
        // The leading 3 is the list length that the header declares as uchar; the three indices
        // follow it.
        sText = "3 ";
        for (int j = 0; j < 3; ++j) {
            sText += std::to_string(vIndex[nVertices[j]]) + " ";
        }
        sText += sEnd;
        std::fwrite(sText.data(), 1, sText.size(), pFile);
    }
    return FinishFile(pFile);
}

}  // namespace xgm
