#pragma once
// A simple closed polygon in the plane: vertices in order, the edge from the
// last vertex back to the first implied. Measures contours (area, centroid,
// orientation), tests points against them, finds a point inside, smooths and
// resamples them and moves them rigidly.
//
// The only cached state is the arc-length table of PointAtArcLengthParameter,
// built on its first use and kept for the polygon's lifetime; every other
// query walks the vertices. Orientation is not normalised: counter-clockwise
// order gives a positive signed area.

#include <array>
#include <iosfwd>
#include <vector>

#include "wm4/Wm4AxisAlignedBox2.h"
#include "wm4/Wm4Vector2.h"

namespace xgm {

template <class Real>
class Polygon2
{
public:
    typedef Wm4::Vector2<Real> Vector;
    // Row-major 2x2 matrix: { m00, m01, m10, m11 }.
    typedef std::array<Real, 4> Matrix;

    Polygon2();
    explicit Polygon2(const std::vector<Vector>& vVertices);

    // ---- Vertices (indices are not checked) ------------------------------------------

    unsigned AppendVertex(const Vector& v);
    Vector& GetVertex(unsigned i) { return m_vVertices[i]; }
    const Vector& GetVertex(unsigned i) const { return m_vVertices[i]; }
    void SetVertex(unsigned i, const Vector& v) { m_vVertices[i] = v; }
    void SetVertices(const std::vector<Vector>& vVertices) { m_vVertices = vVertices; }
    const std::vector<Vector>& GetVertices() const { return m_vVertices; }
    unsigned GetVertexCount() const { return static_cast<unsigned>(m_vVertices.size()); }
    bool IsEmpty() const { return m_vVertices.empty(); }
    void Clear() { m_vVertices.clear(); }

    // ---- Queries -----------------------------------------------------------------

    // Half the wrapped sum of x_i y_(i+1) - x_(i+1) y_i; 0 when empty.
    Real SignedArea() const;
    // True when the wrapped cross sum is negative. Fewer than three vertices are
    // reported ("nVertices > 2"); an empty polygon gives false.
    bool IsClockwise() const;
    bool IsCounterClockwise() const { return !IsClockwise(); }
    // Area centroid; *pArea receives the signed area. Not finite for a polygon
    // of zero area.
    Vector Centroid(Real* pArea = nullptr) const;
    // Mean of the vertices (summed in double); (0, 0) when empty.
    Vector VertexCentroid() const;
    // Box of the vertices; all four values 0 when empty.
    Wm4::AxisAlignedBox2<Real> GetBounds() const;
    // Winding-number test (an edge counts when its lower end lies on the test
    // line, its upper end not); false when empty.
    bool Contains(const Vector& p) const;
    // A point inside the polygon: the mean of a triangle's corners; otherwise
    // the first midpoint of vertex 0 and a later vertex that lies inside, among
    // the directions seen from the first vertex distinct from vertex 0 at 20 to
    // 160 degrees from vertex 0; the vertex centroid when none qualifies.
    Vector GetInteriorPoint() const;
    // Largest / smallest distance from p to a vertex; 0 when empty.
    Real MaxVertexDistance(const Vector& p) const;
    Real MinVertexDistance(const Vector& p) const;
    // Smallest squared distance from p to the polygon's edges, the closing edge
    // included; the closest point goes to *pClosest when given. The largest
    // value of the type (and *pClosest untouched) for fewer than two vertices.
    Real DistanceSquared(const Vector& p, Vector* pClosest = nullptr) const;
    // Whether the two polygons overlap: a vertex or this polygon's interior
    // point inside the other, or two edges that cross. False when either has
    // fewer than three vertices or their boxes are apart.
    bool Intersects(const Polygon2& other) const;

    // ---- Edits -------------------------------------------------------------------

    void Translate(Real dx, Real dy);
    // v -> (v - c) * (sx, sy) + c.
    void Scale(Real sx, Real sy, const Vector& vCenter);
    // v -> M v.
    void Rotate(const Matrix& M);
    void Reverse();
    // nIterations Laplacian passes v_k -> (1 - alpha) v_k + alpha (v_(k-1) +
    // v_(k+1)) / 2, each from the previous pass's positions. There is no
    // shape-preserving variant: bPreserveShape is reported ("!bPreserveShape")
    // and the plain smoothing runs.
    void Smooth(Real fAlpha, int nIterations, bool bPreserveShape);
    // Resamples by arc length (a vertex is kept once the walk since the last
    // kept one exceeds half the longest edge, repeated until nothing is
    // dropped), then cuts every corner once. Nothing for an empty polygon.
    void SmoothResample();

    // ---- Arc length of the open vertex chain --------------------------------------------

    // Sum of the segment lengths from vertex 0 to the last vertex; the closing
    // edge is not included. 0 with fewer than two vertices.
    Real ArcLength() const;
    // The point at the normalised arc-length parameter t (clamped to [0, 1])
    // along the open chain. The first call builds a table of the vertices'
    // parameters that later calls reuse even when the vertices have changed
    // since. A chain of zero length gives its vertices parameter 0 (the last
    // one 1). With no vertex (0, 0), with one that vertex.
    Vector PointAtArcLengthParameter(Real t);

    // ---- Text form -----------------------------------------------------------------

    // Reads a vertex count and that many "x y" pairs (whitespace-separated, C
    // locale). False at once when the stream has already failed. A count that
    // the bytes left in the stream could not hold (each pair takes at least
    // four) is refused before anything is allocated, with the vertices left as
    // they were. Otherwise the vertex list takes the announced size and is
    // filled pair by pair; a pair that cannot be read ends the read with
    // false, the vertices after the last full pair then being (0, 0). The
    // arc-length table is not touched. The file-stream form closes the stream
    // when the read fails.
    bool Read(std::istream& in);
    bool Read(std::ifstream& in);
    // Writes the count and a line end, then "x y" and a line end per vertex, in
    // the stream's number format with the C locale's punctuation. False at once
    // when the stream has already failed; otherwise whether it is still good.
    bool Write(std::ostream& out) const;

private:
    void BuildArcLengthTable();

    std::vector<Vector> m_vVertices;
    // Total arc length when the table was built; the type's largest value
    // until then.
    Real m_fArcLength;
    Real m_fBucketWidth;
    // Normalised arc-length parameter of every vertex.
    std::vector<Real> m_vParameters;
    // For each parameter interval of width m_fBucketWidth, a vertex from which
    // the search for a parameter in it may start (21 entries).
    std::vector<int> m_vBuckets;
};

typedef Polygon2<float> Polygon2f;
typedef Polygon2<double> Polygon2d;

extern template class Polygon2<float>;
extern template class Polygon2<double>;

// False when on either axis one box's minimum exceeds the other's maximum
// (touching boxes overlap).
template <class Real>
bool BoxesOverlap2(const Wm4::AxisAlignedBox2<Real>& a, const Wm4::AxisAlignedBox2<Real>& b);

extern template bool BoxesOverlap2<float>(const Wm4::AxisAlignedBox2<float>&, const Wm4::AxisAlignedBox2<float>&);
extern template bool BoxesOverlap2<double>(const Wm4::AxisAlignedBox2<double>&,
                                           const Wm4::AxisAlignedBox2<double>&);

}  // namespace xgm
