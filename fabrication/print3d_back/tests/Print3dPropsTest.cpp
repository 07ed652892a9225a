// The print session's parameter table: every name in registration order with
// its type, group and default, the limits that clamp, the lists that refuse,
// and help texts as a front end shows them, read by name through the core
// property manager the table registers in.

#include "quill/PropManager.h"
#include "quill/Reactive.h"
#include "quill/Error.h"
#include "quill/session/Print3dProps.h"
#include "quill/printers/PrinterSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using quill::make_ref;
using quill::Print3dProps;
using quill::Prop;
using quill::PropManager;
using quill::Ref;

// One line of the expected table. The default is kept as text so that a single column can serve
// double, int, bool and string rows; the first test parses it according to the type column.
struct Row
{
    const char* name;
    const char* type;
    const char* group;
    const char* initial;
};

// The order of rows is part of the check, and it does not follow the groups: thinning_spacing and
// thickening_spacing belong to "thicken" but come after the "printer" row. A new parameter needs
// its row at the place where it registers, not beside its group.
const std::vector<Row> expected_rows = {
    {"target_edge_length", "double", "preprocessing", "5.0"},
    {"max_quadric_error", "double", "preprocessing", "0.1"},
    {"max_fill_hole_size", "double", "preprocessing", "inf"},
    {"vertex_welding_tolerance", "double", "preprocessing", "1e-8"},
    {"edge_welding_tolerance", "double", "preprocessing", "1e-4"},
    {"shrinkwrap_amount", "double", "preprocessing", "0.5"},
    {"shrinkwrap_cell_size", "double", "preprocessing", "0.2"},
    {"transfer_materials", "bool", "preprocessing", "true"},
    {"max_angle", "double", "preprocessing", "178.0"},
    {"edge_size_tolerance", "double", "preprocessing", "1e-6"},
    {"bubble_tolerance", "double", "preprocessing", "1e-9"},
    {"offset_amount", "double", "preprocessing", "1.0"},
    {"offset_resolution", "int", "preprocessing", "200"},
    {"pre_repair_thicken", "double", "preprocessing", "1e-5"},
    {"min_thicken", "double", "preprocessing", "0.0"},
    {"worry_about_overlaps", "bool", "preprocessing", "true"},
    {"simplification_tolerance", "double", "thicken", "0.001"},
    {"medial_axis_angle_threshold", "double", "thicken", "120.0"},
    {"medial_axis_smooth_iterations", "int", "thicken", "10"},
    {"thickening_fillet_size", "double", "thicken", "0.25"},
    {"thicken_max_cells", "int", "thicken", "200000"},
    {"new_adaptive_thickening", "bool", "thicken (new)", "true"},
    {"thickening_edge_length", "double", "thicken (new)", "0.3"},
    {"thickening_measurement_faces", "int", "thicken (new)", "100000"},
    {"thickening_opening_size", "double", "thicken (new)", "0.5"},
    {"thickening_closing_size", "double", "thicken (new)", "0.5"},
    {"thickening_min_thin_size", "double", "thicken (new)", "1.0"},
    {"thickening_cutoff_ratio", "double", "thicken (new)", "0.05"},
    {"thickening_smooth_iterations", "int", "thicken (new)", "500"},
    {"thickening_smooth_alpha", "double", "thicken (new)", "1.0"},
    {"thickening_smooth_distance", "double", "thicken (new)", "3.0"},
    {"thickening_smooth_mesh_distance", "double", "thicken (new)", "0.7071067811865475"},
    {"thickening_smooth_mesh_iterations", "int", "thicken (new)", "3"},
    {"hollow_wall_thickness", "double", "hollowing", "5.0"},
    {"hollow_spacing", "double", "hollowing", "1.0"},
    {"puncture_diameter", "double", "hollowing", "1.0"},
    {"puncture_resolution", "int", "hollowing", "30"},
    {"internal_boundary_spacing", "double", "printer", "0.5"},
    {"thinning_spacing", "double", "thicken", "1.0"},
    {"thickening_spacing", "double", "thicken", "-1.0"},
    {"scale_factor", "double", "weight/scale", "1.0"},
    {"target_cost", "double", "weight/scale", "0.0"},
    {"target_weight", "double", "weight/scale", "0.0"},
    {"joinery_type", "string", "splitting", "FlexibleSwivel-5mm"},
    {"joinery_trials", "int", "splitting", "20"},
    {"joinery_edge_offset", "double", "splitting", "1.0"},
    {"joinery_min_wall", "double", "splitting", "0.03937007874015748"},
    {"joinery_n_joins", "int", "splitting", "1"},
    {"amf_subdivisions", "int", "amf", "4"},
    {"save_amf_compressed", "bool", "amf", "false"},
    {"show_mode", "string", "view", "normal"},
    {"subdivisions", "int", "view", "0"},
    {"show_errors", "bool", "view", "true"},
    {"show_bed_outline", "bool", "view", "false"},
    {"show_part_dimensions", "bool", "view", "true"},
    {"show_support_material", "bool", "view", "false"},
    {"extrusion_support_width_scale", "double", "support pv", "1.0"},
    {"extrusion_support_height_scale", "double", "support pv", "1.3"},
    {"extrusion_support_clearance", "double", "support pv", "1.0"},
    {"extrusion_support_growth", "double", "support pv", "1.0"},
    {"extrusion_support_fill_fraction", "double", "support pv", "0.4"},
    {"extrusion_support_hue", "double", "support pv", "0.2"},
    {"extrusion_support_saturation", "double", "support pv", "0.5"},
};

