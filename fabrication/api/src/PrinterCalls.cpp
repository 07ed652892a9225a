// The printer and material exports: listing, reading, changing, making and
// deleting printers of the state's printer set, choosing the active printer
// and the material, and reading a material's colour.

#include "Guard.h"
#include "WrapperState.h"

#include "quill/Vector.h"
#include "quill/amf_format/Material.h"
#include "quill/amf_format/Texture.h"
#include "quill/Error.h"
#include "quill/model/Assembly.h"
#include "quill/printers/Printer.h"
#include "quill/printers/PrinterSet.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace Bwx {

namespace {

using Vec3 = quill::Vector<double, 3>;

Vec3 vec(const std::array<double, 3>& a) { return Vec3(a[0], a[1], a[2]); }

/// Bed centred on the origin, or (origin_at_corner 1) the corner at it.
Vec3 offset_factor(const PrinterParams& params)
{
    // These are factors handed on beside the bed size, so -0.5 stands for half the width or depth,
    // and z stays 0. Any value other than 1 counts as centred.
    return params.origin_at_corner == 1 ? Vec3(0, 0, 0) : Vec3(-0.5, -0.5, 0);
}

// Gives each object of the current assembly the same material and stores the name last, so a
// KeyError returns before selected_material changes. With no assembly, or one without objects,
// nothing looks the name up and it is stored as given.
API_RESULT select_material(WrapperState& state, const std::string& name)
{
    if (state.current_assembly) {
        quill::Assembly& assembly = *state.current_assembly;
        try {
            for (size_t i = 0; i < assembly.objects().size(); ++i) assembly.set_material(int(i), name);
        } catch (const quill::KeyError&) {
            return API_NO_MATERIAL;
        }
    }
    state.selected_material = name;
    return API_OK;
}

}  // namespace

// The array belongs to the state and is refilled by the next call, so it must not be kept across
// calls; the strings in it last as long as the state. An empty printer set gives count 0 and a
// null array.
API_RESULT GetSupportedPrinters(uint64_t& count, char**& names)
{
    return guarded([&] {
        WrapperState& state = WrapperState::get();
        state.list_printer_names();
        count = state.printer_names.size();
        names = state.printer_names.empty() ? nullptr : state.printer_names.data();
        return API_OK;
    });
}

// Frees the strings of the previous list before the printer is looked up, so they are gone even
// when the lookup throws. A caller copies the names it wants to keep before calling again.
API_RESULT GetSupportedMaterials(const char* printer, uint64_t& count, char**& names)
{
    return guarded([&] {
        WrapperState& state = WrapperState::get();
        const std::string name(printer);
        for (char* n : state.material_names) delete[] n;
        state.material_names.clear();
        const quill::Printer& p = state.printers->get(name);
        p.materials->pull();
        // Pairs sort by id and, for equal ids, by name: (2, "PLA") and (1, "ABS") come out as ABS,
        // PLA.
        std::vector<std::pair<int, std::string>> listed;
        for (const auto& entry : *p.materials()) listed.emplace_back(entry.second->id, entry.second->name());
        std::sort(listed.begin(), listed.end());
        // Room is made before the first copy, so push_back cannot reallocate and throw while a
        // fresh new[] string has no owner yet.
        state.material_names.reserve(listed.size());
        for (const auto& entry : listed) state.material_names.push_back(copy_of(entry.second));
        count = state.material_names.size();
        names = state.material_names.empty() ? nullptr : state.material_names.data();
        return API_OK;
    });
}

API_RESULT GetPrinterParameters(const char* printer, PrinterParams& params)
{
    return guarded([&] {
        const std::string name(printer);
        // Cleared before the lookup, so an unknown printer that makes get() throw leaves zeros
        // here; the remaining fields then keep the caller's values.
        params.origin_at_corner = 0;
        params.bed_size = {{0, 0, 0}};
        params.bed_size_2 = {{0, 0, 0}};
        const quill::Printer& p = WrapperState::get().printers->get(name);
        const Vec3 offset = p.bed_offset();
        const Vec3 bed = p.bed_size();
        // The flag is derived from the sum of the absolute offsets: (1, -2, 0.5) gives 3.5 and
        // counts as a corner origin, (-142.5, -74, 0) gives 216.5 and does not.
        params.origin_at_corner = std::fabs(offset[0]) + std::fabs(offset[1]) + std::fabs(offset[2]) < 4 ? 1 : 0;
        params.bed_size = {{bed[0], bed[1], bed[2]}};
        params.bed_size_2 = params.bed_size;
        params.thin_threshold = p.thin_threshold();
        params.max_materials = p.max_materials();
        params.technology = p.technology();
        // A bed with a zero side is reported as no printer, although params has been filled by
        // then.
        return bed[0] == 0 || bed[1] == 0 || bed[2] == 0 ? API_NO_PRINTER : API_OK;
    });
}

