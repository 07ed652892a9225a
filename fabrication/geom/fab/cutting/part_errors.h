#pragma once
// The errors that editing a flat part records in its error list.

#include <string>
#include <vector>

#include "fab/basics/error.h"
#include "quill/Vector.h"

namespace quillfab {

/// An edit left the part in several pieces (several outer rings).
class split_part_error_t : public error_t
{
public:
    std::string str() const override;
};

/// Regions of a part narrower than the width it was checked against.
class thin_part_error_t : public error_t
{
public:
    explicit thin_part_error_t(std::vector<std::vector<quill::Vector<double, 2>>> regions);

    /// "part is thin near " and the regions as nested brackets:
    /// [[[0,0], [1,0], [1,1]]] for one triangle.
    std::string str() const override;

    std::vector<std::vector<quill::Vector<double, 2>>> regions;
};

}  // namespace quillfab
