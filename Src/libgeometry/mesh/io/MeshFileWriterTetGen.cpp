// TetGen surface mesh (".smesh"): the piecewise linear complex that the
// TetGen tetrahedral mesher takes as input. All objects share one node
// numbering starting at 1 (first object's vertices in ascending id order,
// then the next object's), so the file describes their union; facets are the
// triangles, and the hole and region lists are empty.

#include <cstdint>
#include <vector>

#include "mesh/io/MeshFileWriter.h"
#include "mesh/detail/MeshWriterTextFile.h"
#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

using namespace detail;

bool MeshFileWriter::WriteSMESH()
{
    std::FILE* pFile = OpenOutputFile();
    if (pFile == nullptr) {
        return false;
    }
    MeshWriterTextFile out(pFile, 6);

    out.Line("#.smesh file produced by fennic");

    uint64_t nNodes = 0;
    uint64_t nFacets = 0;
    for (const MeshWriteObject& object : m_vObjects) {
        const VFTriangleMesh& mesh = WrittenMesh(object);
        nNodes += mesh.GetVertexCount();
        nFacets += mesh.GetTriangleCount();
    }

    out.Line("### Nodes ###");
    out.Line("# node count, 3 dimensions, no attributes, no boundary marker");
    out.Int(static_cast<int64_t>(nNodes)).Line(" 3 0 0");
    out.Line("# Node index, coordinates");
    int64_t nNode = 1;
    for (const MeshWriteObject& object : m_vObjects) {
        const VFTriangleMesh& mesh = WrittenMesh(object);
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            Wm4::Vector3f vPosition;
            mesh.GetVertex(*it, vPosition, nullptr);
            vPosition = ApplyExportTransforms(vPosition);
            out.Int(nNode++).Text(" ").Float(vPosition[0]).Text(" ").Float(vPosition[1]).Text(" ");
            out.Float(vPosition[2]).EndLine();
        }
    }

    out.Line("### Facets ###");
    out.Line("# facet count, no boundary marker");
    out.Int(static_cast<int64_t>(nFacets)).Line(" 0");
    out.Line("# vertices count, indices");
    // Each object's node numbers continue after the previous objects' nodes.
    int64_t nFirstNode = 1;
    std::vector<unsigned> vIndex;
    for (const MeshWriteObject& object : m_vObjects) {
        const VFTriangleMesh& mesh = WrittenMesh(object);
        const unsigned nObjectNodes = NumberMeshVertices(mesh, vIndex);
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            unsigned nTri[3];
            mesh.GetTriangle(*it, nTri);
            out.Text("3 ").Int(nFirstNode + vIndex[nTri[0]]);
            out.Text(" ").Int(nFirstNode + vIndex[nTri[1]]);
            out.Text(" ").Int(nFirstNode + vIndex[nTri[2]]).EndLine();
        }
        nFirstNode += nObjectNodes;
    }

    out.Line("### Holes ###");
    out.Line("0   # no holes");
    out.Line("### Regions ###");
    out.Line("0   # no regions");

    return FinishFile(out.Finish());
}

}  // namespace xgm
