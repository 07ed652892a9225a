#pragma once
// Giving every object of an assembly a material its printer has, and
// choosing which of the printable materials fit the printer's limit of base
// materials in one job.

namespace quill {

class Assembly;

/// Writes "used materials: [V:name, ...]" (the printable materials in use
/// with their total volumes, smallest first), then keeps the largest ones
/// whose base materials fit `max_materials` together. Every object whose
/// material is not kept gets the printer's best match for it: an unknown
/// material its nearest printable one, a printable one itself, and an object
/// without material the best match of the most used printable material (the
/// printer's first material when none is used). Objects, meshes and their
/// order stay; only materials change, through Assembly::set_material.
void sanitize_materials(Assembly& assembly);

}  // namespace quill
