#pragma once
// Saving print work by file extension: a tray (assemblies placed on one bed)
// as STL or OBJ meshes, an Objet job (".objzf", ".objtf") or a MakerBot job
// (".thing"); a list of assemblies as AMF files with the print settings as
// metadata, as one mesh file per object, or as a job at the identity
// placement. Every file is written under a temporary name and renamed over
// the old one once complete: a failure raises and keeps the old file. A
// name holding bytes outside ASCII must be UTF-8 (quill::IOError otherwise).

#include "quill/Ref.h"
#include "quill/model/AssemblyFrame.h"
#include "quill/output/Utf8.h"

#include <string>
#include <vector>

namespace quill {

class Assembly;

/// Writes the tray to `file_name` (UTF-8) by its extension, compared
/// lower-cased: ".stl" and ".obj" write the placed meshes (one file when
/// `merge` or when there is one mesh, else "<name without extension><k>"
/// with the requested extension), ".objzf" and ".objtf" an Objet job with
/// the tray's printer instance, ".thing" a MakerBot job assembled in
/// `work_folder` (a temporary folder when empty). Any other extension
/// raises quill::ValueError "save_tray: expected .stl, .obj, .objzf, .objtf,
/// or .thing extension, got '<file_name>'" before anything is written. An
/// empty name does nothing; an empty tray writes no job.
void save_tray(const std::string& file_name, const Tray& tray, const std::string& work_folder, bool merge);

/// Writes the assemblies without placement, by the extension (compared
/// lower-cased; removed from `base` when `base` ends in it exactly): ".amf"
/// gives "<base>-assembly-<i>.amf" with the print metadata of every object
/// and the "printer" entry; ".stl", ".om" and ".obj" give
/// "<base>-<i>-<j>-material-<material or none><ext>" per object, the
/// material reduced to a safe file-name part; ".objzf", ".objtf" and ".thing"
/// give one job "<base><ext>" with every assembly at the identity, the Objet
/// forms with the printer instance the assemblies need (its errors raised).
/// Any other extension raises std::runtime_error "cannot save stuff as
/// <ext>, don't know how" before anything is written.
void save_assemblies(std::string base, std::string extension, const std::vector<Ref<Assembly>>& assemblies,
                     bool compress);

}  // namespace quill
