/*
 * Estimates the time to print a part, turned by q and scaled by s, by cutting it into height bands
 * and strips across y and charging for each strip the part reaches in each band. The constructor
 * picks the quality row, works out the full-tray time that scales the misfit penalty, and
 * refreshes normals on the caller's mesh. Each call first tests the box of all copies against the
 * tray, then slices a front and a side outline into bands. The outlines stay in unscaled mesh
 * units and are multiplied by s only when read.
 */
#include "quill/estimates/ObjetTime.h"

#include "quill/orient/LowerHull.h"
#include "quill/estimates/PrintTime.h"
#include "quill/estimates/PrintTimeBox.h"
#include "quill/printers/Printer.h"

#include "quill/TriMesh.h"
#include "quill/bridge/Shrinkwrap.h"
#include "quill/bridge/Silhouette.h"

#include <algorithm>
#include <cmath>

namespace quill {
namespace objet {

const Vector<double, 3> tray(490.0, 390.0, 200.0);

// Indexed by print_quality_index, so the order of the rows must match its numbering.
const Quality qualities[3] = {
    {382.5, 235.3, 0.301, 178.5, 1.0},    // High Quality
    {300.0, 140.1, 0.192, 106.8, 1.0},    // High Speed
    {435.0, 248.8, 0.3869, 214.3, 1.0}};  // Digital Material

namespace {

// Strip boundaries across y from the part's lowest y; the sixth strip is
// 32.5 wide and the seventh 97.5.
const double strip_bounds[8] = {0, 65, 130, 195, 260, 325, 357.5, 455};

/// The outline seen through `view` (the part turned by q, then by view^-1),
/// wrapped at the given fraction of its size, with the support filled in
/// below it, cut into the bands.
std::vector<std::vector<Vector<double, 2>>> banded_outline(const TriMesh& mesh, const Rotation& q,
                                                           const Rotation& view, double fraction, double z0,
                                                           double dz)
{
    // This is the inverse of turning by q and then by view^-1.
    const Nested<Vector<double, 2>> outline = silhouette(mesh, q.conjugate() * view);
    // Even an empty outline returns one entry per band, because the caller indexes them all.
    if (outline.flat.size() == 0) return std::vector<std::vector<Vector<double, 2>>>(bands);
    Vector<double, 2> lo(outline.flat[0]), hi(outline.flat[0]);
    for (const Vector<double, 2>& p : outline.flat) {
        for (int i = 0; i < 2; ++i) {
            lo[i] = std::min(lo[i], p[i]);
            hi[i] = std::max(hi[i], p[i]);
        }
    }
    const double D = (hi - lo).length();
    const Nested<Vector<double, 2>> wrapped = shrinkwrap(outline, D * 1e-6, D * fraction, D * fraction);
    return slice_polygons(polygon_lower_hull(wrapped, Vector<double, 2>(0.0, 1.0)), bands, z0, dz);
}

}  // namespace

ObjetTime::ObjetTime(const Printer& printer, const Ref<TriMesh>& mesh, bool strict, const std::vector<double>* copies)
    : m_mesh(mesh), m_quality(print_quality_index(printer.print_quality())), m_strict(strict), m_copies(copies)
{
    const Quality& k = qualities[m_quality];
    m_first_band = band_height + k.E;
    m_full_time = k.C * bands * m_first_band * tray[0] + k.A + m_first_band * k.B * 7 +
                  (band_height * bands + k.E) * k.D;
    m_mesh->request_face_normals();
    m_mesh->update_face_normals();
    if (m_mesh->has_vertex_normals()) m_mesh->update_vertex_normals();
}

double ObjetTime::operator()(const Rotation& q, double s) const
{
    const RawArray<const Vector<double, 3>> X = m_mesh->X();
    if (m_mesh->n_vertices() == 0) return 0;
    // Copies are left out here because their offsets are not scaled: the box is multiplied by s
    // first and the offsets are added after.
    Box<Vector<double, 3>> B = turned_box(X, q, nullptr);
    B.min = B.min * s;
    B.max = B.max * s;
    double maxdx = 0, mindy = 0;
    if (m_copies && m_copies->size() >= 4) {
        const Box<Vector<double, 3>> own = B;
        // Starts at the second pair; the part's own box stands for the first.
        for (size_t i = 1; 2 * i + 1 < m_copies->size(); ++i) {
            const double dx = (*m_copies)[2 * i], dy = (*m_copies)[2 * i + 1];
            B.min[0] = std::min(B.min[0], own.min[0] + dx);
            B.max[0] = std::max(B.max[0], own.max[0] + dx);
            B.min[1] = std::min(B.min[1], own.min[1] + dy);
            B.max[1] = std::max(B.max[1], own.max[1] + dy);
            maxdx = std::max(maxdx, dx);
            mindy = std::min(mindy, dy);
        }
    }
    const Vector<double, 3> E = B.max - B.min;
    if (!fits_build_volume(E, tray)) return misfit_time(E, tray, m_strict, m_full_time);

    double b[8];
    for (int j = 0; j < 8; ++j) b[j] = B.min[1] + strip_bounds[j];

    // Front view: (x, z) of the turned part; side view: (y, z).
    const Rotation r_xz(std::cos(M_PI / 4), std::sin(M_PI / 4), 0, 0);
    // w is 0.5, giving a 120 degree turn about (1, 1, 1), which cycles the axes.
    const double w = std::sin(M_PI / 3) / std::sqrt(3.0);
    const Rotation r_yz(std::cos(M_PI / 3), w, w, w);
    const double z0 = B.min[2] / s, dz = band_height / s;
    const auto front = banded_outline(*m_mesh, q, r_xz, 0.01, z0, dz);
    const auto side = banded_outline(*m_mesh, q, r_yz, 0.001, z0, dz);

    const Quality& k = qualities[m_quality];
    double K = 0, M = 0;
    int last_band = 0;
    for (int i = 0; i < bands; ++i) {
        const double L = band_height + (i == 0 ? k.E : 0.0);
        const double P = front[i].empty() ? 0.0 : maxdx + s * front[i].back()[1] - B.min[0];
        int first = -1, last = -1;
        for (int j = 0; j < 7; ++j) {
            bool hit = false;
            // Both ends are inclusive. A reach from 0 to 100 hits strips 0 and 1; one ending
            // exactly at 65 hits both as well.
            for (const Vector<double, 2>& r : side[i]) hit = hit || (s * r[1] >= b[j] && s * r[0] + mindy <= b[j + 1]);
            if (!hit) continue;
            if (first == -1) first = j;
            last = j;
            last_band = i;
            K += P * k.C * L;
        }
        // Counts steps between the outermost strips hit, so a single strip adds nothing and
        // skipped strips in between still count.
        if (first != -1) M += L * k.B * (last - first);
    }
    return K + k.A + M + (last_band * band_height + k.E) * k.D;
}

}  // namespace objet
}  // namespace quill
