/*
 * Builds, filters and searches colour lists by linear scan with exact comparison, so a colour off
 * by rounding counts as different. Sets may hold duplicates: removing a colour drops every equal
 * entry and keeps the others in order.
 */
#include "fab/basics/colors.h"

namespace quillfab {

using Vec3 = quill::Vector<double, 3>;

const std::vector<Vec3> all_colors = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1),
                                      Vec3(1, 1, 0), Vec3(1, 0, 1), Vec3(0, 1, 1)};
const std::vector<Vec3> no_colors;

std::vector<Vec3> color_set_vec(Vec3 color)
{
    return {color};
}

std::vector<Vec3> color_set_sub(const std::vector<Vec3>& set, Vec3 color)
{
    std::vector<Vec3> result;
    for (const Vec3& entry : set)
        if (entry != color) result.push_back(entry);
    return result;
}

bool is_in_color_set(Vec3 color, const std::vector<Vec3>& set)
{
    for (const Vec3& entry : set)
        if (entry == color) return true;
    return false;
}

}  // namespace quillfab
