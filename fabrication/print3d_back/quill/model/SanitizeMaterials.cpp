/*
 * Tallies mesh volume per material name, lists the names the printer knows, and picks from the
 * largest down those whose distinct base materials fit the printer's limit together. Objects whose
 * material was not picked then get the printer's best match. The tally and the choice are finished
 * before the first set_material call, so both rest on the materials the objects came in with.
 */
#include "quill/model/SanitizeMaterials.h"

#include "quill/model/Assembly.h"

#include "quill/TriMesh.h"
#include "quill/amf_format/Material.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quill {

namespace {

struct Usage
{
    Ptr<AMFInstanceMaterial> material;  ///< the first object's of this name that has one
    double volume = 0;
};

struct Printable
{
    std::string name;
    double volume;
};

}  // namespace

void sanitize_materials(Assembly& assembly)
{
    const Ref<const Printer> printer = assembly.printer();
    const std::vector<Ref<Print3dObject>> objects = assembly.objects();

    // Ordered by name, so that materials of equal volume are reported and
    // chosen in the same order every time.
    std::map<std::string, Usage> usage;
    for (int i = 0; i < static_cast<int>(objects.size()); ++i) {
        Usage& entry = usage[assembly.get_material_name(i)];
        if (!entry.material) entry.material = assembly.get_material(i);
        objects[i]->mesh->pull();
        entry.volume += objects[i]->mesh->get()->volume();
    }

    std::vector<Printable> printable;
    for (const auto& [name, entry] : usage) {
        if (printer->material(name)) printable.push_back({name, entry.volume});
    }
    // Ties keep the map's name order. The choice below walks from the back, so among equal volumes
    // the later name is tried first.
    std::stable_sort(printable.begin(), printable.end(),
                     [](const Printable& a, const Printable& b) { return a.volume < b.volume; });

    std::cout << "used materials: [";
    for (size_t k = 0; k < printable.size(); ++k) {
        std::cout << (k ? ", " : "") << printable[k].volume << ":" << printable[k].name;
    }
    std::cout << "]" << std::endl;

    // The largest materials first, while their base materials fit together.
    const size_t limit = static_cast<size_t>(std::max(0, printer->max_materials()));
    std::set<std::string> bases_used, kept;
    for (auto record = printable.rbegin(); record != printable.rend(); ++record) {
        const Ptr<AMFInstanceMaterial>& material = usage[record->name].material;
        const std::vector<std::string> bases = material->material->base_material_densities().first;
        if (bases.size() > limit) continue;
        std::vector<std::string> added;
        for (const std::string& base : bases) {
            if (!bases_used.count(base)) added.push_back(base);
        }
        // Only bases not yet in use add to the count. With limit 3 and {a, b} in use, a material
        // of {b, c, d} would make 4 and is passed over, while a smaller one of {b, c} still fits,
        // so the walk goes on after a refusal.
        if (added.size() + bases_used.size() > limit) continue;
        bases_used.insert(added.begin(), added.end());
        kept.insert(record->name);
    }

    for (int i = 0; i < static_cast<int>(objects.size()); ++i) {
        if (kept.count(assembly.get_material_name(i))) continue;
        Ptr<AMFInstanceMaterial> own = assembly.get_material(i);
        // An object without material borrows the one with the greatest volume, which sorts last;
        // with nothing printable in use, wanted stays null and best_match_material decides.
        const Ptr<AMFInstanceMaterial> wanted =
            !own && !printable.empty() ? usage[printable.back().name].material : own;
        const AMFMaterial* match = printer->best_match_material(wanted);
        if (!match) continue;  // a printer without materials has nothing to give
        assembly.set_material(i, match->name());
    }
}

}  // namespace quill
