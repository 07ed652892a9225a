#pragma once
// quill::PrintInfo: the print settings of one body, kept on its mesh as the
// mesh property "print_info". Print job files carry them under the metadata
// keys "print::hollow_shell_thickness", "print::coating_thickness",
// "print::coating_material" and "print::glossy".

#include <cstddef>
#include <functional>
#include <string>

namespace quill {

struct PrintInfo
{
    double hollow_shell_thickness = 0;
    double coating_thickness = 0;
    std::string coating_material;
    bool glossy = false;

    friend bool operator==(const PrintInfo& a, const PrintInfo& b)
    {
        return a.hollow_shell_thickness == b.hollow_shell_thickness && a.coating_thickness == b.coating_thickness &&
               a.coating_material == b.coating_material && a.glossy == b.glossy;
    }
    friend bool operator!=(const PrintInfo& a, const PrintInfo& b) { return !(a == b); }
};

/// A hash that agrees with ==: 0 and -0 hash alike, as they compare equal.
struct PrintInfoHash
{
    size_t operator()(const PrintInfo& p) const
    {
        const auto number = [](double x) { return std::hash<double>()(x == 0 ? 0.0 : x); };
        size_t h = number(p.hollow_shell_thickness);
        h = h * 1000003u ^ number(p.coating_thickness);
        h = h * 1000003u ^ std::hash<std::string>()(p.coating_material);
        h = h * 1000003u ^ static_cast<size_t>(p.glossy);
        return h;
    }
};

}  // namespace quill
