/*
 * Supplies the message text of the two part errors. The split error has a fixed sentence, while
 * the thin error keeps its regions as numbers and formats them anew each time str is called.
 */
#include "fab/cutting/part_errors.h"

#include <locale>
#include <sstream>
#include <utility>

#include "quill/Format.h"

namespace quillfab {

namespace {

/// "[" the rings joined by ", " "]", each ring "[" its points joined by ", "
/// "]", each point "[x,y]" in the stream's default format.
std::string regions_text(const std::vector<std::vector<quill::Vector<double, 2>>>& regions)
{
    std::ostringstream out;
    // Keeps a locale's decimal comma or digit grouping out of the numbers, where it would blur
    // with the separators. A region with points (0,0) and (1,0.5) reads [[[0,0], [1,0.5]]].
    out.imbue(std::locale::classic());
    out << '[';
    for (size_t i = 0; i < regions.size(); ++i) {
        if (i) out << ", ";
        out << '[';
        for (size_t j = 0; j < regions[i].size(); ++j) {
            if (j) out << ", ";
            out << '[' << regions[i][j][0] << ',' << regions[i][j][1] << ']';
        }
        out << ']';
    }
    out << ']';
    return out.str();
}

}  // namespace

std::string split_part_error_t::str() const
{
    return "joinery split part into multiple components";
}

thin_part_error_t::thin_part_error_t(std::vector<std::vector<quill::Vector<double, 2>>> regions_)
    : regions(std::move(regions_))
{
}

std::string thin_part_error_t::str() const
{
    return quill::format_helper("part is thin near %s", regions_text(regions).c_str());
}

}  // namespace quillfab
