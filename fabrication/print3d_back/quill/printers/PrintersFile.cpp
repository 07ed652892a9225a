// The printers file: a JSON array of printer objects, each with its settings
// and its two material tables.

#include "quill/printers/PrinterSet.h"

#include "quill/amf_format/Color.h"
#include "quill/amf_format/Texture.h"
#include "quill/ClassicLocale.h"
#include "quill/Error.h"
#include "quill/Format.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <unistd.h>

namespace quill {

namespace {

using json = nlohmann::json;

// == Kinds ====================================================================
// Values are told apart by kind, numbered as the file's readers always have:
// 0 object, 1 array, 2 string, 3 bool, 4 integer, 5 real, 6 null. A real is
// never accepted where an integer is asked for; an integer is where a real is.

int kind(const json& v)
{
    switch (v.type()) {
    case json::value_t::object: return 0;
    case json::value_t::array: return 1;
    case json::value_t::string: return 2;
    case json::value_t::boolean: return 3;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return 4;
    case json::value_t::number_float: return 5;
    // Null lands here, and so do the library's binary and discarded types. No reader below asks
    // for kind 6, so such a value is refused wherever it turns up.
    default: return 6;
    }
}

// Gate for the typed readers below: each names the kind it needs and lets the exception end the
// load. A string where an integer is wanted reads "value type is 2 not 4".
void require(const json& v, int expected)
{
    if (kind(v) != expected) {
        throw std::runtime_error("value type is " + std::to_string(kind(v)) + " not " + std::to_string(expected));
    }
}

// Returns the same object it was given, not a copy, so the reference lasts only as long as the
// document that holds it. array_of works the same way.
const json& object_of(const json& v)
{
    require(v, 0);
    return v;
}

std::string string_of(const json& v)
{
    require(v, 2);
    return v.get<std::string>();
}

bool bool_of(const json& v)
{
    require(v, 3);
    return v.get<bool>();
}

// Takes integers only, so 3.0 is refused by kind even though its value is whole.
int int_of(const json& v)
{
    require(v, 4);
    // The library stores an integer as either unsigned or signed 64 bit, and each form is compared
    // in its own type so that no value wraps before the test. 2147483647 passes, 2147483648
    // throws, and -2147483648 is the lowest accepted.
    if (v.is_number_unsigned() ? v.get<uint64_t>() > uint64_t(std::numeric_limits<int>::max())
                               : (v.get<int64_t>() > std::numeric_limits<int>::max() ||
                                  v.get<int64_t>() < std::numeric_limits<int>::min())) {
        throw std::runtime_error("integer out of range: " + v.dump());
    }
    return static_cast<int>(v.is_number_unsigned() ? int64_t(v.get<uint64_t>()) : v.get<int64_t>());
}

double number_of(const json& v)
{
    // Integers are widened here, so a file may say 10 where 10.0 is meant. Only other kinds reach
    // the check for a real.
    if (kind(v) == 4) return v.is_number_unsigned() ? double(v.get<uint64_t>()) : double(v.get<int64_t>());
    require(v, 5);
    return v.get<double>();
}

const json& array_of(const json& v)
{
    require(v, 1);
    return v;
}

// Missing trailing components stay 0 and elements past the third are ignored unread: [5, 6] gives
// (5, 6, 0).
Vector<double, 3> vector_of(const json& v)
{
    Vector<double, 3> r(0.0);
    const json& a = array_of(v);
    for (size_t i = 0; i < std::min<size_t>(a.size(), 3); ++i) r[int(i)] = number_of(a[i]);
    return r;
}

/// The value under `key`, or null when the object has none.
const json* member(const json& object, const char* key)
{
    // The pointer refers into the object itself, so it must not outlive it. A key that is present
    // with a null value is found and gives a pointer to that null.
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// The fallback stands in for an absent key only. A key that is present goes through the reader, so
// "cost": null throws instead of taking the default.
template <class T, class Read>
T value_or(const json& object, const char* key, const T& missing, Read read)
{
    const json* v = member(object, key);
    return v ? read(*v) : missing;
}

// == Materials ================================================================

Ref<AMFMaterials> materials_from_json(const json& array)
{
    Ref<AMFMaterials> table = make_ref<AMFMaterials>();
    int largest = 0;
    for (const json& element : array_of(array)) {
        const json& m = object_of(element);
        // An entry without an id gets one more than the largest id so far, starting at 1: ids 5
        // and 2 followed by an entry without one give 6. Negative ids never lower the count,
        // because largest starts at 0.
        const int id = value_or(m, "id", largest + 1, int_of);
        // The id has to be settled first, because the fallback name is built from it, such as
        // "noname-3".
        const std::string name = value_or(m, "name", format_helper("noname-%d", id), string_of);
        std::vector<std::string> bases;
        if (const json* list = member(m, "base_materials")) {
            for (const json& b : array_of(*list)) bases.push_back(string_of(b));
        }
        std::vector<double> amounts;
        if (const json* list = member(m, "base_material_consumption")) {
            for (const json& a : array_of(*list)) amounts.push_back(number_of(a));
        }
        // -1 stands for "not given" for both cost and weight. A file that states -1 is therefore
        // treated like one that leaves the key out, here and in materials_to_json.
        const double cost = value_or(m, "cost", -1.0, number_of);
        const double weight = value_or(m, "weight", -1.0, number_of);
        // The default is already in bytes, while the file's channels are fractions of 1. Channels
        // the file leaves out keep these values: [1, 0] becomes (255, 0, 100, 255).
        OVec<unsigned char, 4> c(100, 100, 100, 255);
        if (const json* colour = member(m, "color")) {
            const json& channels = array_of(*colour);
            for (size_t i = 0; i < std::min<size_t>(channels.size(), 4); ++i) {
                // The clamp comes before the cast because converting a double outside the byte's
                // range is undefined. The cast drops the fraction: 0.5 gives 127.5 and is stored
                // as 127, while 1.2 is held to 255.
                const double x = std::clamp(number_of(channels[i]) * 255, 0.0, 255.0);
                c[int(i)] = static_cast<unsigned char>(x);
            }
        }
        Ref<AMFMaterial> record = make_ref<AMFMaterial>(id);
        record->color = AMFColor(c);
        record->metadata.push_back({"name", name});
        if (cost != -1) detail::add_metadata_number(*record, "cost", cost);
        if (weight != -1) detail::add_metadata_number(*record, "weight", weight);
        // One metadata entry per base material and per amount, in file order. materials_to_json
        // rebuilds both lists from that order, so an amount keeps its place relative to the
        // material names.
        for (const std::string& b : bases) record->metadata.push_back({"base_material", b});
        for (const double a : amounts) detail::add_metadata_number(*record, "base_material_consumption", a);
        for (const auto& [key, value] : m.items()) {  // keys in ascending order
            if (key.rfind("shader:", 0) != 0) continue;
            // A shader value of another kind is reported and skipped without ending the load,
            // unlike the typed settings above, which throw.
            if (value.is_string()) {
                record->metadata.push_back({key, value.get<std::string>()});
            } else {
                std::cerr << "Shader parameters must be comma or whitespace seperated string representation of 1 to "
                             "4 floats"
                          << std::endl;
            }
        }
        table->emplace(id, record);
        // Tracked for explicit and generated ids alike, so that the next generated id lies above
        // both.
        largest = std::max(largest, id);
    }
    return table;
}

// The inverse of materials_from_json: the flat metadata list is sorted back into single values,
// lists and shader keys.
json materials_to_json(const AMFMaterials& table)
{
    // The metadata numbers are written in the C locale (format_helper); they
    // are read back in it too, whatever locale the program runs under.
    const classic_locale_scope classic;
    json array = json::array();
    for (const auto& entry : table) {
        const AMFMaterial& m = *entry.second;
        json object = json::object();
        object["id"] = m.id;
        object["name"] = m.name();
        double cost = -1, weight = -1;
        json bases = json::array(), amounts = json::array();
        // Entries are matched by type. A repeated cost or weight keeps the last one, the base
        // material entries collect in order, and a type not named here is left out of the file.
        for (const AMFMetadata& md : m.metadata) {
            if (md.type == "cost") {
                // strtod follows the current locale, where a decimal comma would cut "0.5" to 0,
                // so the scope object above must stay alive through this loop.
                cost = std::strtod(md.data.c_str(), nullptr);
            } else if (md.type == "weight") {
                weight = std::strtod(md.data.c_str(), nullptr);
            } else if (md.type == "base_material") {
                bases.push_back(md.data);
            } else if (md.type == "base_material_consumption") {
                amounts.push_back(std::strtod(md.data.c_str(), nullptr));
            } else if (md.type.rfind("shader:", 0) == 0) {
                object[md.type] = md.data;
            }
        }
        if (m.color) {
            const Ref<AMFTextures> none = make_ref<AMFTextures>();
            // The file has room for one fixed colour per material, so the colour is evaluated at
            // the origin with an empty texture table.
            const Vector<double, 4> c = m.color->evaluate(Vector<double, 3>(0.0, 0.0, 0.0), *none);
            object["color"] = json::array({c[0], c[1], c[2], c[3]});
        }
        // Absent values are left out instead of being written as -1 or as empty lists.
        if (cost != -1) object["cost"] = cost;
        if (weight != -1) object["weight"] = weight;
        if (!bases.empty()) object["base_materials"] = bases;
        if (!amounts.empty()) object["base_material_consumption"] = amounts;
        array.push_back(object);
    }
    return array;
}

// == Printers =================================================================

json vector_json(const Vector<double, 3>& v)
{
    return json::array({v[0], v[1], v[2]});
}

// Keys that are absent take the defaults given here, and an unknown key is ignored. A key of the
// wrong kind throws and yields no printer.
Ref<Printer> printer_from_json(const json& element)
{
    const json& p = object_of(element);
    const std::string name = value_or(p, "name", std::string("Unknown"), string_of);
    PrinterSettings s;  // then every setting from the file or the file's default
    s.bed_size = value_or(p, "bed_size", Vector<double, 3>(10.0, 10.0, 10.0), vector_of);
    s.bed_offset = value_or(p, "bed_offset", Vector<double, 3>(0.0, 0.0, 0.0), vector_of);
    s.nest_in_center_of_bed = value_or(p, "nest_in_center_of_bed", true, bool_of);
    s.bed_mesh_file = value_or(p, "bed_mesh_file", std::string(), string_of);
    s.thin_threshold = value_or(p, "thin_threshold", 0.0, number_of);
    s.separation_threshold = value_or(p, "separation_threshold", 0.0, number_of);
    s.min_feature_size = value_or(p, "min_feature_size", 0.0, number_of);
    s.technology = value_or(p, "technology", std::string("unknown"), string_of);
    s.print_quality = value_or(p, "print_quality", std::string("High Quality"), string_of);
    s.machine_version = value_or(p, "machine_version", 0, int_of);
    s.template_file = value_or(p, "template_file", std::string(), string_of);
    s.extrusion_width = value_or(p, "extrusion_width", 1.0, number_of);
    s.extrusion_height_over_width = value_or(p, "extrusion_height_over_width", 0.5, number_of);
    s.extrusion_distance_over_width = value_or(p, "extrusion_distance_over_width", 0.75, number_of);
    s.perimeter_overlap = value_or(p, "perimeter_overlap", 0.25, number_of);
    s.shell_thickness = value_or(p, "shell_thickness", 1, int_of);
    s.layer_height_fraction = value_or(p, "layer_height_fraction", 0.75, number_of);
    s.fill_mode = value_or(p, "fill_mode", std::string("Line"), string_of);
    s.support_density = value_or(p, "support_density", 1000.0, number_of);
    s.max_materials = value_or(p, "max_materials", 1, int_of);
    // A bed without extent in some direction fits nothing: every size check
    // against it would divide by zero.
    for (int i = 0; i < 3; ++i) {
        // Written as a negated comparison so that a NaN would fail too. A bed_size of [200, 200]
        // reads as (200, 200, 0) and is refused here for z.
        if (!(s.bed_size[i] > 0)) {
            throw std::runtime_error(format_helper("printer '%s': bed_size [%g, %g, %g] must be positive in x, y and z",
                                                   name.c_str(), s.bed_size[0], s.bed_size[1], s.bed_size[2]));
        }
    }
    // A printer without one of the tables gets an empty table through this array, so both tables
    // are built by the same path.
    const json empty = json::array();
    const json* base = member(p, "base_materials");
    const json* table = member(p, "materials");
    return make_ref<Printer>(name, s, materials_from_json(base ? *base : empty),
                             materials_from_json(table ? *table : empty));
}

// The keys must match those in printer_from_json, since a misspelt key would read back silently as
// its default.
json printer_to_json(const Printer& p)
{
    json o = json::object();
    o["name"] = p.name;
    o["bed_size"] = vector_json(p.bed_size());
    o["bed_offset"] = vector_json(p.bed_offset());
    o["nest_in_center_of_bed"] = p.nest_in_center_of_bed();
    o["bed_mesh_file"] = p.bed_mesh_file();
    o["technology"] = p.technology();
    o["thin_threshold"] = p.thin_threshold();
    o["separation_threshold"] = p.separation_threshold();
    o["min_feature_size"] = p.min_feature_size();
    o["support_density"] = p.support_density();
    o["max_materials"] = p.max_materials();
    o["base_materials"] = materials_to_json(*p.base_materials());
    o["materials"] = materials_to_json(*p.materials());
    // Settings tied to one technology are written only for that technology. For another they are
    // omitted, and reading the file gives them the defaults in printer_from_json: a
    // shell_thickness of 3 on an "unknown" printer comes back as 1.
    if (p.technology() == "objet") {
        o["print_quality"] = p.print_quality();
        o["machine_version"] = p.machine_version();
        o["template_file"] = p.template_file();
    }
    if (p.technology() == "extrusion") {
        o["extrusion_width"] = p.extrusion_width();
        o["extrusion_height_over_width"] = p.extrusion_height_over_width();
        o["extrusion_distance_over_width"] = p.extrusion_distance_over_width();
        o["perimeter_overlap"] = p.perimeter_overlap();
        o["shell_thickness"] = p.shell_thickness();
        o["layer_height_fraction"] = p.layer_height_fraction();
        o["fill_mode"] = p.fill_mode();
    }
    return o;
}

}  // namespace

void PrinterSet::read(std::istream& in)
{
    // Tested before the set is cleared, so a stream that cannot be read leaves the printers
    // already held in place.
    if (!in.good()) throw std::runtime_error("cannot read printers from stream");
    printers.clear();
    // A document that is not JSON leaves nothing to read.
    const json document = json::parse(in, nullptr, false);
    // Parsing is told not to throw, and a failed parse yields a discarded value. That is not an
    // array either, so broken text and valid JSON of another shape give the same error.
    if (!document.is_array()) throw std::runtime_error("while reading printers: expected array");
    for (const json& element : document) {
        Ref<Printer> p = printer_from_json(element);
        printers.emplace(p->name, p);
    }
}

// A file that cannot be opened leaves the stream in a failed state, which the stream overload
// reports.
void PrinterSet::read(const std::string& path)
{
    std::ifstream in(path);
    read(in);
}

void PrinterSet::write(std::ostream& out, bool pretty) const
{
    json array = json::array();
    for (const auto& entry : printers) array.push_back(printer_to_json(*entry.second));
    // Pretty output indents by four spaces, and the other form is a single line. Both read back
    // alike.
    out << (pretty ? array.dump(4) : array.dump());
}

void PrinterSet::write(const std::string& path, bool pretty) const
{
    // Written beside the file and moved over it once complete, so a failed
    // write leaves the user's printers as they were.
    const std::string pending = path + ".writing-" + std::to_string(::getpid());
    {
        // The process id in the name keeps two processes that save at once from writing into one
        // pending file. Being in the same directory, the file can be renamed without crossing file
        // systems.
        std::ofstream out(pending, std::ios::trunc);
        if (out) write(out, pretty);
        // Closing flushes the last buffered bytes, so the stream is tested only afterwards; a full
        // disk may show up no earlier. A file that never opened fails the same test.
        out.close();
        if (!out) {
            std::remove(pending.c_str());
            throw IOError("cannot write the printers file " + path);
        }
    }
    // On POSIX the rename replaces an existing file in one step, so a reader sees either the old
    // list or the new one.
    if (std::rename(pending.c_str(), path.c_str()) != 0) {
        std::remove(pending.c_str());
        throw IOError("cannot write the printers file " + path);
    }
}

}  // namespace quill
