// COLLADA 1.4.1 (".dae"): one triangle geometry per object with positions,
// stored vertex normals and vertex colours, all three indexed by the same
// per-vertex index, and one visual scene with a node per object. The document
// is written as text lines, no XML library behind it.
//
// Every object gets identifiers of its own ("mesh1-geometry" for the first,
// "mesh2-geometry" for the second, ...) and all objects are instanced by one
// visual scene, so that a document with several objects stays valid. Object
// names go, escaped, into the name attribute of the object's scene node.

#include <cstddef>
#include <string>
#include <vector>

#include "base/ProgressMonitor.h"
#include "mesh/io/MeshFileWriter.h"
#include "mesh/detail/MeshWriterTextFile.h"
#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

using namespace detail;

namespace {

const char* const kCOLLADANamespace = "http://www.collada.org/2005/11/COLLADASchema";

const char* UnitLine(MeshUnits eUnits)
{
    // The meter attribute says how many metres one unit is; coordinates are not rescaled. A
    // coordinate of 2 in inches thus stands for 0.0508 m. Units without a case of their own are
    // declared as millimetres.
    switch (eUnits) {
        case MeshUnits::Inch: return "  <unit name=\"inches\" meter=\"0.0254\"/>";
        case MeshUnits::Centimeter: return "  <unit name=\"centimeters\" meter=\"0.01\"/>";
        default: return "  <unit name=\"millimeters\" meter=\"0.001\"/>";
    }
}

// What one object contributes, gathered before any of it is written.
struct GeometryArrays
{
    // Flat x, y, z triples in the order the vertices are visited. Normals and colours follow the
    // same order, which lets one index serve all three arrays.
    std::vector<float> vPositions;
    std::vector<float> vNormals;
    // Three or four numbers per vertex, depending on the alpha option.
    std::vector<float> vColors;
    // Three entries per triangle, holding positions in the arrays above, not mesh vertex ids.
    std::vector<unsigned> vIndices;
    unsigned nVertices = 0;
    unsigned nTriangles = 0;
};

// Reports the running count of one object's numbers to the monitor: every
// time the count reaches a multiple of the step, the value, the two text
// arguments and the text.
class ProgressCounter
{
public:
    // A null monitor is allowed; the count still runs, as the face loop reads it.
    explicit ProgressCounter(ProgressMonitor* pProgress) : m_pProgress(pProgress), m_nCount(0) {}

    void Set(unsigned nCount, unsigned nStep, unsigned nFirst, unsigned nSecond, const char* pText)
    {
        m_nCount = nCount;
        Report(nStep, nFirst, nSecond, pText);
    }
    void Add(unsigned nAmount, unsigned nStep, unsigned nFirst, unsigned nSecond, const char* pText)
    {
        m_nCount += nAmount;
        Report(nStep, nFirst, nSecond, pText);
    }
    unsigned Count() const { return m_nCount; }

private:
    void Report(unsigned nStep, unsigned nFirst, unsigned nSecond, const char* pText)
    {
        // Only an exact multiple triggers a report, so the amounts added must be able to land on
        // one. Counting from 0 by 3 with a step of 3000 reports at every 1000th number. nStep must
        // not be 0.
        if (m_pProgress != nullptr && m_nCount % nStep == 0) {
            m_pProgress->SetCurrentStep(m_nCount);
            m_pProgress->SetTextArgs(nFirst, nSecond);
            m_pProgress->SetText(pText);
        }
    }

    ProgressMonitor* m_pProgress;
    unsigned m_nCount;
};

// Leaves the float_array and source elements open. The caller writes the values, closes
// float_array, and then calls WriteSourceAccessor, which closes the source. The count is that of
// single numbers: two positions give 6 here, but 2 in the accessor with a stride of 3.
void WriteSourceHead(MeshWriterTextFile& out, const std::string& sSourceID, const std::vector<float>& vValues)
{
    out.Line("        <source id=\"" + sSourceID + "\">");
    out.Text("        <float_array id=\"" + sSourceID + "-array\" count=\"").Int(vValues.size()).Text("\">");
}

void WriteSourceAccessor(MeshWriterTextFile& out, const std::string& sSourceID, size_t nCount, unsigned nStride,
                         const char* const* pParams, unsigned nParams)
{
    out.Line("          <technique_common>");
    // The reference must repeat the id built in WriteSourceHead, "-array" suffix included, or the
    // accessor points at nothing.
    out.Text("            <accessor source=\"#" + sSourceID + "-array\" count=\"")
        .Int(nCount)
        .Text("\" stride=\"")
        .Int(nStride)
        .Line("\">");
    // pParams must hold at least nParams names; callers pass as many as the stride.
    for (unsigned i = 0; i < nParams; ++i) {
        out.Text("              <param name=\"").Text(pParams[i]).Line("\" type=\"float\"/>");
    }
    out.Line("            </accessor>");
    out.Line("          </technique_common>");
    out.Line("        </source>");
}

}  // namespace

