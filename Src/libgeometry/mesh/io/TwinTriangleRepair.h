#pragma once
// Files may list one face twice (a facet repeated by an exporter, an OBJ face
// given again in another group), which the reader turns into two triangles on
// the same three vertices. A surface holding such a pair cannot be stored, so
// a read surface is mended before anyone sees it.

namespace xgm {

class GSurface;

// Of the triangles on the same three vertices (any winding) keeps the one
// with the lowest id, also removing the others from the surface's UV layers
// and dropping the polygons they belonged to. Returns how many were removed.
unsigned RemoveTwinTriangles(GSurface& surface);

}  // namespace xgm
