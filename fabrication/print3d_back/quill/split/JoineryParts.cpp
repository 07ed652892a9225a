/*
 * Maps the name of a joinery type to the mesh files of its male and female parts through a fixed
 * table.
 */
#include "quill/split/JoineryParts.h"

#include "quill/Error.h"

namespace quill {

namespace {

// One joinery type with its two files, given as relative paths with the type's family as the
// folder.
struct JoineryRow
{
    const char* type;
    const char* male;
    const char* female;
};

// The stationary 10 mm connector ships its male part under the swivel's name.
const JoineryRow k_joinery_rows[] = {
    {"FlexibleSwivel-5mm", "FlexibleSwivel/FlexibleSwivelMale-5mm.stl", "FlexibleSwivel/FlexibleSwivelFemale-5mm.stl"},
    {"FlexibleSwivel-10mm", "FlexibleSwivel/FlexibleSwivelMale-10mm.stl",
     "FlexibleSwivel/FlexibleSwivelFemale-10mm.stl"},
    {"FlexibleStationary-5mm", "FlexibleStationary/FlexibleStationaryMale-5mm.stl",
     "FlexibleStationary/FlexibleStationaryFemale-5mm.stl"},
    {"FlexibleStationary-10mm", "FlexibleStationary/FlexibleSwivelMale-10mm.stl",
     "FlexibleStationary/FlexibleStationaryFemale-10mm.stl"},
    {"BrittleSwivel-Small", "BrittleSwivel/BrittleSwivelMale-Small.stl", "BrittleSwivel/BrittleSwivelFemale-Small.stl"},
    {"BrittleSwivel-Big", "BrittleSwivel/BrittleSwivelMale-Big.stl", "BrittleSwivel/BrittleSwivelFemale-Big.stl"},
    {"BrittleStationary", "BrittleStationary/BrittleStationaryMale.stl",
     "BrittleStationary/BrittleStationaryFemale.stl"},
};

}  // namespace

// Returns the male file first and the female second. The name must match a row exactly, case and
// size suffix included: "BrittleSwivel" alone matches none, as only "-Small" and "-Big" are
// listed. An unknown or empty name throws KeyError with the name in its message.
std::pair<std::string, std::string> joinery_part_files(const std::string& joinery_type)
{
    for (const JoineryRow& row : k_joinery_rows) {
        if (joinery_type == row.type) return {row.male, row.female};
    }
    throw KeyError("Unrecognized joinery_type: \"" + joinery_type + "\"");
}

}  // namespace quill
