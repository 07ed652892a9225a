#pragma once
// Loading print assemblies from files: an AMF document gives its assemblies
// with the printer it names and the print settings of every volume; any other
// mesh file gives one assembly whose objects are the mesh's pieces. Files
// written by save_assemblies as AMF load back as they were saved.

#include "quill/Ref.h"

#include <string>
#include <vector>

namespace quill {

class Assembly;
class Printer;
class PrinterSet;
class TriMesh;

/// The assemblies of the file, chosen by its extension compared lower-cased:
/// ".amf" goes to assemblies_from_amf (the printer argument is not used);
/// anything else is one assembly of the file's pieces on `printer`, or on the
/// set's "MakerBot Replicator 2" when `printer` is null. A printer the set
/// lacks raises its error ("PrinterSet::get: No 'NAME' printer found").
std::vector<Ref<Assembly>> assemblies_from_file(const std::string& file_name, const PrinterSet& printers,
                                                const Ptr<Printer>& printer);

/// One assembly named after the file's stem (box.stl gives box), read
/// tolerantly, on `printer` (which must be held by a quill::Ref). With
/// `split`, an open mesh gives one object per connected component and a
/// closed one one object per nested component; without, one object. Errors
/// of the reader (a file that cannot be opened or read) pass through.
Ref<Assembly> assembly_from_file(const std::string& file_name, const Printer& printer, bool split);

/// The assemblies of an AMF file, on the printer its last "printer" metadata
/// entry names ("MakerBot Replicator 2" without one). Without constellations,
/// one assembly per object, "<stem>-<k>", of its volumes; with them, one
/// assembly "<stem>" of every volume of every placed piece. An object without
/// a mesh, or (without constellations) without volumes, raises
/// quill::ValueError naming the file before any assembly is made.
std::vector<Ref<Assembly>> assemblies_from_amf(const std::string& file_name, const PrinterSet& printers);

/// Gives the mesh a "print_info" property (zeros, no coating material, not
/// glossy) when it has none, then fills it from the mesh's "metadata" entries
/// "print::hollow_shell_thickness", "print::coating_thickness",
/// "print::coating_material" (its first word) and "print::glossy" ("1" or
/// "0"); a later entry of a type overrides an earlier one, and a value that
/// does not parse leaves the field as it was.
void print_info_from_metadata(TriMesh& mesh);

}  // namespace quill
