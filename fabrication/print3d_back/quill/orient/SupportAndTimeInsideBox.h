#pragma once
// quill::SupportAndTimeInsideBox: what the support search minimises at a
// rotation: the sampled volume under the part turned that way (its own
// volume included), plus weighted print time, or a value above the bed's
// volume when the turned part does not fit the bed.

#include "quill/Ref.h"
#include "quill/Rotation.h"
#include "quill/SimplexTree.h"
#include "quill/Vector.h"

#include <functional>

namespace quill {

class Printer;
class TriMesh;

class SupportAndTimeInsideBox
{
public:
    /// With a positive `time_weight` the printer's time model is tried once
    /// at the identity; when that raises a runtime error the time stays out.
    SupportAndTimeInsideBox(const Ref<TriMesh>& mesh, const Ref<const Printer>& printer, const Vector<double, 3>& bed,
                            double time_weight);

    /// The value at the part turned by q, the shadow sampled by n rays.
    double operator()(const Rotation& q, int n) const;

    const TriangleTree& tree() const { return *m_tree; }
    double bed_volume() const { return m_bed_volume; }
    bool has_time() const { return m_has_time; }

private:
    Ref<TriangleTree> m_tree;
    Ref<TriMesh> m_mesh;
    Ref<const Printer> m_printer;
    double m_time_weight;
    Vector<double, 3> m_bed;
    double m_bed_volume;
    bool m_has_time = false;
};

}  // namespace quill
