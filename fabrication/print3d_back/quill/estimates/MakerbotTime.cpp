#include "quill/estimates/MakerbotTime.h"

#include "quill/orient/LowerHull.h"
#include "quill/estimates/PrintTime.h"
#include "quill/estimates/PrintTimeBox.h"
#include "quill/printers/Printer.h"

#include "quill/TriMesh.h"

#include <algorithm>

namespace quill {

MakerbotTime::MakerbotTime(const Printer& printer, const Ref<TriMesh>& mesh, bool strict,
                           const std::vector<double>* copies)
    : m_mesh(mesh),
      m_tree(triangle_tree(*mesh, 8)),
      m_triangles(mesh->elements()),
      m_bed(printer.bed_size()),
      m_fill_rate(fill_mode_rate(printer.fill_mode())),
      m_volume(mesh->volume()),
      m_outer_volume(outer_shell_volume(*mesh)),
      m_wall(printer.shell_thickness() * 0.4),
      m_wall_z(m_wall * 1.8),
      m_full_time(m_bed[0] * m_bed[1] * m_bed[2] * std::max({m_fill_rate, support_rate, shell_rate}) +
                  m_bed[2] * height_rate),
      m_strict(strict),
      m_copies(copies)
{
}

double MakerbotTime::operator()(const Rotation& q, double s) const
{
    const RawArray<const Vector<double, 3>> X = m_tree->X;
    if (X.size() == 0) return 0;
    const Box<Vector<double, 3>> B = turned_box(X, q, m_copies);
    const bool copied = m_copies && m_copies->size() >= 4;
    const Vector<double, 3> E = copied ? B.max - B.min : (B.max - B.min) * s;
    if (!fits_build_volume(E, m_bed)) return misfit_time(E, m_bed, m_strict, m_full_time);

    const double s2 = s * s, s3 = s2 * s;
    const double V = s3 * m_volume;
    // The shadow of the part turned by q: the tree is looked at along
    // q^-1 (0, 0, 1), the direction that ends up pointing up.
    const double S = std::max(s3 * sampled_shadow_volume(*m_tree, q.conjugate(), 1000) - s3 * m_outer_volume, 0.0);

    // The wall is laid in layers along the turned part's height: stretch
    // the mesh along the direction that becomes up, keeping what is
    // perpendicular to it.
    const Vector<double, 3> u = q.conjugate() * Vector<double, 3>(0.0, 0.0, 1.0);
    const double k_stretch = m_stretch - 1;
    double area2 = 0;
    for (const Vector<int, 3>& t : m_triangles) {
        Vector<double, 3> p[3];
        for (int c = 0; c < 3; ++c) {
            const Vector<double, 3>& x = X[t[c]];
            p[c] = x + u * (k_stretch * x.dot(u));
        }
        area2 += (p[1] - p[0]).cross(p[2] - p[0]).length();
    }
    const double A = 0.5 * area2;
    const double I = std::max(V - s2 * A * m_wall_z / m_stretch, 0.0);

    // The height of the part as it stands.
    double lo = X[0].dot(u), hi = lo;
    for (const Vector<double, 3>& x : X) {
        lo = std::min(lo, x.dot(u));
        hi = std::max(hi, x.dot(u));
    }
    const double H = hi - lo;
    const double k = copied ? static_cast<double>(m_copies->size() / 2) : 1.0;
    return (I * m_fill_rate + (V - I) * shell_rate + S * support_rate) * k + H * s * height_rate;
}

}  // namespace quill
