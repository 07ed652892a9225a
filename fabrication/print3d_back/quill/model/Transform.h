#pragma once
// Moving, turning and scaling print objects and assemblies in place, and the
// one-object assembly. A rigid move of an assembly is recorded in its frame;
// scaling is not.

#include "quill/Frame.h"
#include "quill/Ref.h"
#include "quill/Vector.h"

namespace quill {

class Assembly;
class Print3dObject;
class Printer;

/// Every vertex p of the object's mesh goes to q(scale p) + t (scaled, then
/// turned, then moved), the mesh gets fresh face and vertex normals, and the
/// values computed from it are renewed. The identity frame with scale 1 does
/// nothing at all.
void transform(Print3dObject& object, const Frame<Vector<double, 3>>& frame, double scale);

/// Every object transformed in order, then the assembly's frame becomes
/// `frame` composed after it: origin t_f + q_f t, rotation q_f q. The identity
/// frame with scale 1 does nothing at all. A frame value restricted to other
/// frames throws its ValueError after the objects were moved.
void transform(Assembly& assembly, const Frame<Vector<double, 3>>& frame, double scale);

/// The object's mesh scaled by `factor` about `centre` (nothing for 1).
void scale(Print3dObject& object, double factor, const Vector<double, 3>& centre);
/// Every object scaled; the frame stays.
void scale(Assembly& assembly, double factor, const Vector<double, 3>& centre);

/// A new assembly "<make_assembly>" on the printer holding the object itself
/// (not a copy). The printer must be held by a quill::Ref.
Ref<Assembly> make_assembly(const Printer& printer, Print3dObject& object);

}  // namespace quill
