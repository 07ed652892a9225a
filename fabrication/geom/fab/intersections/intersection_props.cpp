/*
 * Defines the mesh property names; the header's extern declarations give these const pointers
 * external linkage, so the include must stay.
 */
#include "fab/intersections/intersection_props.h"

namespace quillfab {

const char* const intersections_property = "intersections";
const char* const intersection_property = "intersection";
const char* const vertex_type_property = "vertex type";
const char* const patch_property = "patch";
const char* const origin_property = "origin";

}  // namespace quillfab
