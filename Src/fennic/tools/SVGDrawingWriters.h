#pragma once
// The element writers of the exported SVG drawings. Each writes one kind of
// element for one mesh into the sink: a vertex v is drawn at X = component
// nAxisX and Y = component nAxisY of P(v), held as single-precision numbers
// (P maps scene coordinates to the drawing's units).

#include "geometry/XForm3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
class VFTriangleMesh;
}

namespace fc {

class EVG_ColorSource;
class Scene;
class SVGTextSink;

/// Scene coordinates to drawing coordinates for the SVG type: the scene's
/// inverse transform with its scale multiplied by the world unit's length in
/// millimetres and the type's pixels per millimetre (3.54 for type 0,
/// 2.8346457 for type 1, as single-precision values); any other type leaves
/// it unscaled.
xgm::XForm3d GetSVGDrawingTransform(const Scene& scene, int nSVGType);

/// Type 0: the Inkscape header (its namespace lines, a 200 mm page, the
/// named view in millimetres); type 1: the one Illustrator header line (a
/// US Letter page in points); any other type: nothing (reported).
void WriteSVGHeader(SVGTextSink& out, int nSVGType);
/// The Inkscape header's namespace declarations and page line, which the
/// flattened cut pieces open with too.
void WriteInkscapeSVGHeader(SVGTextSink& out);

/// Every triangle as a filled polygon, the lower ones first: ordered by the
/// highest corner along vSortAxis in scene coordinates (ties in id order).
void WriteSVGFacePolygons(SVGTextSink& out, const xgm::VFTriangleMesh& mesh, int nAxisX, int nAxisY,
                          const Wm4::Vector3f& vSortAxis, const xgm::XForm3d& P, const EVG_ColorSource& colors);
/// Every edge as a black line, in edge id order.
void WriteSVGEdgeLines(SVGTextSink& out, const xgm::VFTriangleMesh& mesh, int nAxisX, int nAxisY,
                       const xgm::XForm3d& P);
/// Every boundary loop as a polygon (bPolygons) or a closed path with the id
/// "polygon%d" counted from 0, filled with the colour of the triangle on the
/// loop's first edge.
void WriteSVGBoundaryLoops(SVGTextSink& out, const xgm::VFTriangleMesh& mesh, int nAxisX, int nAxisY,
                           const xgm::XForm3d& P, const EVG_ColorSource& colors, bool bPolygons);

}  // namespace fc
