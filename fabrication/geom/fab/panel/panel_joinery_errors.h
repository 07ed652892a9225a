#pragma once
// The error records the panel joinery appends to a part's or a panel's error
// list; the part is made all the same.

#include <vector>

#include "fab/basics/error.h"
#include "fab/panel/panel.h"
#include "fab/panel/panel_joinery_shapes.h"

namespace quillfab {
namespace panel_joinery {

/// "No valid label position found"
class couldnt_place_label_error_t : public error_t
{
public:
    std::string str() const override;
};

/// "The part border intersects itself"
class border_self_intersects_error_t : public error_t
{
public:
    std::string str() const override;
};

/// "A joinery hole intersects something it shouldn't", with the holes.
class hole_intersects_something_error_t : public error_t
{
public:
    explicit hole_intersects_something_error_t(std::vector<polygon2> holes);
    std::string str() const override;

    std::vector<polygon2> holes;
};

/// "edge [[x,y],[x,y]] too small for joinery", the numbers with six
/// significant digits.
class joinery_didnt_fit_error_t : public error_t
{
public:
    explicit joinery_didnt_fit_error_t(const flat_edge_t& edge);
    std::string str() const override;

    flat_edge_t edge;
};

}  // namespace panel_joinery
}  // namespace quillfab
