#include "wm4/Wm4Delaunay3.h"

#include <CGAL/Delaunay_triangulation_3.h>
#include <CGAL/Delaunay_triangulation_cell_base_3.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Spatial_sort_traits_adapter_3.h>
#include <CGAL/Triangulation_cell_base_with_info_3.h>
#include <CGAL/Triangulation_data_structure_3.h>
#include <CGAL/Triangulation_vertex_base_with_info_3.h>
#include <CGAL/property_map.h>
#include <CGAL/spatial_sort.h>

#include <algorithm>
#include <numeric>

#include "wm4/Wm4SpannedDimension.h"

namespace Wm4 {

namespace {

typedef CGAL::Exact_predicates_inexact_constructions_kernel Kernel;
typedef Kernel::Point_3 Point;
// Each vertex keeps the index of the first input point at its position.
typedef CGAL::Triangulation_vertex_base_with_info_3<int, Kernel> VertexBase;
// Each cell gets its number in the result once the triangulation is built.
typedef CGAL::Triangulation_cell_base_with_info_3<int, Kernel, CGAL::Delaunay_triangulation_cell_base_3<Kernel>>
    CellBase;
typedef CGAL::Triangulation_data_structure_3<VertexBase, CellBase> DataStructure;
typedef CGAL::Delaunay_triangulation_3<Kernel, DataStructure> Triangulation;

}  // namespace

template <class Real>
Delaunay3<Real>::Delaunay3(const std::vector<Vector3<Real>>& vPoints, Real fEpsilon,
                           const std::function<bool()>& isCancelled)
{
    if (vPoints.size() < 4) {
        return;
    }
    // Points that span no volume give no result.
    std::vector<Wm5::Vector3d> vInput;
    m_iDimension = SpannedDimension(vPoints, fEpsilon, vInput);
    if (m_iDimension != 3) {
        return;
    }

    // The points go in one after another along a space-filling curve (in a
    // fixed pseudo-random order of rounds), each starting its search at the
    // one before: a scan's half a million samples take seconds, not minutes.
    // The predicates are exact, so points on one sphere (a box's corners, a
    // scan's regular rings) and repeated points give a valid result; the
    // coordinates are the input's, converted to double without rounding.
    std::vector<Point> vCgalPoints;
    vCgalPoints.reserve(vInput.size());
    for (const Wm5::Vector3d& p : vInput) {
        vCgalPoints.emplace_back(p.X(), p.Y(), p.Z());
    }
    std::vector<size_t> vOrder(vCgalPoints.size());
    std::iota(vOrder.begin(), vOrder.end(), size_t(0));
    typedef CGAL::Spatial_sort_traits_adapter_3<Kernel, CGAL::Pointer_property_map<Point>::type> SortTraits;
    CGAL::spatial_sort(vOrder.begin(), vOrder.end(), SortTraits(CGAL::make_property_map(vCgalPoints)));

    Triangulation kTriangulation;
    Triangulation::Vertex_handle hHint;
    // A few thousand insertions take about a millisecond.
    const size_t kCancelCheckEvery = 4096;
    size_t nInserted = 0;
    for (size_t nPoint : vOrder) {
        if (isCancelled && ++nInserted % kCancelCheckEvery == 0 && isCancelled()) {
            m_bCancelled = true;
            return;
        }
        const int i = int(nPoint);
        const size_t nBefore = kTriangulation.number_of_vertices();
        const Triangulation::Vertex_handle hVertex = kTriangulation.insert(vCgalPoints[nPoint], hHint);
        if (kTriangulation.number_of_vertices() > nBefore) {
            hVertex->info() = i;
        } else {
            // A repeated point: its vertex keeps the lowest index.
            hVertex->info() = std::min(hVertex->info(), i);
        }
        hHint = hVertex;
    }
    if (kTriangulation.dimension() != 3) {
        m_iDimension = kTriangulation.dimension() < 0 ? 0 : kTriangulation.dimension();
        return;
    }

    // The finite cells in the triangulation's order, numbered through their
    // scratch field; neighbour j lies across the face opposite corner j, -1
    // on the hull.
    int nCell = 0;
    for (auto it = kTriangulation.finite_cells_begin(); it != kTriangulation.finite_cells_end(); ++it) {
        it->info() = nCell++;
    }
    m_vIndices.reserve(4 * size_t(nCell));
    m_vAdjacencies.reserve(4 * size_t(nCell));
    for (auto it = kTriangulation.finite_cells_begin(); it != kTriangulation.finite_cells_end(); ++it) {
        for (int j = 0; j < 4; ++j) {
            m_vIndices.push_back(it->vertex(j)->info());
            const Triangulation::Cell_handle hNeighbour = it->neighbor(j);
            m_vAdjacencies.push_back(kTriangulation.is_infinite(hNeighbour) ? -1 : hNeighbour->info());
        }
    }
}

template class Delaunay3<float>;
template class Delaunay3<double>;

}  // namespace Wm4
