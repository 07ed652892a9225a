#pragma once
// The library's own STL reader and writer, working on triangle soups rather
// than on the half-edge mesh. stl_parser reads every solid of an ASCII or
// binary STL file; write_stl writes one triangle list as ASCII or binary STL.
//
// Reading never crashes or allocates beyond the file's size, whatever counts
// the file claims. A file whose size is exactly 84 + 50 x (its stored count)
// is binary even when its header starts with "solid"; other files are ASCII
// when their first 1024 bytes read as text (UTF-8 too), else binary when a
// byte among them has the high bit set, else ASCII.

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

#include "fab/basics/triangle.h"

namespace quillfab {

/// One solid of an STL file: its triangles in file order.
struct solid_t
{
    std::vector<triangle_t<3>> triangles;

    /// Multiplies every coordinate of every triangle by factor.
    void scale(double factor);
};

using solid_list = std::vector<boost::shared_ptr<solid_t>>;

/// Reads every solid of the STL file `name` (UTF-8), in file order; with
/// `centre` each solid is moved so that its bounding box is centred on the
/// origin. Throws std::runtime_error, reading nothing, when the file cannot
/// be opened or is empty ("... the file is empty"), when it is text that does
/// not start with "solid" ("... holds text that is not an STL solid ..., nor
/// a binary STL (its header would count <n> facets; its <size> bytes hold
/// <m>)"), and when a binary header counts more facets than five times what
/// the file's size could hold ("... is damaged: its header counts <n>
/// facets, but the file holds <m>"). An ASCII syntax error ends reading with
/// "failed to parse ..." on standard error and returns the solids completed
/// before it; a binary file shorter than its count (within that bound) gives
/// the triangles that are complete.
solid_list stl_parser(const std::string& name, bool centre);

/// Writes the triangles to `path` as binary (fixed 80-byte header, count,
/// 50 bytes per triangle) or ASCII STL (numbers at "%.17g"), with unit
/// normals ((1, 0, 0) for a degenerate triangle). A regular file is written
/// beside the target and moved over it only once complete. Throws
/// std::runtime_error when the file cannot be opened or a write or the close
/// fails; an existing file is then left as it was.
void write_stl(const std::string& path, const std::vector<triangle_t<3>>& triangles, bool binary);

}  // namespace quillfab
