// VRML 2.0 (".wrl"): one Transform whose children are one Shape per object,
// each an IndexedFaceSet with per-vertex colours, positions and normals.
// Object names are not written.

#include <string>
#include <vector>

#include "mesh/io/MeshFileWriter.h"
#include "mesh/detail/MeshWriterTextFile.h"
#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

using namespace detail;

namespace {

const char* const kListIndent = "        ";

// Writes a list of items four to a line: every item but the last is followed
// by ", ", every fourth item ends the line, and the last item ends it too (so
// a list whose length is a multiple of four gets a line of indent only before
// the closing line). WriteItem(out, i) writes item i.
template <class WriteItemFn>
void WriteList(MeshWriterTextFile& out, const char* pOpening, const char* pClosing, size_t nItems,
               WriteItemFn WriteItem)
{
    out.Line(pOpening);
    out.Text(kListIndent);
    for (size_t i = 0; i < nItems; ++i) {
        WriteItem(out, i);
        if (i + 1 < nItems) {
            out.Text(", ");
        }
        if ((i + 1) % 4 == 0) {
            out.EndLine().Text(kListIndent);
        }
    }
    out.EndLine();
    out.Line(pClosing);
}

void WriteTriple(MeshWriterTextFile& out, const float* pValues)
{
    out.Float(pValues[0]).Text(" ").Float(pValues[1]).Text(" ").Float(pValues[2]);
}

}  // namespace

bool MeshFileWriter::WriteVRML()
{
    std::FILE* pFile = OpenOutputFile();
    if (pFile == nullptr) {
        return false;
    }
    MeshWriterTextFile out(pFile, 6);

    out.Line("#VRML V2.0 utf8");
    out.Line("#Produced by fennic");
    out.Line("Transform {");
    out.Line("  translation 0 0 0");
    out.Line("  children [");

    std::vector<float> vColors, vPoints, vNormals;
    std::vector<unsigned> vIndex, vFaces;
    for (const MeshWriteObject& object : m_vObjects) {
        const VFTriangleMesh& mesh = WrittenMesh(object);
        const unsigned nVertices = NumberMeshVertices(mesh, vIndex);

        vColors.clear();
        vPoints.clear();
        vNormals.clear();
        vFaces.clear();
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            Wm4::Vector3f vPosition, vNormal;
            Wm4::Vector4f vColor;
            mesh.GetVertex(*it, vPosition, &vNormal);
            mesh.GetVertexColor(*it, vColor);
            vPosition = ApplyExportTransforms(vPosition);
            vNormal = ApplyExportNormalTransforms(vNormal);
            for (int k = 0; k < 3; ++k) {
                vColors.push_back(vColor[k]);
                vPoints.push_back(vPosition[k]);
                vNormals.push_back(vNormal[k]);
            }
        }
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            unsigned nTri[3];
            mesh.GetTriangle(*it, nTri);
            for (int k = 0; k < 3; ++k) {
                vFaces.push_back(vIndex[nTri[k]]);
            }
        }

        out.Line("   Shape {");
        out.Line("    geometry IndexedFaceSet {");
        out.Line("      ccw TRUE");
        out.Line("      solid TRUE");
        out.Line("      colorPerVertex TRUE");
        out.Line("      normalPerVertex TRUE");
        WriteList(out, "      color Color { color [", "      ] }", nVertices,
                  [&](MeshWriterTextFile& o, size_t i) { WriteTriple(o, &vColors[3 * i]); });
        WriteList(out, "      coord Coordinate { point [", "      ] }", nVertices,
                  [&](MeshWriterTextFile& o, size_t i) { WriteTriple(o, &vPoints[3 * i]); });
        WriteList(out, "      normal Normal { vector [", "      ] }", nVertices,
                  [&](MeshWriterTextFile& o, size_t i) { WriteTriple(o, &vNormals[3 * i]); });
        WriteList(out, "      coordIndex [", "      ]", vFaces.size() / 3, [&](MeshWriterTextFile& o, size_t i) {
            o.Int(vFaces[3 * i]).Text(",").Int(vFaces[3 * i + 1]).Text(",").Int(vFaces[3 * i + 2]).Text(",-1");
        });
        out.Line("      }");
        out.Line("    }");
    }

    out.Line("  ]");
    out.Line("}");

    return FinishFile(out.Finish());
}

}  // namespace xgm
