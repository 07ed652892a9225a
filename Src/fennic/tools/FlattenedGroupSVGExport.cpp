/*
 * Makes flat cut patterns from a mesh: a face group with a single boundary loop is copied,
 * flattened, scaled back to size, and its outline written as an SVG polygon.
 * GenerateFlattenedSVGFromGroups drives this and flattens the groups before it opens the first
 * file. Pieces lie in the xz plane with y at 0, which is why the polygon writer is given axes 0
 * and 2.
 */
#include "tools/FlattenedGroupSVGExport.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "base/AtomicFileWriter.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/FaceGroupUtils.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/MeshUtilsCopies.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "parameterization/PlanarParameterization.h"
#include "sys/fcLog.h"
#include "tools/SVGDrawingWriters.h"
#include "tools/SVGTextSink.h"

namespace fc {

namespace {

constexpr int kFlatteningAsRigidAsPossible = 8;

// The group's triangles flattened in place, or null when the group is no
// disc or its flattening fails or collapses.
std::shared_ptr<xgm::GSurface> FlattenFaceGroup(const xgm::VFTriangleMesh& mesh, unsigned nGroupID)
{
    // The piece is a copy held by its own surface, so flattening never moves the selected object's
    // vertices.
    std::vector<unsigned> vTriangles;
    FaceGroupUtils::GetGroupTriangles(mesh, nGroupID, vTriangles);
    auto pPiece = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& copy = *pPiece->GetMesh();
    MeshUtils::GetSubMesh(mesh, copy, vTriangles, nullptr, nullptr, false);
    std::vector<std::vector<unsigned>> vLoops;
    MeshUtils::FindBoundaryLoops(copy, vLoops);
    if (vLoops.size() != 1) {
        return nullptr;
    }
    // Both sizes are taken now because the vertex loop below overwrites the positions. The loop
    // holds vertex IDs, so the same list can measure the flattened outline later.
    const std::vector<unsigned>& vLoop = vLoops.front();
    const double fArea0 = MeshUtils::ComputeArea(copy);
    const float fLength0 = MeshUtils::GetLoopLength(copy, vLoop);

    xgm::PlanarParameterization flattening;
    flattening.SetMesh(&copy);
    flattening.SetMethod(kFlatteningAsRigidAsPossible);
    if (!flattening.Compute()) {
        fcLog::Printf("[GenerateFlattenedSVGFromGroups] group %u could not be flattened: no piece\n", nGroupID);
        return nullptr;
    }
    const Wm4::Vector3f vUp(0.0f, 1.0f, 0.0f);
    const Wm4::Vector4f vBlack(0.0f, 0.0f, 0.0f, 1.0f);
    // IDs can have gaps, hence the IsVertex test. One missing or non-finite coordinate gives up
    // the whole piece.
    for (unsigned vID = 0; vID < copy.GetMaxVertexID(); ++vID) {
        if (!copy.IsVertex(vID)) {
            continue;
        }
        Wm4::Vector2f uv;
        if (!flattening.GetUV(vID, uv) || !std::isfinite(uv[0]) || !std::isfinite(uv[1])) {
            fcLog::Printf("[GenerateFlattenedSVGFromGroups] group %u could not be flattened: no piece\n", nGroupID);
            return nullptr;
        }
        copy.SetVertex(vID, Wm4::Vector3f(uv[0], 0.0f, uv[1]), &vUp);
        copy.SetVertexColor(vID, vBlack);
    }
    // Placing u on x and v on z mirrors the winding: x cross z is -y, so a triangle
    // counter-clockwise in uv would face down. Reversing makes it agree with the up normals set
    // above.
    copy.ReverseOrientation(false);
    MeshUtils::Translate(copy, -MeshUtils::GetVertexCentroid(copy));
    const float fLength1 = MeshUtils::GetLoopLength(copy, vLoop);
    // Guards the division below. The negated comparison also catches NaN, and a mesh loop of
    // length 0 fails it because 0 is not greater than 0.
    if (!(fLength1 > FLT_EPSILON * fLength0) || !std::isfinite(fLength1)) {
        fcLog::Printf("[GenerateFlattenedSVGFromGroups] group %u flattens to a loop of length %f: no piece\n",
                      nGroupID, static_cast<double>(fLength1));
        return nullptr;
    }
    // A loop of 120 on the mesh that flattens to 4 gives a scale of 30. The piece is already
    // centred on the origin, so scaling about zero keeps it centred.
    const float fScale = fLength0 / fLength1;
    MeshUtils::Scale(copy, Wm4::Vector3f(fScale, fScale, fScale), Wm4::Vector3f::ZERO);
    fcLog::Printf("Areas are %f %f\n", fArea0, MeshUtils::ComputeArea(copy));
    fcLog::Printf("LoopLengths are %f %f\n", static_cast<double>(fLength0),
                  static_cast<double>(MeshUtils::GetLoopLength(copy, vLoop)));
    return pPiece;
}

bool WriteCutPiece(const std::string& sPath, const xgm::VFTriangleMesh& piece, const xgm::XForm3d& transform)
{
    xgm::AtomicFileWriter writer(sPath);
    std::FILE* pFile = writer.Open();
    if (pFile == nullptr) {
        return false;
    }
    SVGTextSink out(pFile);
    WriteInkscapeSVGHeader(out);
    out.Put("<sodipodi:namedview inkscape:document-units=\"mm\" units=\"mm\" />\n");
    out.Put("  ");
    WriteBoundaryPolygonSVG(piece, 0, 2, transform, out);
    out.Put("</svg>\n");
    // Finish reports whether the text went out in full, so it has to be asked before Commit puts
    // the file in place.
    if (!out.Finish()) {
        writer.Discard();
        return false;
    }
    return writer.Commit();
}

}  // namespace

void WriteBoundaryPolygonSVG(const xgm::VFTriangleMesh& mesh, int nAxisX, int nAxisY, const xgm::XForm3d& transform,
                             SVGTextSink& out)
{
    std::vector<std::vector<unsigned>> vLoops;
    MeshUtils::FindBoundaryLoops(mesh, vLoops);
    if (vLoops.empty()) {
        return;
    }
    // An SVG polygon closes itself, so the first point is not repeated at the end.
    out.Put("<polygon points=\"");
    for (unsigned vID : vLoops.front()) {
        const Wm4::Vector3f& v = mesh.GetVertexRef(vID);
        const Wm4::Vector3d p = transform.TransformPoint(Wm4::Vector3d(v.X(), v.Y(), v.Z()));
        out.PutDouble(p[nAxisX]);
        out.Put(',');
        out.PutDouble(p[nAxisY]);
        out.Put(' ');
    }
    out.Put("\" style=\"fill:none;stroke-width:2;stroke:#000000;stroke-opacity:1\" />\n");
}

bool GenerateFlattenedSVGFromGroups(Scene& scene, const std::string& sPathPrefix)
{
    if (sPathPrefix.empty()) {
        fcLog::Printf("[GenerateFlattenedSVGFromGroups] refused: no path prefix\n");
        return false;
    }
    const Scene::ObjectList& vSelection = scene.GetSelection();
    const auto pObject = vSelection.empty() ? nullptr : std::dynamic_pointer_cast<MeshSO>(vSelection.front());
    if (pObject == nullptr || pObject->GetSurface() == nullptr) {
        return false;
    }
    const xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
    std::vector<unsigned> vGroups;
    FaceGroupUtils::GetGroupIDs(mesh, vGroups);
    std::vector<std::shared_ptr<xgm::GSurface>> vPieces;
    for (unsigned nGroupID : vGroups) {
        // Groups without a piece are skipped before numbering: if groups 3, 5 and 9 exist and 5 is
        // a ring, piece_1 is group 3 and piece_2 is group 9.
        if (std::shared_ptr<xgm::GSurface> pPiece = FlattenFaceGroup(mesh, nGroupID)) {
            vPieces.push_back(pPiece);
        }
    }
    const xgm::XForm3d transform = GetSVGDrawingTransform(scene, 0);
    bool bAllWritten = true;
    for (size_t n = 0; n < vPieces.size(); ++n) {
        // Large enough for a 64-bit number: 6 characters, up to 20 digits, 4 for the extension and
        // the terminator make 31.
        char sName[32];
        std::snprintf(sName, sizeof(sName), "piece_%zu.svg", n + 1);
        const std::string sPath = sPathPrefix + sName;
        if (!WriteCutPiece(sPath, *vPieces[n]->GetMesh(), transform)) {
            fcLog::Printf("[GenerateFlattenedSVGFromGroups] could not write %s\n", sPath.c_str());
            bAllWritten = false;
        }
    }
    // Still true when no group gave a piece, since no write failed.
    return bAllWritten;
}

}  // namespace fc