// A fresh manager, printer set and table for each test or case, so no value set in one leaks into
// another. Tests hold it const and can still set values, because the constness of a Ref does not
// reach the object it points to.
struct Session
{
    Ref<PropManager> manager = make_ref<PropManager>();
    Ref<quill::PrinterSet> printers = make_ref<quill::PrinterSet>();
    // Must stay the last member: members are initialised in the order they are declared, and this
    // one dereferences the two above.
    Ref<Print3dProps> props = make_ref<Print3dProps>(*manager, *printers);
};

// Checks one row through the typed lookup, so the type column has no comparison of its own; it
// only decides which T the caller asks for. Doubles are compared exactly, without a tolerance.
template <class T>
void expect_row(const PropManager& manager, const Row& row, const T& initial)
{
    Prop<T>& prop = manager.get<T>(row.name);
    EXPECT_EQ(prop.category(), row.group) << row.name;
    EXPECT_EQ(prop.default_value(), initial) << row.name;
    // Checked apart from the default, since a value could have been changed during set-up while
    // its default stayed right.
    EXPECT_EQ(prop.get(), initial) << row.name;
}

TEST(Print3dProps, FreshTableHasEveryNameInOrderWithTypeGroupAndDefault)
{
    const Session s;
    std::vector<std::string> names;
    for (const Row& row : expected_rows)
        names.push_back(row.name);
    // Comparing whole vectors catches a missing, extra, renamed or moved name in one go.
    EXPECT_EQ(s.manager->names(), names);
    for (const Row& row : expected_rows) {
        const std::string type = row.type;
        if (type == "double") {
            // std::stod reads "inf" as infinity, which the max_fill_hole_size row relies on, and
            // takes exponents such as "1e-8" as well.
            expect_row<double>(*s.manager, row, std::stod(row.initial));
        } else if (type == "int") {
            expect_row<int>(*s.manager, row, std::stoi(row.initial));
        } else if (type == "bool") {
            // Any text other than "true" counts as false, so a misspelt default in a bool row
            // would be read as false.
            expect_row<bool>(*s.manager, row, std::string(row.initial) == "true");
        } else {
            // The fallback takes every type text not matched above, so a new kind of parameter
            // needs its own branch here and in help_of.
            expect_row<std::string>(*s.manager, row, std::string(row.initial));
        }
    }
    // The same values again, now read through the table's own members instead of by name, which
    // ties each member to the parameter of that name.
    EXPECT_EQ(s.props->thickening_smooth_mesh_distance(), 0.7071067811865475);
    EXPECT_EQ(s.props->max_fill_hole_size(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(s.props->thickening_spacing(), -1.0);
    // Taking the address of what each side refers to tests for the very same printer set, not for
    // an equal one.
    EXPECT_EQ(&*s.props->printer_set, &*s.printers);
}

// A value to set and the value expected back. Both are doubles even for int parameters; the test
// casts them, which is exact for the small whole numbers used.
struct Clamp
{
    const char* name;
    double set, stored;
};

// Each parameter gets one value beyond its limit and one far out on the open side. For
// subdivisions, 5 comes back as 3 while -4 stays -4; for offset_resolution, 0 comes back as 1
// while 5000 stays.
TEST(Print3dProps, LimitsClampOnTheirSideOnly)
{
    for (const Clamp& c :
         {Clamp{"offset_resolution", 0, 1}, Clamp{"offset_resolution", 5000, 5000}, Clamp{"subdivisions", 5, 3},
          Clamp{"subdivisions", -4, -4}, Clamp{"pre_repair_thicken", 0.01, 0.001}, Clamp{"pre_repair_thicken", -1, -1},
          Clamp{"joinery_edge_offset", -2, 0}, Clamp{"joinery_edge_offset", 40, 40}}) {
        const Session s;
        // The int parameters are picked out by name, so a case for another int parameter must be
        // added to this condition or it would be looked up as a double.
        if (std::string(c.name) == "offset_resolution" || std::string(c.name) == "subdivisions") {
            Prop<int>& prop = s.manager->get<int>(c.name);
            prop.set(static_cast<int>(c.set));
            EXPECT_EQ(prop.get(), static_cast<int>(c.stored)) << c.name << " set to " << c.set;
        } else {
            Prop<double>& prop = s.manager->get<double>(c.name);
            prop.set(c.set);
            EXPECT_EQ(prop.get(), c.stored) << c.name << " set to " << c.set;
        }
    }
}

TEST(Print3dProps, ChoicesOffTheirListAreRefusedAndKeepTheOldValue)
{
    const Session s;
    // Caught by hand because EXPECT_THROW checks the type of the exception but not its message,
    // which has to name the parameter.
    try {
        s.props->joinery_type->set("Dovetail-5mm");
        // Without this line a set that threw nothing would pass unnoticed.
        ADD_FAILURE() << "accepted a joinery type off the list";
    } catch (const quill::ValueError& e) {
        EXPECT_STREQ(e.what(), "value not in allowed values for joinery_type");
    }
    EXPECT_EQ(s.props->joinery_type(), "FlexibleSwivel-5mm");
    // A listed value is still accepted after a refusal.
    s.props->joinery_type->set("BrittleStationary");
    EXPECT_EQ(s.props->joinery_type(), "BrittleStationary");
    EXPECT_THROW(s.props->show_mode->set("shaded"), quill::ValueError);
    s.props->show_mode->set("volume wireframes");
    EXPECT_EQ(s.props->show_mode(), "volume wireframes");
}

// The untyped lookup gives only the base class, so the help is reached by trying each parameter
// type in turn. A pointer cast yields null on a mismatch and moves on to the next.
std::string help_of(const PropManager& manager, const std::string& name)
{
    quill::ValueBase& value = manager.get(name);
    if (auto* d = dynamic_cast<Prop<double>*>(&value))
        return d->help();
    if (auto* i = dynamic_cast<Prop<int>*>(&value))
        return i->help();
    if (auto* b = dynamic_cast<Prop<bool>*>(&value))
        return b->help();
    // The last cast is to a reference, so a value of a fifth type throws std::bad_cast instead of
    // returning an empty help that could pass for a real one.
    return dynamic_cast<Prop<std::string>&>(value).help();
}

// Texts are compared character for character, so any change of wording, spacing or punctuation in
// these parameters has to be made here too.
TEST(Print3dProps, HelpTextsStandAsWritten)
{
    const Session s;
    struct Help
    {
        const char* name;
        const char* text;
    };
    for (const Help& h : {
             Help{"edge_welding_tolerance",
                  "weld boundary edges to other boundaries no more than this far away (for 'weld_boundaries'"},
             Help{"thickening_smooth_alpha",
                  "Smoothing constant (heat transfer coefficient in a heat transport equation"},
             Help{"show_bed_outline", "show the bed outline in the main view (centered on the assembly"},
             Help{"target_weight", "target cost to use in 'scale to match weight'"},
             Help{"thinning_spacing", "levelset spacing used in adaptive thinning"},
             Help{"simplification_tolerance",
                  "tolerance for simplification after and within operations (Hausdorff distance)"},
             Help{"joinery_min_wall",
                  "minimum amount, in absolute units (assumed mm) that the female join can be "
                  "from any outer surface of the corresponding mesh"},
         }) {
        EXPECT_EQ(help_of(*s.manager, h.name), h.text) << h.name;
    }
}

TEST(Print3dProps, SupportPreviewRowsAndTheGenerationSwitchHaveNoHelp)
{
    const Session s;
    for (const Row& row : expected_rows) {
        // Held as a std::string so that the comparison below is of the text, not of two char
        // pointers.
        const std::string group = row.group;
        if (group != "support pv")
            continue;
        EXPECT_EQ(help_of(*s.manager, row.name), "") << row.name;
    }
    // Asked for separately because its group is "thicken (new)", which the loop skips.
    EXPECT_EQ(help_of(*s.manager, "new_adaptive_thickening"), "");
}

TEST(Print3dProps, ASecondTableInTheSameManagerIsRefused)
{
    const Session s;
    EXPECT_THROW(make_ref<Print3dProps>(*s.manager, *s.printers), quill::ValueError);
    // The refused table must leave the manager as it was: no name added, and none of the first
    // table's names dropped when construction fails.
    EXPECT_EQ(s.manager->names().size(), expected_rows.size());
}

}  // namespace
