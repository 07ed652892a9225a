#pragma once
// quillfab::edge_joinery::spider_error_t: no sound spider can be built at a
// vertex (fewer than two edges, or a core without area); collected in the
// style's error list instead of thrown.

#include <string>

#include "fab/basics/error.h"

namespace quillfab {
namespace edge_joinery {

class spider_error_t : public error_t
{
public:
    spider_error_t(int vertex, const std::string& reason) : vertex(vertex), reason(reason) {}
    std::string str() const override;

    int vertex;
    std::string reason;
};

}  // namespace edge_joinery
}  // namespace quillfab
