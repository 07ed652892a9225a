#pragma once
// Mending of read surfaces before anyone sees them.
//
// Files may list one face twice (a facet repeated by an exporter, an OBJ face
// given again in another group): such a repeat is left out. Files of several
// closed solids that touch (boxes stacked face to face, parts of an assembly
// side by side) give the touching faces on shared vertices once the corners
// are joined: two triangles on the same three vertices, turned against each
// other, and edges carrying four triangles. A surface holding such a pair
// cannot be stored, and no tool could tell the solids apart; the solids are
// therefore given vertices of their own where they touch.

namespace xgm {

class GSurface;

// Of the triangles on the same three vertices in the same cyclic order keeps
// the one with the lowest id, also removing the others from the surface's UV
// layers and dropping the polygons they belonged to. Triangles that run the
// other way round on the same vertices stay. Returns how many were removed.
unsigned RemoveRepeatedTriangles(GSurface& surface);

// Where closed sheets meet at an edge carrying more than two triangles, or a
// triangle lies on the vertices of another turned round, pairs the triangles
// of the edge as the solids they bound (by their turn around the edge) and
// gives each sheet meeting at a vertex there a vertex of its own (a copy with
// the same position, normal and colour). Triangle ids, groups and UV layers
// stay; polygon corners follow their triangles. An edge whose triangles do
// not pair up completely (a fin) is left as it is, unless it carries such a
// turned-round pair, which is always parted. Returns how many vertices were added.
unsigned SeparateTouchingSheets(GSurface& surface);

// What is left of turned-round pairs that could not be parted (both still
// joined to the rest at every corner): of each set of triangles on the same
// three vertices the lowest id stays, as RemoveRepeatedTriangles does.
// Returns how many were removed.
unsigned RemoveTwinTriangles(GSurface& surface);

// What MendReadSurface left out.
struct ReadSurfaceMends
{
    unsigned nRepeated = 0;  // repeats in the same order (RemoveRepeatedTriangles)
    unsigned nTwins = 0;     // turned-round pairs that could not be parted (RemoveTwinTriangles)
};

// RemoveRepeatedTriangles, SeparateTouchingSheets and RemoveTwinTriangles in
// turn, adding to the counts; a surface without two triangles on the same
// three vertices and without an edge of more than two triangles (the usual
// file) costs one look at its edges.
void MendReadSurface(GSurface& surface, ReadSurfaceMends& mends);

}  // namespace xgm
