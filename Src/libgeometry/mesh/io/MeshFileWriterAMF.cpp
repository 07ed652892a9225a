// AMF (".amf"): a material element for every material of every object's
// material set, then one object element per object with its vertices and a
// single volume of triangles. Written as text lines. Material names come from
// outside (OBJ and MTL files), so they are escaped: a name holding '&' or '<'
// must not turn the document into one that no XML parser reads.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/io/MeshFileWriter.h"
#include "mesh/detail/MeshWriterTextFile.h"
#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

using namespace detail;

namespace {

// A colour component as 0..255: times 255, truncated toward zero, clamped
// (a NaN counts as 0).
int ColorByte(float fComponent)
{
    const float f = fComponent * 255.0f;
    if (!(f > 0.0f)) {
        return 0;
    }
    if (f >= 255.0f) {
        return 255;
    }
    return static_cast<int>(f);
}

// The material set of an object, or null for a bare mesh or a surface without one.
std::shared_ptr<MaterialSet> ObjectMaterials(const MeshWriteObject& object)
{
    return object.surface != nullptr ? object.surface->GetMaterialSet() : nullptr;
}

}  // namespace

bool MeshFileWriter::WriteAMF()
{
    std::FILE* pFile = OpenOutputFile();
    if (pFile == nullptr) {
        return false;
    }
    MeshWriterTextFile out(pFile, 10);

    out.Line("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    out.Text("<amf unit=\"").Text(GetMeshUnitsText(m_eUnits)).Line("\">");

    // Materials are numbered from 1 across all objects; a material that two
    // objects share is written for each and keeps the later number.
    std::map<const Material*, int> materialIDs;
    int nNextMaterialID = 1;
    for (const MeshWriteObject& object : m_vObjects) {
        const std::shared_ptr<MaterialSet> pSet = ObjectMaterials(object);
        if (!pSet) {
            continue;
        }
        for (const std::shared_ptr<Material>& pMaterial : pSet->GetMaterials()) {
            if (!pMaterial) {
                continue;
            }
            const int nID = nNextMaterialID++;
            materialIDs[pMaterial.get()] = nID;
            out.Text("  <material id=\"").Int(nID).Line("\">");
            out.Text("    <metadata type=\"name\">").Text(EscapeXMLText(pMaterial->GetName())).Line("</metadata>");
            out.Line("    <color>");
            out.Text("      <r>").Int(ColorByte(pMaterial->m_vColor2[0])).Line("</r>");
            out.Text("      <g>").Int(ColorByte(pMaterial->m_vColor2[1])).Line("</g>");
            out.Text("      <b>").Int(ColorByte(pMaterial->m_vColor2[2])).Line("</b>");
            out.Line("    </color>");
            out.Line("  </material>");
        }
    }

    std::vector<unsigned> vIndex;
    for (size_t nObject = 0; nObject < m_vObjects.size(); ++nObject) {
        const MeshWriteObject& object = m_vObjects[nObject];
        const VFTriangleMesh& mesh = WrittenMesh(object);
        NumberMeshVertices(mesh, vIndex);

        out.Text("  <object id=\"").Int(static_cast<int64_t>(nObject)).Line("\">");
        out.Line("    <mesh>");
        out.Line("      <vertices>");
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            Wm4::Vector3f vPosition;
            mesh.GetVertex(*it, vPosition, nullptr);
            vPosition = ApplyExportTransforms(vPosition);
            out.Line("        <vertex><coordinates>");
            out.Text("           <x>").Float(vPosition[0]);
            out.Text("</x> <y>").Float(vPosition[1]);
            out.Text("</y> <z>").Float(vPosition[2]).Line("</z>");
            out.Line("        </coordinates></vertex>");
        }
        out.Line("      </vertices>");

        int nVolumeMaterial = 0;
        const std::shared_ptr<MaterialSet> pSet = ObjectMaterials(object);
        if (pSet) {
            const std::shared_ptr<Material> pActive = pSet->GetActiveMaterial();
            const auto found = pActive ? materialIDs.find(pActive.get()) : materialIDs.end();
            if (found != materialIDs.end()) {
                nVolumeMaterial = found->second;
            }
        }
        if (nVolumeMaterial > 0) {
            out.Text("      <volume materialid=\"").Int(nVolumeMaterial).Line("\">");
        } else {
            out.Line("      <volume>");
        }
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            unsigned nTri[3];
            mesh.GetTriangle(*it, nTri);
            out.Line("        <triangle>");
            out.Text("           <v1>").Int(vIndex[nTri[0]]);
            out.Text("</v1> <v2>").Int(vIndex[nTri[1]]);
            out.Text("</v2> <v3>").Int(vIndex[nTri[2]]).Line("</v3>");
            out.Line("        </triangle>");
        }
        out.Line("      </volume>");
        out.Line("    </mesh>");
        out.Line("  </object>");
    }
    out.Line("</amf>");

    return FinishFile(out.Finish());
}

}  // namespace xgm