API_RESULT GetActivePrinterParameters(PrinterParams& params)
{
    // Goes by name, so the values come from the set's printer of that name and not from the
    // active_printer object itself.
    return guarded([&] { return GetPrinterParameters(WrapperState::get().active_printer->name.c_str(), params); });
}

API_RESULT UpdatePrinterParameters(const char* printer, const PrinterParams& params, bool create)
{
    return guarded([&] {
        const std::string name(printer);
        quill::PrinterSet& printers = *WrapperState::get().printers;
        const std::vector<std::string> names = printers.all_names();
        const bool known = std::find(names.begin(), names.end(), name) != names.end();
        bool done = false;
        // An update passes on bed size, origin and thin threshold only; the technology is read
        // just when a printer is added. An unknown name without create leaves done false and ends
        // in API_FAILED.
        if (known)
            done = printers.update_printer_parameters(name, vec(params.bed_size), offset_factor(params),
                                                      params.thin_threshold);
        else if (create)
            done = printers.add_printer(name, params.technology, vec(params.bed_size), offset_factor(params),
                                        params.thin_threshold, 0.4166666666666667, 0.75);
        return done ? API_OK : API_FAILED;
    });
}

API_RESULT CreateNewExtrusionPrinter(const char* printer, double width, double depth, double height, bool with_abs,
                                     bool with_pla)
{
    return guarded([&] {
        const std::string name(printer);
        // Zero picks the default for that side alone: (0, 200, 0) makes a bed of 285 x 200 x 150.
        const Vec3 bed(width == 0 ? 285 : width, depth == 0 ? 148 : depth, height == 0 ? 150 : height);
        const bool added = WrapperState::get().printers->add_extrusion_printer(
            name, bed, with_abs, with_pla, "Makerbot Tray.stl", 0.4166666666666667, 0.75, 0.27);
        return added ? API_OK : API_FAILED;
    });
}

API_RESULT DeletePrinter(const char* printer)
{
    return guarded([&] {
        const std::string name(printer);
        return WrapperState::get().printers->delete_printer(name) ? API_OK : API_FAILED;
    });
}

API_RESULT SelectMaterial(const char* material)
{
    return guarded([&] { return select_material(WrapperState::get(), std::string(material)); });
}

API_RESULT SelectPrinterAndMaterial(const char* printer, const char* material)
{
    return guarded([&] {
        // Both pointers are checked before the strings are built, since std::string must not be
        // constructed from null. An empty printer name is refused, an empty material name is not.
        if (!printer || !*printer) return API_NO_PRINTER;
        if (!material) return API_NO_MATERIAL_NAME;
        const std::string printer_name(printer), material_name(material);
        WrapperState& state = WrapperState::get();
        // Staying on the active printer needs no new assembly: an unchanged material returns at
        // once, a changed one is set on the existing objects. Only a change of printer requires a
        // current assembly.
        if (printer_name == state.active_printer->name)
            return material_name == state.selected_material ? API_OK : select_material(state, material_name);
        // Everything that can fail comes first: the state changes only once
        // the call is sure to succeed.
        const quill::Ref<quill::Printer> chosen = quill::ref(state.printers->get(printer_name));
        if (!state.current_assembly) return API_FAILED;
        const quill::Assembly& current = *state.current_assembly;
        const auto rebuilt = quill::make_ref<quill::Assembly>(current.name, *chosen, current.objects());
        state.active_printer = chosen;
        state.selected_material = material_name;
        state.current_assembly = rebuilt;
        return API_OK;
    });
}

API_RESULT GetMaterialColor(const char* printer, const char* material, double& red, double& green, double& blue,
                            double& alpha)
{
    return guarded([&] {
        const std::string printer_name(printer), material_name(material);
        const quill::Printer& p = WrapperState::get().printers->get(printer_name);
        const quill::AMFMaterial* m = p.material(material_name);
        // A material without a colour is answered like a missing one: four zeros and
        // API_NO_MATERIAL.
        if (!m || !m->color) {
            red = green = blue = alpha = 0;
            return API_NO_MATERIAL;
        }
        // The colour is evaluated at the origin with an empty texture set, so one that varies over
        // space is represented by its value at that single point.
        const auto textures = quill::make_ref<quill::AMFTextures>();
        const quill::Vector<double, 4> c = m->color->evaluate(Vec3(0, 0, 0), *textures);
        red = c[0];
        green = c[1];
        blue = c[2];
        alpha = c[3];
        return API_OK;
    });
}

}  // namespace Bwx
