/*
 * Values a rotation by the volume sampled under the turned part plus weighted print time, with a
 * penalty in place of the volume when the part is larger than the bed.
 */
#include "quill/orient/SupportAndTimeInsideBox.h"

#include "quill/orient/LowerHull.h"
#include "quill/estimates/PrintTime.h"
#include "quill/estimates/PrintTimeBox.h"

#include "quill/TriMesh.h"

#include <algorithm>
#include <stdexcept>

namespace quill {

SupportAndTimeInsideBox::SupportAndTimeInsideBox(const Ref<TriMesh>& mesh, const Ref<const Printer>& printer,
                                                 const Vector<double, 3>& bed, double time_weight)
    : m_tree(triangle_tree(*mesh, 8)),
      m_mesh(mesh),
      m_printer(printer),
      m_time_weight(time_weight),
      m_bed(bed),
      m_bed_volume(bed[0] * bed[1] * bed[2])
{
    if (time_weight > 0) {
        try {
            print_time_function(*m_printer, m_mesh, false, nullptr)(Rotation(), 1.0);
            m_has_time = true;
        } catch (const std::runtime_error&) {
            m_has_time = false;
        }
    }
}

double SupportAndTimeInsideBox::operator()(const Rotation& q, int n) const
{
    const Box<Vector<double, 3>> B = turned_box(m_tree->X, q, nullptr);
    const Vector<double, 3> E = B.max - B.min;
    const double ratio = std::max({E[0] / m_bed[0], E[1] / m_bed[1], E[2] / m_bed[2]});
    double time = 0;
    if (m_has_time) time = print_time_function(*m_printer, m_mesh, false, nullptr)(q, 1.0);
    // A fitting part's shadow stays within the bed's volume, so this lies above it and grows with
    // the excess: an extent of 220 on a 200 wide bed gives 1.1 bed volumes.
    if (ratio > 1) return time * m_time_weight + ratio * m_bed_volume;
    // The conjugate turns the vertical into the mesh's frame, where the tree lies.
    return time * m_time_weight + sampled_shadow_volume(*m_tree, q.conjugate(), n);
}

}  // namespace quill
