/*
 * Declares the joinery settings and runs the chosen style on a set of plates. Each style object is
 * built on one shared plate_set_t, takes its settings as fields before apply(), and is followed by
 * a disassembly search. Dovetails and dowels search the meshes that apply() returns, whereas
 * fingers search the plates themselves and then go on to offsetting and sheet layout. Standard
 * exceptions raised during the run end as a printed line and a false result.
 */
#include "fab/plate/plate_joinery_driver.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <stdexcept>
#include <string>

#include "fab/common/prop_manager.h"
#include "fab/cutting/kdtree_layout.h"
#include "fab/cutting/part.h"
#include "fab/plate/disassembly.h"
#include "fab/plate/dovetail_joinery.h"
#include "fab/plate/dowel_joinery.h"
#include "fab/plate/finger_joinery.h"
#include "fab/plate/plate_set.h"
#include "fab/plate/polymesh.h"

namespace quillfab {

namespace {

void report_freed(const plate_joinery::disassembly_order_t& steps, size_t count)
{
    std::cout << "freed " << plate_joinery::freed(steps) << " out of " << count << " plates in " << steps.size()
              << " steps" << std::endl;
}

}  // namespace

void install_plate_joinery_properties(prop_manager& props)
{
    const char* in = "in";
    // The bound far below zero admits negative values, which mean a gap here and an inward offset
    // for free_face_offset; the finger count and width stop at zero instead.
    props.add_prop<double>("fit_overlap", 0.0, true)
        ->set_unit(in)
        ->set_min(-1e10)
        ->set_help("if positive, expand fingers by the given amount so they fit snugly; if negative, subtract the "
                   "given amount to leave a gap");
    props.add_prop<double>("free_face_offset", 0.0, true)
        ->set_unit(in)
        ->set_min(-1e10)
        ->set_help("if positive, offset each face not in contact with other plates by the given amount; if "
                   "negative, subtract the given amount");
    props.add_prop<int>("finger_count", 3, true)
        ->set_min(0)
        ->set_help("number of fingers per join between two plates (if 0, finger-width is used instead");
    props.add_prop<double>("finger_width", 0.0, true)
        ->set_unit(in)
        ->set_min(0)
        ->set_help("desired width of one finger (only used if finger-count is zero)");
    props.add_prop<int>("finger_seed", 0, true)
        ->set_help("if nonzero, choose arbitrary join starts randomly using the given seed");
    props.add_prop<double>("dowel_diameter", 0.5, true)->set_unit(in)->set_help("diameter of each dowel cylinder");
    props.add_prop<double>("dowel_length", 0.5, true)->set_unit(in)->set_help("length of each dowel cylinder");
    props.add_prop<double>("dowel_density", 0.0025, true)
        ->set_unit(in)
        ->set_unit_power("^-1")
        ->set_help("desired number of dowels per unit length along a join");
    // Unlike the diameter, length and density, this setting is also read when auto_dowel is on.
    props.add_prop<int>("dowel_resolution", 10, true)
        ->set_help("number of polygon edges to use around the circumference of each dowel");
    props.add_prop<bool>("auto_dowel", false, true)
        ->set_help("if true, automatically choose dowel parameters to be compatible with plate heights");
}

// The vector is passed by value but its pointers are shared, so cuts made by the finger style show
// up in the caller's plates.
bool make_plate_joinery(std::vector<boost::shared_ptr<plate_t>> plates, const boost::shared_ptr<prop_manager>& props,
                        std::vector<boost::shared_ptr<polymesh_t>>& meshes, plate_joinery::disassembly_order_t& steps,
                        layout_t& layouts)
{
    using namespace plate_joinery;
    // A caller's earlier results must never pass for this run's.
    meshes.clear();
    steps.clear();
    layouts.clear();
    // Names the stage for the runtime_error handler. Each branch replaces it before building its
    // joinery, so errors from the plate set or from reading the style name keep the general
    // wording.
    const char* failed = "general joinery error: ";
    try {
        const auto set = boost::make_shared<plate_set_t>(plates);
        const std::string name = props->get_value_of<std::string>("joinery");
        if (name == "dovetail") {
            failed = "dovetail joinery failed: ";
            dovetail_joinery_t joinery(set);
            meshes = joinery.apply();
            steps = disassemble(meshes);
            report_freed(steps, meshes.size());
            return true;
        }
        if (name == "dowel") {
            failed = "dowel joinery failed: ";
            dowel_joinery_t joinery(set);
            if (props->get_value_of<bool>("auto_dowel")) {
                double hmin = 1e10, hmax = 0;
                for (const auto& p : set->plates) {
                    hmin = std::min(hmin, p->height);
                    hmax = std::max(hmax, p->height);
                }
                // The diameter follows the thinnest plate so that a dowel fits inside every
                // plate's thickness, while length and spacing follow the thickest. Heights 0.5 and
                // 0.75 give diameter 0.125, length 1.125 and density 2, that is, 1.5 dowels per
                // 0.75 of join.
                joinery.dowel_diameter = hmin * 0.25;
                joinery.dowel_length = hmax * 1.5;
                joinery.dowel_density = 1.5 / hmax;
                std::cout << "auto-dowel:\n  height range = " << hmin << " " << hmax
                          << "\n  dowel diameter = " << joinery.dowel_diameter
                          << "\n  dowel length = " << joinery.dowel_length
                          << "\n  dowel density = " << joinery.dowel_density << std::endl;
            } else {
                joinery.dowel_diameter = props->get_value_of<double>("dowel_diameter");
                joinery.dowel_length = props->get_value_of<double>("dowel_length");
                joinery.dowel_density = props->get_value_of<double>("dowel_density");
            }
            joinery.dowel_resolution = props->get_value_of<int>("dowel_resolution");
            meshes = joinery.apply();
            steps = disassemble(meshes);
            report_freed(steps, meshes.size());
            return true;
        }
        if (name == "finger") {
            failed = "finger joinery failed: ";
            finger_joinery_t joinery(set);
            joinery.finger_count = props->get_value_of<int>("finger_count");
            joinery.finger_width = props->get_value_of<double>("finger_width");
            joinery.set_seed(props->get_value_of<int>("finger_seed"));
            joinery.apply();
            // The search runs after the cuts and before the offset, so the order is worked out on
            // fingers that fit exactly, without the overlap or gap added below.
            steps = disassemble(plates);
            report_freed(steps, plates.size());
            const double fo = props->get_value_of<double>("fit_overlap");
            const double ffo = props->get_value_of<double>("free_face_offset");
            // Two zeros skip the offset; a NaN is handed on to offset() instead of passing for
            // zero.
            if (fo != 0 || ffo != 0 || std::isnan(fo) || std::isnan(ffo)) {
                // A runtime_error here is only reported: the layout is still made and the run
                // still counts as successful. Other exception types go on to the outer handlers.
                try {
                    joinery.offset(fo, ffo);
                } catch (const std::runtime_error& e) {
                    std::cout << "finger joinery offset failed: " << e.what() << std::endl;
                }
            }
            // Taken after the offset, so the sheets carry the adjusted contours.
            const auto parts = flat_joinery_t::parts(set->plates, props->get_value_of<double>("kerf"), steps);
            layouts = layout_parts_kdtree(
                parts,
                part_t::point_t(props->get_value_of<double>("stock_width"), props->get_value_of<double>("stock_height")),
                props->get_value_of<double>("part_offset"));
            return true;
        }
        // An unknown style name ends here without a message, the outputs still empty from the
        // start of the call.
        return false;
    } catch (const std::runtime_error& e) {
        std::cout << failed << e.what() << std::endl;
    } catch (const std::exception& e) {
        // Reached by standard exceptions that are not runtime_error, such as bad_alloc; the
        // derived type has to be caught first.
        std::cout << "general joinery error: " << e.what() << std::endl;
    }
    // A throw can come after an output was filled, for instance when disassemble fails once meshes
    // is assigned. Finger cuts already made in the plates are not undone.
    meshes.clear();
    steps.clear();
    layouts.clear();
    return false;
}

}  // namespace quillfab
