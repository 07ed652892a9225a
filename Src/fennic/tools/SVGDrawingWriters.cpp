/*
 * Writes a triangle mesh as SVG text, flattened onto two chosen coordinate axes.
 * GetSVGDrawingTransform supplies the matrix that the face, edge and loop writers pass to
 * ProjectToSVG, and all output goes to a sink in call order. The header must come first, as it
 * opens the svg element; none of the functions here writes the closing tag, so that is left to the
 * caller. SVG paints later elements over earlier ones, so the order of the calls decides what
 * covers what, for example edges written after faces lie on top of them.
 */
#include "tools/SVGDrawingWriters.h"

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "Core/MeshToolsAssert.h"
#include "SceneGraph/Scene.h"
#include "mesh/core/LengthUnits.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "tools/EVG_ColorSource.h"
#include "tools/SVGTextSink.h"

namespace fc {

namespace {

struct SVGPoint2
{
    float x;
    float y;
};

// Transforms in double precision and narrows to float only at the end. The axis arguments pick
// components after the transform: 0 and 2 draw x across and z down the page, and y is dropped.
SVGPoint2 ProjectToSVG(const xgm::XForm3d& P, const Wm4::Vector3f& v, int nAxisX, int nAxisY)
{
    const Wm4::Vector3d p = P.TransformPoint(Wm4::Vector3d(v.X(), v.Y(), v.Z()));
    return {static_cast<float>(p[nAxisX]), static_cast<float>(p[nAxisY])};
}

void PutSVGPair(SVGTextSink& out, const SVGPoint2& p)
{
    out.PutFloat(p.x);
    out.Put(',');
    out.PutFloat(p.y);
}

// Keeps the triangle ID beside the projected corners, because after sorting the position in the
// list no longer tells which triangle to colour.
struct SVGFaceRecord
{
    float fHeight;
    unsigned tID;
    SVGPoint2 corners[3];
};

constexpr int kSVGMillimetreUnits = 3;

}  // namespace

// Starts from the inverse of the scene transform and multiplies its scale by pixels per scene
// unit. For type 1 in a centimetre scene the factor is 10 * 2.8346457, about 28.35 pixels per
// centimetre. Any other type gets the plain inverse, without unit conversion.
xgm::XForm3d GetSVGDrawingTransform(const Scene& scene, int nSVGType)
{
    xgm::XForm3d P = scene.GetSceneTransform().GetInverse();
    double fPixelsPerUnit = 0.0;
    if (nSVGType == 0) {
        fPixelsPerUnit = static_cast<double>(3.54f);
    } else if (nSVGType == 1) {
        fPixelsPerUnit = static_cast<double>(2.8346457f);
    } else {
        return P;
    }
    // The pixel factors are per millimetre: a centimetre or inch scene is
    // converted to millimetres first, so that the drawing keeps its real size.
    const double f = fPixelsPerUnit * xgm::GetUnitsConversionFactor(kSVGMillimetreUnits, scene.GetUnits());
    const Wm4::Vector3d vScale = P.GetScale();
    P.SetScale(Wm4::Vector3d(vScale[0] * f, vScale[1] * f, vScale[2] * f));
    return P;
}

// Leaves the svg element open, so that drawing elements can follow directly.
void WriteInkscapeSVGHeader(SVGTextSink& out)
{
    out.Put("<svg xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
            " xmlns:cc=\"http://creativecommons.org/ns#\"\n"
            " xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\n"
            " xmlns:svg=\"http://www.w3.org/2000/svg\"\n"
            " xmlns=\"http://www.w3.org/2000/svg\"\n"
            " xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\"\n"
            " xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\"\n"
            "width=\"708.66\" height=\"708.66\" viewbox=\"0 0 200 200\">\n");
}

// The type numbers match those of GetSVGDrawingTransform, and the same one should go to both so
// that header and scale belong together. An unknown type asserts and writes nothing.
void WriteSVGHeader(SVGTextSink& out, int nSVGType)
{
    if (nSVGType == 0) {
        WriteInkscapeSVGHeader(out);
        out.Put("<sodipodi:namedview inkscape:document-units=\"mm\" units=\"mm\" />\n");
    } else if (nSVGType == 1) {
        out.Put("<svg  version=\"1.0\"  id=\"Layer_1\" xmlns=\"http://www.w3.org/2000/svg\"   "
                "xmlns:xlink=\"http://www.w3.org/1999/xlink\" x=\"0px\" y=\"0px\"  "
                "viewBox=\"-235.1 -325.1 612 792\" style=\"enable-background:new -235.1 -325.1 612 792;\" "
                "xml:space=\"preserve\">\n");
    } else {
        fcASSERT_AS(false, "unknown SVG type");
    }
}

// Hides surfaces by painting order: triangles are sorted by their highest corner along vSortAxis
// and written from low to high, so higher ones cover lower ones. Corners at heights 1, 2 and 5
// sort as 5, after a triangle whose highest corner is at 4.
void WriteSVGFacePolygons(SVGTextSink& out, const xgm::VFTriangleMesh& mesh, int nAxisX, int nAxisY,
                          const Wm4::Vector3f& vSortAxis, const xgm::XForm3d& P, const EVG_ColorSource& colors)
{
    std::vector<SVGFaceRecord> vRecords;
    vRecords.reserve(mesh.GetTriangleCount());
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        SVGFaceRecord r;
        // The lowest float lets the first corner replace it even when all heights are negative.
        r.fHeight = -FLT_MAX;
        r.tID = tID;
        const unsigned* pV = mesh.GetTriangleVertexIDs(tID);
        for (int j = 0; j < 3; ++j) {
            const Wm4::Vector3f& c = mesh.GetVertexRef(pV[j]);
            r.corners[j] = ProjectToSVG(P, c, nAxisX, nAxisY);
            // The height is taken from the untransformed vertex, so vSortAxis must be given in
            // mesh coordinates, not in drawing coordinates.
            r.fHeight = std::max(r.fHeight, c.Dot(vSortAxis));
        }
        vRecords.push_back(r);
    }
    // A stable sort keeps triangles of equal height in ID order, as on a flat mesh, so the same
    // mesh gives the same file.
    std::stable_sort(vRecords.begin(), vRecords.end(),
                     [](const SVGFaceRecord& a, const SVGFaceRecord& b) { return a.fHeight < b.fHeight; });
    for (const SVGFaceRecord& r : vRecords) {
        const std::string sColor = colors.GetColorString(mesh, r.tID);
        out.Put("<polygon points=\"");
        PutSVGPair(out, r.corners[0]);
        out.Put(' ');
        PutSVGPair(out, r.corners[1]);
        out.Put(' ');
        PutSVGPair(out, r.corners[2]);
        out.Put("\" style=\"fill:");
        out.Put(sColor);
        out.Put(";stroke-width:0;stroke:");
        out.Put(sColor);
        out.Put(";stroke-opacity:1\" />\n");
    }
}

