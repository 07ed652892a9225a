#pragma once
// quill::MakerbotTime: the print time of an extrusion printer (MakerBot
// Replicator): volume rates for infill, shell and support plus a rate per
// unit of height, all measured on the part as it stands after the turn.

#include "quill/Array.h"
#include "quill/Ref.h"
#include "quill/Rotation.h"
#include "quill/SimplexTree.h"
#include "quill/Vector.h"

#include <vector>

namespace quill {

class Printer;
class TriMesh;

class MakerbotTime
{
public:
    /// Reads the printer's bed, fill mode (its error when unknown) and shell
    /// count; measures the mesh's volume and outer shell volume.
    MakerbotTime(const Printer& printer, const Ref<TriMesh>& mesh, bool strict, const std::vector<double>* copies);

    /// Seconds for the mesh turned by q and scaled by s: support is the
    /// sampled volume under the turned part less its outer shells, the wall
    /// is stretched 1.8 times along the turned part's height, and the height
    /// charged is the turned part's z extent.
    double operator()(const Rotation& q, double s) const;

    /// The time of a full bed at the slowest volume rate plus its height: the
    /// unit of the misfit penalty.
    double full_time() const { return m_full_time; }

    static constexpr double shell_rate = 0.0984423;
    static constexpr double support_rate = 0.142594;
    static constexpr double height_rate = 134.101;

private:
    Ref<TriMesh> m_mesh;
    Ref<TriangleTree> m_tree;
    Array<Vector<int, 3>> m_triangles;
    Vector<double, 3> m_bed;
    double m_fill_rate;
    double m_volume;
    double m_outer_volume;
    double m_wall;
    double m_wall_z;
    double m_stretch = 1.8;
    double m_full_time;
    bool m_strict;
    const std::vector<double>* m_copies;
};

}  // namespace quill
