// The built-in printers: two Objet photopolymer printers and four MakerBot
// extrusion printers, with their material catalogues.

#include "quill/printers/PrinterSet.h"

#include "quill/amf_format/Color.h"
#include "quill/Format.h"

namespace quill {

namespace {

// One filament. The extrusion printers turn each row into two entries, a base material that
// carries the cost and a printable material that carries the colour. The tables fill the fields by
// position, so a change of their order must be made in every row as well.
struct CatalogueRow
{
    const char* name;
    double cost;
    unsigned char r, g, b;
};

// The extrusion catalogue: 27 ABS filaments, then 7 PLA ones.
const CatalogueRow k_abs[] = {
    {"ABS White", 48, 228, 229, 234},
    {"ABS Natural", 48, 239, 236, 217},
    {"ABS Black", 48, 24, 32, 34},
    {"ABS Pink", 48, 214, 56, 70},
    {"ABS Flourescent Red", 48, 219, 52, 59},
    {"ABS Fruit Punch Magenta", 48, 218, 78, 123},
    {"ABS Grape Candy", 48, 115, 41, 126},
    {"ABS Navy Blue", 48, 39, 53, 92},
    {"ABS Blue", 48, 5, 70, 157},
    {"ABS Dark Teal", 48, 4, 85, 106},
    {"ABS Tuourquise", 48, 0, 152, 191},
    {"ABS Mint", 48, 54, 187, 182},
    {"ABS Green Sea", 48, 7, 160, 113},
    {"ABS Green", 48, 72, 129, 94},
    {"ABS Flourescent Green", 48, 171, 255, 107},
    {"ABS Flourescent Yellow", 48, 251, 255, 125},
    {"ABS Yellow", 48, 255, 234, 80},
    {"ABS Tan", 48, 244, 185, 141},
    {"ABS Light Brown", 48, 201, 122, 79},
    {"ABS Safety Orange", 48, 252, 104, 30},
    {"ABS Dark Brown", 48, 141, 79, 58},
    {"ABS Red", 48, 215, 25, 32},
    {"ABS Dark Red", 48, 142, 47, 45},
    {"ABS Slate Grey", 48, 131, 127, 124},
    {"ABS Silver", 48, 211, 207, 206},
    {"ABS Stone Grey", 48, 211, 201, 191},
    {"ABS Glow In The Dark", 90, 221, 249, 201},
};
// These rows follow the ABS ones when a printer takes both, so their ids depend on the printer:
// "PLA White" is 28 after the 27 ABS rows and 1 on a printer with PLA alone.
const CatalogueRow k_pla[] = {
    {"PLA White", 48, 236, 237, 238},
    {"PLA Natural", 48, 229, 222, 193},
    {"PLA Red", 48, 245, 37, 51},
    {"PLA Translucent Green", 48, 32, 158, 97},
    {"PLA Yellow", 48, 248, 209, 92},
    {"PLA Orange", 48, 222, 122, 35},
    {"PLA Translucent Blue", 48, 195, 210, 240},
};

// Objet base materials (cost per kilogram); `in_alaris` false for the resins
// the Alaris 30 cannot load.
struct ObjetBase
{
    const char* name;
    double cost;
    // Decides whether the row is skipped for the Alaris model. The two rows marked false, RGD515
    // and RGD535, are used by one mix alone, RGD5160-DM, which that model does not get either. A
    // resin named in k_objet_single has to stay true, or an Alaris material would name a base that
    // its printer lacks.
    bool in_alaris;
};
// The order of the rows sets the base ids, so a row inserted in the middle renumbers those after
// it.
const ObjetBase k_objet_bases[] = {
    {"DurusWhite", 306.666667, true}, {"FullCure720", 233.888889, true}, {"RGD515", 332.777778, false},
    {"RGD525", 358.888889, true},     {"RGD535", 358.888889, false},     {"Tango+", 332.777778, true},
    {"TangoBlack+", 332.777778, true}, {"TangoBlack", 301.666667, true}, {"TangoGrey", 301.666667, true},
    {"VeroBlack", 280.833333, true},  {"VeroBlue", 260.000000, true},    {"VeroClear", 332.777778, true},
    {"VeroGrey", 280.833333, true},   {"VeroWhite", 280.833333, true},   {"Support", 130.000000, true},
};

// Objet materials: one resin (second empty) or a digital mix of two.
struct ObjetMaterial
{
    // The names in first and second are copied as text into the material's metadata and must match
    // a name in k_objet_bases, since no id ties the two tables together. In the rows below, the
    // amounts add up to the weight: 1405 + 298 = 1703 for DM_4710_DurusTrans20.
    const char* name;
    double weight;
    const char* first;
    double first_amount;
    // An empty string marks a single resin. It must not be a null pointer, because add_material
    // reads its first character.
    const char* second;
    double second_amount;
    unsigned char r, g, b;
};
// Offered by both Objet models and numbered first, so these materials have the same ids, 1 to 11,
// on either printer.
const ObjetMaterial k_objet_single[] = {
    {"DurusWhite", 1686, "DurusWhite", 1686, "", 0, 225, 225, 225},
    {"FullCure720", 1686, "FullCure720", 1686, "", 0, 255, 255, 170},
    {"Tango+", 1693, "Tango+", 1693, "", 0, 255, 255, 100},
    {"TangoBlack+", 1693, "TangoBlack+", 1693, "", 0, 50, 50, 50},
    {"TangoBlack", 1702, "TangoBlack", 1702, "", 0, 40, 77, 108},
    {"TangoGrey", 1701, "TangoGrey", 1701, "", 0, 192, 220, 233},
    {"VeroBlack", 1686, "VeroBlack", 1686, "", 0, 63, 70, 84},
    {"VeroBlue", 1686, "VeroBlue", 1686, "", 0, 156, 208, 237},
    {"VeroClear", 1686, "VeroClear", 1686, "", 0, 227, 233, 253},
    {"VeroGrey", 1686, "VeroGrey", 1686, "", 0, 185, 185, 185},
    {"VeroWhite", 1686, "VeroWhite", 1686, "", 0, 255, 255, 255},
};
// Mixes for the Connex model alone, numbered from 12 on. The RGD525 entry here is a blend of the
// base resin of that name with Support, 910 + 766 = 1676, and not the plain resin.
const ObjetMaterial k_objet_digital[] = {
    {"DM_4710_DurusTrans20", 1703, "DurusWhite", 1405, "FullCure720", 298, 225, 239, 186},
    {"DM_4510_DurusBlack", 1703, "DurusWhite", 1405, "VeroBlack", 298, 100, 104, 100},
    {"DM_4410_DurusBlue", 1703, "DurusWhite", 1405, "VeroBlue", 298, 192, 220, 192},
    {"DM_4310_DurusIvory", 1703, "DurusWhite", 1405, "VeroWhite", 298, 233, 233, 233},
    {"DM_9410_Shore80", 1703, "FullCure720", 126, "TangoBlack", 1577, 52, 54, 62},
    {"DM_9420_Shore85", 1704, "FullCure720", 242, "TangoBlack", 1462, 52, 54, 62},
    {"DM_9430_Shore95", 1703, "FullCure720", 853, "TangoBlack", 850, 52, 54, 62},
    {"DM_7230_TransBlack", 1703, "FullCure720", 1408, "TangoBlack", 295, 107, 106, 101},
    {"DM_7220_Trans60", 1704, "FullCure720", 1617, "TangoBlack", 87, 137, 131, 100},
    {"DM_7210_Trans25", 1704, "FullCure720", 1663, "TangoBlack", 41, 175, 168, 128},
    {"DM_Grid_7523", 1703, "FullCure720", 1485, "VeroBlack", 218, 130, 11, 43},
    {"DM_Dots_7513", 1703, "FullCure720", 1593, "VeroBlack", 110, 183, 105, 9},
    {"RGD525", 1676, "RGD525", 910, "Support", 766, 244, 224, 202},
    {"RGD5160-DM", 1704, "RGD515", 1196, "RGD535", 508, 160, 230, 180},
    {"DM_8425", 1703, "Tango+", 184, "VeroWhite", 1519, 253, 255, 197},
    {"DM_8430", 1703, "Tango+", 317, "VeroWhite", 1386, 253, 255, 188},
    {"DM_9795_Shore95", 1695, "Tango+", 1078, "VeroWhite", 617, 253, 255, 178},
    {"DM_9785_Shore85", 1704, "Tango+", 1267, "VeroWhite", 437, 252, 255, 168},
    {"DM_9770_Shore70", 1673, "Tango+", 1358, "VeroWhite", 315, 250, 255, 158},
    {"DM_9760_Shore60", 1671, "Tango+", 1438, "VeroWhite", 233, 249, 254, 148},
    {"DM_9750_Shore50", 1668, "Tango+", 1517, "VeroWhite", 151, 249, 254, 138},
    {"DM_9740_Shore40", 1679, "Tango+", 1593, "VeroWhite", 86, 251, 254, 128},
    {"DM_8505_Grey20", 1703, "TangoBlack+", 28, "VeroWhite", 1675, 240, 240, 240},
    {"DM_8510_Grey25", 1704, "TangoBlack+", 39, "VeroWhite", 1665, 225, 225, 225},
    {"DM_8515_Grey35", 1704, "TangoBlack+", 60, "VeroWhite", 1644, 210, 210, 210},
    {"DM_8520_Grey40", 1703, "TangoBlack+", 101, "VeroWhite", 1602, 192, 192, 192},
    {"DM_8525_Grey50", 1703, "TangoBlack+", 184, "VeroWhite", 1519, 180, 180, 180},
    {"DM_8530_Grey60", 1703, "TangoBlack+", 317, "VeroWhite", 1386, 165, 165, 165},
    {"DM_9895_Shore95", 1695, "TangoBlack+", 1078, "VeroWhite", 617, 135, 135, 135},
    {"DM_9885_Shore85", 1684, "TangoBlack+", 1252, "VeroWhite", 432, 120, 120, 120},
    {"DM_9870_Shore70", 1673, "TangoBlack+", 1358, "VeroWhite", 315, 105, 105, 105},
    {"DM_9860_Shore60", 1671, "TangoBlack+", 1438, "VeroWhite", 233, 90, 90, 90},
    {"DM_9850_Shore50", 1668, "TangoBlack+", 1517, "VeroWhite", 151, 75, 75, 75},
    {"DM_9840_Shore40", 1679, "TangoBlack+", 1593, "VeroWhite", 86, 60, 60, 60},
    {"DM_9510_Grey80_Shore65", 1708, "TangoBlack", 574, "TangoGrey", 1134, 91, 102, 123},
    {"DM_9330_Shore95", 1703, "TangoBlack", 850, "VeroBlack", 853, 52, 54, 62},
    {"DM_9320_Shore85", 1704, "TangoBlack", 1462, "VeroBlack", 242, 52, 54, 62},
    {"DM_9310_Shore80", 1703, "TangoBlack", 1577, "VeroBlack", 126, 52, 54, 62},
    {"DM_9230_Shore95", 1703, "TangoBlack", 850, "VeroBlue", 853, 52, 54, 62},
    {"DM_9220_Shore85", 1704, "TangoBlack", 1462, "VeroBlue", 242, 52, 54, 62},
    {"DM_9210_Shore80", 1703, "TangoBlack", 1577, "VeroBlue", 126, 52, 54, 62},
    {"DM_8110_Grey25", 1703, "TangoBlack", 43, "VeroWhite", 1660, 211, 215, 222},
    {"DM_8120_Grey40", 1703, "TangoBlack", 110, "VeroWhite", 1593, 172, 179, 193},
    {"DM_8130_Grey60", 1703, "TangoBlack", 295, "VeroWhite", 1408, 132, 142, 164},
    {"DM_9130_Shore95", 1703, "TangoBlack", 850, "VeroWhite", 853, 52, 54, 62},
    {"DM_9120_Shore85", 1704, "TangoBlack", 1462, "VeroWhite", 242, 52, 54, 62},
    {"DM_9110_Shore80", 1703, "TangoBlack", 1577, "VeroWhite", 126, 52, 54, 62},
    {"DM_9610_Grey80_Shore80", 1704, "TangoGrey", 1128, "VeroBlack", 576, 91, 102, 123},
    {"DM_8210_Grey65", 1703, "VeroBlack", 295, "VeroBlue", 1408, 132, 142, 164},
    {"DM_8310_Grey25", 1703, "VeroBlack", 43, "VeroWhite", 1660, 211, 215, 222},
    {"DM_8320_Grey35", 1703, "VeroBlack", 110, "VeroWhite", 1593, 172, 179, 193},
    {"DM_8330_Grey55", 1703, "VeroBlack", 295, "VeroWhite", 1408, 132, 142, 164},
};

// Adds the same two shader settings to bases and materials alike. The values are stored as text
// under keys such as "shader:glossy_normal_noise_intensity".
void add_shader_entries(AMFMaterial& m)
{
    m.metadata.push_back({format_helper("shader:%s", "matte_normal_noise_intensity"), "0.0"});
    m.metadata.push_back({format_helper("shader:%s", "glossy_normal_noise_intensity"), "0.3"});
}

// A base entry carries a name and a cost but no weight or colour; those belong to the printable
// materials, which refer to a base by its name. The caller hands out the ids and must keep them
// unique within a table.
void add_base(AMFMaterials& table, int id, const char* name, double cost)
{
    Ref<AMFMaterial> m = make_ref<AMFMaterial>(id);
    m->metadata.push_back({"name", name});
    detail::add_metadata_number(*m, "cost", cost);
    add_shader_entries(*m);
    table.emplace(id, m);
}

// Builds a printable material as an ordered list of metadata. Each "base_material" is followed
// directly by its own "base_material_consumption", and both keys occur twice for a mix, so the
// order is what ties an amount to its resin. DM_4510_DurusBlack gives DurusWhite, 1405, VeroBlack,
// 298.
void add_material(AMFMaterials& table, int id, const ObjetMaterial& row)
{
    Ref<AMFMaterial> m = make_ref<AMFMaterial>(id);
    m->metadata.push_back({"name", row.name});
    detail::add_metadata_number(*m, "weight", row.weight);
    m->metadata.push_back({"base_material", row.first});
    detail::add_metadata_number(*m, "base_material_consumption", row.first_amount);
    // Tests the first character, so an empty second name adds no second pair; a single resin then
    // lists one base that accounts for its whole weight.
    if (*row.second) {
        m->metadata.push_back({"base_material", row.second});
        detail::add_metadata_number(*m, "base_material_consumption", row.second_amount);
    }
    add_shader_entries(*m);
    // The tables hold no alpha value; 255 makes each colour opaque.
    m->color = AMFColor(OVec<unsigned char, 4>(row.r, row.g, row.b, 255));
    table.emplace(id, m);
}

// What differs between the two Objet printers; the settings they share are written out in
// make_objet_printer.
struct ObjetModel
{
    const char* name;
    int max_materials;
    Vector<double, 3> bed_size;
    const char* bed_mesh_file;
    int machine_version;
    const char* template_file;
    // Has two effects: it leaves out the bases marked as unavailable, and it leaves out every
    // digital mix.
    bool alaris;
};

Ref<Printer> make_objet_printer(const ObjetModel& model)
{
    Ref<Printer> p = make_ref<Printer>(model.name);
    p->support_density->set(1382.0);
    p->max_materials->set(model.max_materials);
    p->bed_size->set(model.bed_size);
    // A fixed offset, unlike the extrusion printers, whose offset is worked out from the bed size
    // to put the origin in the middle.
    p->bed_offset->set(Vector<double, 3>(1.0, 0.0, 1.0));
    p->nest_in_center_of_bed->set(false);
    p->bed_mesh_file->set(model.bed_mesh_file);
    p->thin_threshold->set(0.6);
    // adaptive_thin reads this value as the gap to keep between movable and fixed objects, so it
    // is 0.2 here and 0.5 on the extrusion printers.
    p->separation_threshold->set(0.2);
    p->min_feature_size->set(0.15);
    p->technology->set("objet");
    p->print_quality->set("Digital Material");
    p->machine_version->set(model.machine_version);
    p->template_file->set(model.template_file);
    int id = 1;
    for (const ObjetBase& base : k_objet_bases) {
        // Skipped rows use up no id, so the numbering has no gaps but differs between the models:
        // RGD525 is base 4 on the Connex and base 3 on the Alaris, where RGD515 is left out.
        if (model.alaris && !base.in_alaris) continue;
        add_base(*p->base_materials(), id++, base.name, base.cost);
    }
    // Materials live in a table of their own, so their ids start again at 1. Equal ids do not mean
    // equal resins: on the Connex, material 3 is Tango+ while base 3 is RGD515.
    id = 1;
    for (const ObjetMaterial& row : k_objet_single) add_material(*p->materials(), id++, row);
    if (!model.alaris) {
        // id carries on from the single resins; starting again at 1 would collide with them in the
        // same table.
        for (const ObjetMaterial& row : k_objet_digital) add_material(*p->materials(), id++, row);
    }
    return p;
}

}  // namespace

// Sets up a filament printer from the few values that vary by model and fixes the rest. The flags
// choose the filament catalogues; with both false, the printer has no materials at all.
Ref<Printer> make_extrusion_printer(const std::string& name, const Vector<double, 3>& bed_size,
                                    const std::string& bed_mesh_file, double extrusion_width,
                                    double layer_height_fraction, double extrusion_height_over_width, bool with_abs,
                                    bool with_pla)
{
    Ref<Printer> p = make_ref<Printer>(name);
    p->support_density->set(0.0);
    p->max_materials->set(2);
    p->bed_size->set(bed_size);
    // Moves the origin to the centre of the bed in x and y and leaves z at the plate: a bed of 227
    // x 148 x 150 gets the offset (-113.5, -74, 0).
    p->bed_offset->set(Vector<double, 3>(bed_size[0] * -0.5, bed_size[1] * -0.5, bed_size[2] * 0));
    p->nest_in_center_of_bed->set(true);
    p->bed_mesh_file->set(bed_mesh_file);
    p->thin_threshold->set(1.0);
    p->separation_threshold->set(0.5);
    p->min_feature_size->set(0.5);
    p->technology->set("extrusion");
    p->extrusion_width->set(extrusion_width);
    p->extrusion_height_over_width->set(extrusion_height_over_width);
    p->extrusion_distance_over_width->set(0.75);
    p->perimeter_overlap->set(0.25);
    p->shell_thickness->set(1);
    p->layer_height_fraction->set(layer_height_fraction);
    p->fill_mode->set("Rectangular");

    // The pointers refer to the static tables, so they stay valid, and both loops below walk the
    // same list in the same order.
    std::vector<const CatalogueRow*> rows;
    if (with_abs) for (const CatalogueRow& r : k_abs) rows.push_back(&r);
    if (with_pla) for (const CatalogueRow& r : k_pla) rows.push_back(&r);
    int id = 1;
    for (const CatalogueRow* r : rows) add_base(*p->base_materials(), id++, r->name, r->cost);
    id = 1;
    for (const CatalogueRow* r : rows) {
        // A filament is its own and sole base, so the weight and the amount are the same 1240 and
        // the second name is empty. As both loops count from 1 over the same rows, a filament has
        // the same id as base and as material here, unlike on the Objet printers.
        add_material(*p->materials(), id++, ObjetMaterial{r->name, 1240, r->name, 1240, "", 0, r->r, r->g, r->b});
    }
    return p;
}

// Adds the Objet models directly and the MakerBot models through add_extrusion_printer.
void PrinterSet::add_builtin_printers()
{
    const ObjetModel connex{"Objet Connex 500", 2, Vector<double, 3>(490.0, 390.0, 199.0), "Connex500 Tray.stl", 10,
                            "10Inch Connex500.objtf", false};
    const ObjetModel alaris{"Objet Alaris 30", 1, Vector<double, 3>(290.0, 190.0, 149.0), "Alaris30 Tray.stl", 9,
                            "10Inch Alaris30.objtf", true};
    for (const ObjetModel* model : {&connex, &alaris}) {
        // A printer already registered under this name is kept, and the built-in one is not even
        // constructed. Calling this again therefore does not replace an Objet printer that has
        // been changed since.
        if (!printers.count(model->name)) printers.emplace(model->name, make_objet_printer(*model));
    }
    // The MakerBot models differ in name, bed size and filament choice alone; the tray mesh and
    // the three extrusion numbers are shared in the call below.
    struct Row
    {
        const char* name;
        Vector<double, 3> bed;
        bool abs, pla;
    };
    // The flags are ABS, then PLA: the Replicator 2 gets the 7 PLA filaments, the 2X the 27 ABS
    // ones, and the Single and Dual are given both.
    const Row rows[] = {
        {"MakerBot Replicator Single", Vector<double, 3>(227.0, 148.0, 150.0), true, true},
        {"MakerBot Replicator Dual", Vector<double, 3>(227.0, 148.0, 150.0), true, true},
        {"MakerBot Replicator 2", Vector<double, 3>(285.0, 148.0, 150.0), false, true},
        {"MakerBot Replicator 2X", Vector<double, 3>(250.0, 150.0, 160.0), true, false},
    };
    for (const Row& row : rows) {
        add_extrusion_printer(row.name, row.bed, row.abs, row.pla, "Makerbot Tray.stl", 0.4166666666666667, 0.75,
                              0.27);
    }
}

}  // namespace quill