// Walks the edges instead of the triangles, so an edge shared by two triangles is drawn once.
// There is no depth test: edges on the far side are written as well.
void WriteSVGEdgeLines(SVGTextSink& out, const xgm::VFTriangleMesh& mesh, int nAxisX, int nAxisY,
                       const xgm::XForm3d& P)
{
    for (unsigned eID = 0; eID < mesh.GetMaxEdgeID(); ++eID) {
        if (!mesh.IsEdge(eID)) {
            continue;
        }
        unsigned nV[2];
        mesh.GetEdgeV(eID, nV);
        const SVGPoint2 a = ProjectToSVG(P, mesh.GetVertexRef(nV[0]), nAxisX, nAxisY);
        const SVGPoint2 b = ProjectToSVG(P, mesh.GetVertexRef(nV[1]), nAxisX, nAxisY);
        out.Put("<line x1=\"");
        out.PutFloat(a.x);
        out.Put("\" y1=\"");
        out.PutFloat(a.y);
        out.Put("\" x2=\"");
        out.PutFloat(b.x);
        out.Put("\" y2=\"");
        out.PutFloat(b.y);
        out.Put("\" style=\"stroke-width:1;stroke:#000000;stroke-opacity:1\" />\n");
    }
}

// Writes one element per boundary loop, filled with a single colour taken from the triangle at the
// loop's first edge.
void WriteSVGBoundaryLoops(SVGTextSink& out, const xgm::VFTriangleMesh& mesh, int nAxisX, int nAxisY,
                           const xgm::XForm3d& P, const EVG_ColorSource& colors, bool bPolygons)
{
    std::vector<std::vector<unsigned>> vLoops;
    MeshUtils::FindBoundaryLoops(mesh, vLoops);
    for (size_t i = 0; i < vLoops.size(); ++i) {
        const std::vector<unsigned>& vLoop = vLoops[i];
        // The colour lookup reads the first two vertices, so a shorter loop has to be skipped.
        if (vLoop.size() < 2) {
            continue;
        }
        // Stays in use when no edge or triangle is found; in SVG it means the shape is not filled.
        std::string sColor = "none";
        const unsigned eID = mesh.FindEdge(vLoop[0], vLoop[1]);
        if (eID != xgm::VFTriangleMesh::InvalidID) {
            unsigned nV[2], nT[2];
            mesh.GetEdge(eID, nV, nT);
            // An edge on the boundary has a triangle on one side, and either slot may hold it.
            const unsigned tID = nT[0] != xgm::VFTriangleMesh::InvalidID ? nT[0] : nT[1];
            if (tID != xgm::VFTriangleMesh::InvalidID) {
                sColor = colors.GetColorString(mesh, tID);
            }
        }
        if (bPolygons) {
            out.Put("<polygon points=\"");
        } else {
            out.Put("<path transform=\"translate(0.0,0.0)\" style=\"fill:");
            out.Put(sColor);
            // The path begins with a move command, and by the SVG path rules further coordinate
            // pairs after the first are drawn as lines. The Z written at the end closes the
            // outline; a polygon closes by itself.
            out.Put(";stroke-width:1;stroke:#000000;stroke-opacity:1\" d=\"M ");
        }
        for (unsigned vID : vLoop) {
            PutSVGPair(out, ProjectToSVG(P, mesh.GetVertexRef(vID), nAxisX, nAxisY));
            out.Put(' ');
        }
        if (bPolygons) {
            out.Put("\" style=\"fill:");
            out.Put(sColor);
            out.Put(";stroke-width:1;stroke:#000000;stroke-opacity:1\" />\n");
        } else {
            out.Put(" Z\" id=\"polygon");
            // The number is the loop's index, so skipped loops leave gaps, and a second call
            // starts again at 0.
            out.PutInt(static_cast<long long>(i));
            out.Put("\" />\n");
        }
    }
}

}  // namespace fc
