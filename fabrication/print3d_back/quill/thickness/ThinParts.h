#pragma once
// The parts of a closed print mesh too thin to print, cut out together with a
// collar of the material around them: the material farther than about the
// threshold from every point that survives an erosion by just over half the
// threshold, and all material within h + m(dx) of it (h = 0.505 threshold,
// m the level sets' band margin). Thin material close to a thick body is not
// counted. The input is never changed; no thin part gives a mesh without
// vertices.
#include "quill/Ref.h"
#include "quill/TriMesh.h"

namespace quill {

template <int d>
class Levelset;
class Print3dObject;
class Printer;

/// At the printer's "thin_threshold".
Ref<TriMesh> thin_parts(const Print3dObject& object, const Printer& printer, double spacing);
/// At spacing min(spacing, thin_threshold / 2) on the object's current mesh.
Ref<TriMesh> thin_parts(const Print3dObject& object, double thin_threshold, double spacing);
/// On the mesh's level set `ls` at spacing dx (rasterized here when null; a
/// given one is copied, and must have spacing dx exactly: "ls->dx == dx").
/// thin_threshold >= 0, checked first.
Ref<TriMesh> thin_parts(const Ref<const TriMesh>& mesh, double dx, double thin_threshold,
                        const Ptr<const Levelset<3>>& ls);

}  // namespace quill