bool MeshFileWriter::WriteCOLLADA()
{
    std::FILE* pFile = OpenOutputFile();
    // OpenOutputFile has already set the error text.
    if (pFile == nullptr) {
        return false;
    }
    // Floats get 6 significant digits, so 1234.5678 is written as 1234.57.
    MeshWriterTextFile out(pFile, 6);
    // Only the value 1 turns the fourth component on; any other number gives three components per
    // colour.
    const bool bAlpha = (m_bWriteAlpha == 1);

    out.Line("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    out.Text("<COLLADA xmlns=\"").Text(kCOLLADANamespace).Line("\" version=\"1.4.1\">");
    out.Line("<asset>");
    out.Line("  <contributor>");
    out.Line("    <authoring_tool>fennic</authoring_tool>");
    out.Line("  </contributor>");
    out.Line(UnitLine(m_eUnits));
    // This only declares the axis. The coordinates are not turned to match, so the flag has to
    // describe the data as it is after the export transforms.
    out.Line(m_bZUp ? "  <up_axis>Z_UP</up_axis>" : "  <up_axis>Y_UP</up_axis>");
    out.Line("</asset>");

    const char* const kPositionParams[] = {"X", "Y", "Z"};
    const char* const kColorParams[] = {"R", "G", "B", "A"};

    // COLLADA requires at least one geometry inside library_geometries, so with no objects the
    // element, and the scene that would refer to it, are left out. The test after the loop must
    // stay the same as this one, since it writes the closing tag.
    if (!m_vObjects.empty()) {
        out.Line("<library_geometries>");
    }
    for (size_t nObject = 0; nObject < m_vObjects.size(); ++nObject) {
        const VFTriangleMesh& mesh = WrittenMesh(m_vObjects[nObject]);
        // The scene loop below builds the same id again from the object's position; both must
        // change together, or the instance urls no longer find their geometry.
        const std::string sID = "mesh" + std::to_string(nObject + 1);
        const std::string sGeometry = sID + "-geometry";

        GeometryArrays a;
        a.nVertices = mesh.GetVertexCount();
        a.nTriangles = mesh.GetTriangleCount();
        if (m_pProgress != nullptr) {
            m_pProgress->SetStepCount(3 * a.nTriangles + 10 * a.nVertices);
            m_pProgress->SetCurrentStep(0);
        }

        std::vector<unsigned> vIndex;
        // Maps a mesh vertex id to its place in the written arrays, because ids may have gaps.
        // With ids 0, 2 and 5 the places are 0, 1 and 2, and a triangle (5, 0, 2) is stored as 2,
        // 0, 1.
        NumberMeshVertices(mesh, vIndex);
        // The cast comes before the multiplication takes place, so a large vertex count does not
        // wrap in 32 bits where size_t is wider.
        a.vPositions.reserve(3 * static_cast<size_t>(a.nVertices));
        a.vNormals.reserve(3 * static_cast<size_t>(a.nVertices));
        a.vColors.reserve((bAlpha ? 4 : 3) * static_cast<size_t>(a.nVertices));
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            Wm4::Vector3f vPosition, vNormal;
            Wm4::Vector4f vColor;
            mesh.GetVertex(*it, vPosition, &vNormal);
            mesh.GetVertexColor(*it, vColor);
            vPosition = ApplyExportTransforms(vPosition);
            vNormal = ApplyExportNormalTransforms(vNormal);
            for (int k = 0; k < 3; ++k) {
                a.vPositions.push_back(vPosition[k]);
                a.vNormals.push_back(vNormal[k]);
                a.vColors.push_back(vColor[k]);
            }
            if (bAlpha) {
                // Alpha is always fully opaque; the fourth component read from the mesh is not
                // used.
                a.vColors.push_back(1.0f);
            }
        }
        a.vIndices.reserve(3 * static_cast<size_t>(a.nTriangles));
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            unsigned nTri[3];
            mesh.GetTriangle(*it, nTri);
            for (int k = 0; k < 3; ++k) {
                a.vIndices.push_back(vIndex[nTri[k]]);
            }
        }
        if (m_pProgress != nullptr) {
            m_pProgress->SetText("Writing Vertices");
        }

        ProgressCounter progress(m_pProgress);
        out.Line("  <geometry id=\"" + sGeometry + "\" name=\"" + sGeometry + "\">");
        out.Line("    <mesh>");

        WriteSourceHead(out, sGeometry + "-position", a.vPositions);
        for (const float f : a.vPositions) {
            // The trailing space is harmless, as XML lists of numbers ignore white space at their
            // ends.
            out.Float(f).Text(" ");
            const unsigned nNext = progress.Count() + 3;
            progress.Set(nNext, 3000, nNext / 3, 0, "Writing Vertices (%1 vertices, %2 faces)");
        }
        out.Line("</float_array>");
        WriteSourceAccessor(out, sGeometry + "-position", a.vPositions.size() / 3, 3, kPositionParams, 3);

        WriteSourceHead(out, sGeometry + "-normal", a.vNormals);
        for (const float f : a.vNormals) {
            out.Float(f).Text(" ");
            progress.Add(3, 3000, a.nVertices, 0, "Writing Normals (%1 vertices, %2 faces)");
        }
        out.Line("</float_array>");
        WriteSourceAccessor(out, sGeometry + "-normal", a.vNormals.size() / 3, 3, kPositionParams, 3);

        WriteSourceHead(out, sGeometry + "-color", a.vColors);
        for (const float f : a.vColors) {
            out.Float(f).Text(" ");
            progress.Add(4, 4000, a.nVertices, 0, "Writing Colors (%1 vertices, %2 faces)");
        }
        out.Line("</float_array>");
        // The stride sets the accessor's count and the number of names together: 5 vertices with
        // alpha are 20 numbers, so 20 / 4 = 5 colours with R, G, B and A. With a stride of 3 the A
        // is left out.
        const unsigned nColorStride = bAlpha ? 4 : 3;
        WriteSourceAccessor(out, sGeometry + "-color", a.vColors.size() / nColorStride, nColorStride, kColorParams,
                            nColorStride);

        // A VERTEX input has to refer to a vertices element rather than directly to a source,
        // hence this small wrapper around the positions.
        out.Line("      <vertices id=\"" + sGeometry + "-vertex\">");
        out.Line("        <input semantic=\"POSITION\" source=\"#" + sGeometry + "-position\"/>");
        out.Line("      </vertices>");
        out.Text("      <triangles count=\"").Int(a.nTriangles).Line("\">");
        // The offsets 0, 1 and 2 mean that each triangle corner takes three consecutive numbers
        // from the p element: position, normal, colour. The face loop has to write exactly that
        // many.
        out.Line("        <input semantic=\"VERTEX\" source=\"#" + sGeometry + "-vertex\" offset=\"0\"/>");
        out.Line("        <input semantic=\"NORMAL\" source=\"#" + sGeometry + "-normal\" offset=\"1\"/>");
        out.Line("        <input semantic=\"COLOR\" source=\"#" + sGeometry + "-color\" offset=\"2\"/>");
        out.Text("          <p>");
        // Taken once before the loop, because the loop sets the count from j instead of adding to
        // it.
        const unsigned nBase = progress.Count();
        for (size_t j = 0; j < a.vIndices.size(); ++j) {
            const int64_t i = a.vIndices[j];
            // The three arrays share one vertex order, so the same index is repeated for each
            // input. A triangle 2, 0, 1 becomes "2 2 2 0 0 0 1 1 1".
            out.Int(i).Text(" ").Int(i).Text(" ").Int(i).Text(" ");
            progress.Set(nBase + 3 * static_cast<unsigned>(j) + 3, 3000, a.nVertices, static_cast<unsigned>(j / 3),
                         "Writing Faces (%1 vertices, %2 faces)");
        }
        out.Line("</p>");
        out.Line("      </triangles>");
        out.Line("    </mesh>");
        out.Line("  </geometry>");
    }
    if (!m_vObjects.empty()) {
        out.Line("</library_geometries>");
        out.Line("<library_visual_scenes>");
        out.Line("  <visual_scene id=\"FennicScene\" name=\"FennicScene\">");
        // One parent node holds a child node per object, so the whole export can be moved or
        // selected as a unit in the scene tree.
        out.Line("    <node id=\"Model\" name=\"Model\">");
        for (size_t nObject = 0; nObject < m_vObjects.size(); ++nObject) {
            const std::string sID = "mesh" + std::to_string(nObject + 1);
            // The id is built from fixed letters and a number and needs no escaping. Two objects
            // may share a name, since references go by id only.
            out.Line("      <node id=\"" + sID + "\" name=\"" + EscapeXMLText(m_vObjects[nObject].name) + "\">");
            out.Line("        <instance_geometry url=\"#" + sID + "-geometry\">");
            out.Line("        </instance_geometry>");
            out.Line("      </node>");
        }
        out.Line("    </node>");
        out.Line("  </visual_scene>");
        out.Line("</library_visual_scenes>");
        out.Line("<scene>");
        // Must match the id of the visual_scene above; without this instance no scene is named as
        // the one to show.
        out.Line("  <instance_visual_scene url=\"#FennicScene\"/>");
        out.Line("</scene>");
    }
    out.Line("</COLLADA>");

    // FinishFile treats a null pointer from Finish as a failed write and then keeps the old file.
    return FinishFile(out.Finish());
}

}  // namespace xgm
