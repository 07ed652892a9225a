#pragma once
// quillfab::drawing_t: an in-memory page of coloured 2-D polylines, with text
// laid out in the stroke font, that the exporters fill and then write as one
// PostScript, EPS or DXF page (or a PDF made from the EPS). Coordinates are
// model units; writing multiplies them by the manager's "unit_conversion"
// (model units to PostScript points).

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/basics/box.h"
#include "quill/Vector.h"

namespace quillfab {

class prop_manager;

class drawing_t
{
public:
    using polyline = std::vector<quill::Vector<double, 2>>;

    explicit drawing_t(boost::shared_ptr<prop_manager> props);
    ~drawing_t();

    void add_polyline(const polyline& points, const quill::Vector<double, 3>& color);
    /// A polyline the cutter follows: drawn in its colour on PostScript
    /// pages, and on a DXF page in pure blue on the layer of its stroke kind
    /// (0 "boundary", 1 "hole", 2 "frame").
    void add_cut_polyline(const polyline& points, const quill::Vector<double, 3>& color, int kind);
    /// Lays the text out (capitals 0.8 * height tall, along direction;
    /// alignment 0 starts at position, 1 centres on it, 2 ends there) and
    /// appends its polylines in the colour. Returns copies of the polylines
    /// from the last one held before the call (index n - 1, or 0 for an empty
    /// drawing) to the end.
    boost::shared_ptr<std::vector<polyline>> add_text(const std::string& text, const quill::Vector<double, 3>& color,
                                                      const quill::Vector<double, 2>& position, double height,
                                                      const quill::Vector<double, 2>& direction, int alignment);
    /// The box of all points; the empty box when there are none.
    box_t<2> bounding_box() const;
    /// Moves the content to start at the origin and makes the page its size.
    void fit_to_content();
    /// Writes base + "." + format for "ps", "eps" and "dxf"; for "pdf" writes
    /// base.eps and converts it (convert_eps), keeping the EPS when that
    /// fails. Every point is written as (p - offset) * unit_conversion. The
    /// file is replaced only once completely written. Throws
    /// std::runtime_error for another format and when writing fails.
    void write(const std::string& base, const std::string& format, const quill::Vector<double, 2>& offset,
               bool clip) const;

    boost::shared_ptr<prop_manager> props;
    /// Page size in model units.
    quill::Vector<double, 2> size{0.0, 0.0};
    /// Margin on each side, in model units.
    quill::Vector<double, 2> margins{0.0, 0.0};
    /// In drawing order; a polyline is open unless its last point repeats its first.
    std::vector<polyline> polylines;
    /// One RGB colour (0 .. 1) per polyline.
    std::vector<quill::Vector<double, 3>> colors;
    /// The stroke kind of each polyline on a DXF page: -1 (or no entry) for
    /// one drawn only, which lands on "annotation" unless it is pure blue.
    std::vector<int> cut_kinds;
};

}  // namespace quillfab
