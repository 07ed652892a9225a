#pragma once
// quillfab::slicer::path_tessellator_t: a path in space that the spline family
// of the slicer stands its planes on, handed over as points at a spacing.

#include <vector>

#include "quill/Vector.h"

namespace quillfab {
namespace slicer {

class path_tessellator_t
{
public:
    virtual ~path_tessellator_t();
    /// Whether there is a path to slice along; false here.
    virtual bool has_path() const;
    /// Fills points with the path's points, consecutive ones at most spacing
    /// apart.
    virtual void tessellate(double spacing, std::vector<quill::Vector<double, 3>>& points) const = 0;
};

}  // namespace slicer
}  // namespace quillfab
