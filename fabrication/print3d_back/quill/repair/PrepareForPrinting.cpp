/*
 * Takes an assembly through a fixed series of steps that change it in place: centring, decimation,
 * material clean-up, merging, thickening, orientation, overlap removal, hollowing and a last
 * repair. The short overloads all end in the one that takes both services and a report. The
 * heavier geometry steps go through PreparationServices, so a caller can replace them, while
 * centring, decimation and grouping are done here. Steps and TimingLog follow along, one for debug
 * text and lap times, the other for a file of numbers. The order matters: materials are settled
 * before objects are grouped by them, and the orientation hint is gathered before merging replaces
 * the objects.
 */
#include "quill/repair/PrepareForPrinting.h"

#include "quill/Frame.h"
#include "quill/TriMesh.h"
#include "quill/Debug.h"
#include "quill/bridge/MeshProcessing.h"
#include "quill/model/Assembly.h"
#include "quill/model/CopyMaterial.h"
#include "quill/repair/Hollow.h"
#include "quill/orient/Orientation.h"
#include "quill/session/Print3dError.h"
#include "quill/model/Print3dObject.h"
#include "quill/session/Print3dProps.h"
#include "quill/model/PrintInfo.h"
#include "quill/printers/Printer.h"
#include "quill/repair/Repair.h"
#include "quill/repair/ResolveIntersections.h"
#include "quill/model/SanitizeMaterials.h"
#include "quill/thickness/Thickening.h"
#include "quill/model/Transform.h"

#include "fab/mesh/decimate.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <limits>
#include <string>
#include <utility>

namespace quill {

namespace {

using Vec3 = Vector<double, 3>;

// Reads the tracer's process id from the Linux status file: "TracerPid:" followed by 4321 means
// traced, 0 means not. Where the file cannot be opened the answer is false, so the debug trace
// stays off.
bool tracer_attached()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return false;
    char line[256];
    bool attached = false;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            // atoi skips the white space between the label and the number.
            attached = std::atoi(line + 10) != 0;
            break;
        }
    }
    std::fclose(status);
    return attached;
}

void to_debug_output(const char* text)
{
    // The environment is looked up on the first call only, so setting the variable later in the
    // run has no effect.
    static const bool to_stderr = std::getenv("FENNIC_DEBUG_OUTPUT") != nullptr;
    // The text is already formatted, so it goes out through fputs, where a percent sign in an
    // object or printer name is not read as a format.
    if (to_stderr) std::fputs(text, stderr);
}

// Mesh reads in this file go through here, which keeps pull() ahead of get(). The result is a
// handle to the object's mesh, so a caller that edits it must signal the change itself, as
// hold_to_vertex_budget does.
Ref<TriMesh> mesh_of(Print3dObject& object)
{
    object.mesh->pull();
    return object.mesh->get();
}

/// Milliseconds of a monotonic wall clock.
int64_t now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// The timing log, closed however the call ends.
class TimingLog
{
public:
    // Opens for appending, so earlier runs stay in the file. With a null path, or one that cannot
    // be opened, the log has no file and its calls do nothing.
    explicit TimingLog(const char* path) : m_file(path ? std::fopen(path, "a") : nullptr) {}
    ~TimingLog() { close(); }
    // Copying is ruled out because two logs would close the same file.
    TimingLog(const TimingLog&) = delete;
    TimingLog& operator=(const TimingLog&) = delete;
    void value(double v)
    {
        // Numbers carry no label, so a reader tells them apart by position: materials, merge,
        // thickening, orientation, hollowing, final repair, total. Moving or adding a call to
        // value() shifts that order.
        if (m_file) std::fprintf(m_file, "%g,", v);
    }
    void close()
    {
        if (m_file) std::fclose(m_file);
        // Cleared so that the destructor can follow an explicit close without closing twice.
        m_file = nullptr;
    }

private:
    std::FILE* m_file;
};

/// The debug output, the step clock and the progress trace of one call.
class Steps
{
public:
    // Keeps references to the assembly and the services, so both must outlive it. The debugger
    // question is asked once, and the answer holds for the whole call even if one attaches later.
    Steps(const Assembly& assembly, const PreparationServices& services)
        : m_assembly(assembly), m_services(services), m_debugger(services.debugger_attached()), m_last(now_ms())
    {
    }

    bool debugger() const { return m_debugger; }

    /// printf into a buffer of 1000 characters, to the debug output.
    void write(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        // Longer text is cut to 999 characters plus the terminating zero, so a very long assembly
        // name shortens the line.
        char buffer[1000];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        m_services.debug_output(buffer);
    }

    /// Seconds since the end of the step before (or the start of the call).
    double lap()
    {
        const int64_t now = now_ms();
        const double seconds = (now - m_last) / 1000.0;
        // Each lap starts where the previous one ended, so the laps add up without gaps. Since
        // trace() is called after lap(), its time counts towards the following step.
        m_last = now;
        m_total += seconds;
        return seconds;
    }
    double total() const { return m_total; }

    /// With a debugger attached: the objects whose face count changed and
    /// the assembly's box when it moved.
    void trace()
    {
        // Leaving early also spares an ordinary run from pulling the meshes and computing the box
        // just for the trace.
        if (!m_debugger) return;
        const std::vector<Ref<Print3dObject>>& objects = m_assembly.objects();
        for (size_t i = 0; i < objects.size(); ++i) {
            const int64_t faces = static_cast<int64_t>(mesh_of(*objects[i])->n_faces());
            // Counts are kept by position in the assembly, starting at 0. An object that is still
            // empty is therefore not reported, and after a merge a position is compared with
            // whatever object stood there before.
            if (i >= m_faces.size()) m_faces.push_back(0);
            if (faces != m_faces[i]) {
                m_faces[i] = faces;
                write("    Object %u has %d facets\n", static_cast<unsigned>(i), static_cast<int>(faces));
            }
        }
        const Box<Vec3> box = m_assembly.bounding_box();
        if (!(box.min == m_box.min) || !(box.max == m_box.max)) {
            write("    New Box: (%f %f %f) to (%f %f %f)\n", box.min[0], box.min[1], box.min[2], box.max[0],
                  box.max[1], box.max[2]);
            m_box = box;
        }
    }

private:
    const Assembly& m_assembly;
    const PreparationServices& m_services;
    const bool m_debugger;
    int64_t m_last;
    double m_total = 0;
    std::vector<int64_t> m_faces;
    // Starts inside out, with min at the largest double and max at the lowest, so the first real
    // box differs and gets printed.
    Box<Vec3> m_box{Vec3(std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                         std::numeric_limits<double>::max()),
                    Vec3(-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                         -std::numeric_limits<double>::max())};
};

// Shares the vertex limit among the objects in proportion to their size, and leaves them untouched
// when the total already fits.
void hold_to_vertex_budget(Assembly& assembly, int max_vertices, double tolerance)
{
    int64_t sum = 0;
    for (const Ref<Print3dObject>& object : assembly.objects()) sum += mesh_of(*object)->n_vertices();
    // Past this line the sum exceeds the limit, so with a limit of zero or more the division below
    // has a divisor above zero.
    if (sum <= max_vertices) return;
    for (const Ref<Print3dObject>& object : assembly.objects()) {
        const Ref<TriMesh> mesh = mesh_of(*object);
        const int n = static_cast<int>(mesh->n_vertices());
        // With 150000 and 50000 vertices and a limit of 100000, the objects are to keep 75000 and
        // 25000. The cast rounds a share down.
        const int keep = static_cast<int>(static_cast<float>(n) / static_cast<float>(sum) *
                                          static_cast<float>(max_vertices));
        const int remove = n - keep;
        // The count removed can differ from the count asked for, which is why both are printed.
        // The limit is a target handed to decimate, and the total is not checked again.
        const int removed = decimate(*mesh, remove, 10.0, tolerance, 0.01);
        // decimate worked on the object's mesh in place, which the object cannot notice by itself.
        object->mesh->signal();
        std::cout << "decimated " << removed << " vertices, " << mesh->n_vertices()
                  << " left, requested simplification by " << remove << std::endl;
    }
}

// Two objects are merged only if both the material name and the print info are equal. Equality is
// all the key offers, hence the linear search in merge_and_repair.
struct GroupKey
{
    std::string material;
    PrintInfo info;
    bool operator==(const GroupKey& o) const { return material == o.material && info == o.info; }
};

// Replaces the assembly's objects by one per group. With repair on, a combined mesh is repaired if
// it has errors; with repair off, groups of two or more are joined by a union instead.
void merge_and_repair(Assembly& assembly, bool repair_meshes, const PreparationServices& services,
                      PreparationReport& report)
{
    // Groups in the order their first object comes.
    std::vector<std::pair<GroupKey, std::vector<Ref<Print3dObject>>>> groups;
    for (const Ref<Print3dObject>& object : assembly.objects()) {
        GroupKey key{object->get_material_name(), object->get_print_info()};
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == key; });
        if (group == groups.end()) {
            // A group is created only when an object is about to enter it, which is why the
            // assertion below can demand members.
            groups.emplace_back(key, std::vector<Ref<Print3dObject>>());
            group = groups.end() - 1;
        }
        group->second.push_back(object);
    }
    std::vector<Ref<Print3dObject>> merged;
    for (const auto& group : groups) {
        const std::vector<Ref<Print3dObject>>& members = group.second;
        QUILL_ASSERT("quill::prepare_for_printing", !members.empty());
        Ref<TriMesh> C = make_ref<TriMesh>();
        // The members are added to a fresh mesh, so their own meshes are not what the repair works
        // on.
        for (const Ref<Print3dObject>& object : members) C->add_mesh(*mesh_of(*object));
        if (repair_meshes) {
            if (!find_mesh_errors(*C).empty()) {
                RepairOutcome outcome;
                C = services.repair_or_shrinkwrap(*C, outcome);
                if (outcome.shrinkwrapped) {
                    const std::string why = outcome.reason.empty() ? std::string("the repair failed") : outcome.reason;
                    // The object is pushed further down, so merged.size() is at this point the
                    // index it will have in the new list: the first merged object is reported as
                    // "object 0".
                    report.shrinkwrapped.push_back("object " + std::to_string(merged.size()) +
                                                   " was shrink-wrapped instead of repaired: " + why);
                }
            }
        } else if (members.size() >= 2) {
            // A group of one has nothing to unite and keeps its mesh as it is.
            C = simple_repair(*csg_union(*C), 179.0, 1e-6, 1e-9);
        }
        // Done last because the repair or union may have put a different mesh into C. The first
        // member speaks for the group, whose material name and print info are equal by the key.
        copy_metadata(*mesh_of(*members.front()), *C);
        merged.push_back(make_ref<Print3dObject>(Ref<const TriMesh>(C), false));
    }
    // The list is swapped in only after every group is finished, since the groups were built from
    // the objects it replaces.
    assembly.objects->set(merged);
    std::cout << merged.size() << " merged objects." << std::endl;
}

// Derives the thickening sizes for each object from its longest side S, so a small part is not
// thickened by a width meant for a large one.
void thicken_objects(Assembly& assembly, double min_thicken, double tolerance, const PreparationServices& services)
{
    const double threshold = assembly.printer()->thin_threshold();
    for (const Ref<Print3dObject>& object : assembly.objects()) {
        const Box<Vec3> box = mesh_of(*object)->bounding_box();
        const Vec3 extent = box.max - box.min;
        const double S = std::max(extent[0], std::max(extent[1], extent[2]));
        // With min_thicken 1 and a threshold of 0.5, an S of 100 gives T = 1, while an S of 10
        // gives min(1, 0.5) = 0.5. The printer's threshold is the floor either way.
        const double T = std::max(std::min(min_thicken, S / 20), threshold);
        // Held between T and 2T, and the smoothing distance between 2T and 3T. For S = 100 and T =
        // 1 they are 2 and 3; for S = 10 and T = 0.5 they are 0.5 and 1.
        const double m = std::min(std::max(S / 20, T), 2 * T);
        const double s = std::min(std::max(S / 20, 2 * T), 3 * T);
        std::cout << "model size = " << S << std::endl;
        std::cout << "setting thin_threshold to " << T << std::endl;
        // The opening and closing sizes are only printed here. The default thickening service
        // works them out again as 0.5 * T, so a change there must be made here too.
        std::cout << "setting opening_size to " << T / 2 << std::endl;
        std::cout << "setting closing_size to " << T / 2 << std::endl;
        std::cout << "setting min_size to " << m << std::endl;
        std::cout << "setting smooth_distance to " << s << std::endl;
        services.thicken(*object, T, m, s, 0.3 * threshold, tolerance);
    }
}

}  // namespace

// Built on the first call and shared afterwards. The entries are matched to the struct's fields by
// position, so their order must follow its declaration.
const PreparationServices& default_preparation_services()
{
    static const PreparationServices services{
        tracer_attached,
        to_debug_output,
        [](Assembly& assembly) { sanitize_materials(assembly); },
        [](const TriMesh& mesh, RepairOutcome& outcome) {
            return repair_or_shrinkwrap(mesh, bridge_repair_services(), outcome);
        },
        [](Print3dObject& object, double T, double min_size, double smooth_distance, double spacing,
           double tolerance) {
            adaptive_thicken_new(object, T, 0.3 * T, 100000, min_size, 0.5 * T, 0.5 * T, 0.05, spacing, 200000, 500,
                                 1.0, smooth_distance, 1 / std::sqrt(2.0), 2, tolerance);
        },
        [](const Assembly& assembly, const Ptr<const TriMesh>& hint) {
            return optimal_orientation_for_support(assembly, 1000, 10, hint);
        },
        [](std::vector<Ref<Print3dObject>> objects, double spacing, double tolerance, double fraction) {
            return resolve_intersections(std::move(objects), spacing, tolerance, fraction);
        },
        [](const TriMesh& mesh, double wall, double spacing) { return hollow_mesh(mesh, wall, spacing); },
        [](const TriMesh& mesh) { return repair_mesh(mesh); },
    };
    return services;
}

// Runs with the default services and without a report, so notes about shrink-wrapped objects are
// not passed on.
void prepare_for_printing(Assembly& assembly, bool worry_about_overlaps, double min_thicken,
                          double internal_boundary_spacing, double simplification_tolerance, bool repair_meshes,
                          bool thicken_meshes, bool orient_for_support, const char* timing_log_path,
                          double hollow_wall_thickness, int max_vertices, double* scale_out)
{
    prepare_for_printing(assembly, worry_about_overlaps, min_thicken, internal_boundary_spacing,
                         simplification_tolerance, repair_meshes, thicken_meshes, orient_for_support, timing_log_path,
                         hollow_wall_thickness, max_vertices, scale_out, default_preparation_services(), nullptr);
}

void prepare_for_printing(Assembly& assembly, bool worry_about_overlaps, double min_thicken,
                          double internal_boundary_spacing, double simplification_tolerance, bool repair_meshes,
                          bool thicken_meshes, bool orient_for_support, const char* timing_log_path,
                          double hollow_wall_thickness, int max_vertices, double* scale_out,
                          PreparationReport* report)
{
    prepare_for_printing(assembly, worry_about_overlaps, min_thicken, internal_boundary_spacing,
                         simplification_tolerance, repair_meshes, thicken_meshes, orient_for_support, timing_log_path,
                         hollow_wall_thickness, max_vertices, scale_out, default_preparation_services(), report);
}

void prepare_for_printing(Assembly& assembly, bool worry_about_overlaps, double min_thicken,
                          double internal_boundary_spacing, double simplification_tolerance, bool repair_meshes,
                          bool thicken_meshes, bool orient_for_support, const char* timing_log_path,
                          double hollow_wall_thickness, int max_vertices, double* scale_out,
                          const PreparationServices& services)
{
    prepare_for_printing(assembly, worry_about_overlaps, min_thicken, internal_boundary_spacing,
                         simplification_tolerance, repair_meshes, thicken_meshes, orient_for_support, timing_log_path,
                         hollow_wall_thickness, max_vertices, scale_out, services, nullptr);
}

void prepare_for_printing(Assembly& assembly, bool worry_about_overlaps, double min_thicken,
                          double internal_boundary_spacing, double simplification_tolerance, bool repair_meshes,
                          bool thicken_meshes, bool orient_for_support, const char* timing_log_path,
                          double hollow_wall_thickness, int max_vertices, double* scale_out,
                          const PreparationServices& services, PreparationReport* report)
{
    // 1. Start.
    PreparationReport own_report;
    // Later code can write to the report without asking whether the caller wanted one. It is reset
    // next, so a reused report does not carry over entries from an earlier call.
    PreparationReport& wraps = report ? *report : own_report;
    wraps = PreparationReport();
    Steps steps(assembly, services);
    // Both transforms below pass a scale of 1.0, so this value holds to the end.
    if (scale_out) *scale_out = 1.0;
    TimingLog log(timing_log_path);
    const double E = std::max(min_thicken, assembly.printer()->thin_threshold());
    // The wall must be strictly thicker than the larger of the two minimum widths. With
    // min_thicken 1 and a threshold of 0.5, a wall of 1 is not hollowed and one of 1.5 is.
    const bool hollowing = hollow_wall_thickness > E;

    // 2. Banner.
    {
        const std::time_t t = std::time(nullptr);
        char when[64] = "";
        // The text from ctime_r ends in a line break, so the printer's name lands on a line of its
        // own. If the call fails, the buffer stays empty.
        ctime_r(&t, when);
        steps.write("\n\n*************************************************\n%s on %s    Printer %s\n",
                    assembly.name.c_str(), when, assembly.printer()->name.c_str());
    }
    steps.trace();

    // 3. Centre, 4. vertex budget.
    {
        const Box<Vec3> box = assembly.bounding_box();
        // Moves the middle of the box to the origin: a box from (0, 0, 0) to (10, 20, 30) shifts
        // by (-5, -10, -15). The rotation in step 9 turns about that origin.
        transform(assembly, Frame<Vec3>(-(box.min + box.max) / 2.0, Rotation()), 1.0);
    }
    hold_to_vertex_budget(assembly, max_vertices, simplification_tolerance);
    // This first lap runs from the creation of Steps, so it includes the decimation as well as the
    // centring.
    steps.write("Time to rotate and scale = %f sec\n", steps.lap());
    steps.trace();

    // 5. Materials.
    services.sanitize_materials(assembly);
    double t = steps.lap();
    steps.write("Time to sanitize materials = %f sec\n", t);
    steps.trace();
    log.value(t);

    // 6. The meshes as they stand, as the orientation's hint.
    Ptr<TriMesh> combined;
    if (orient_for_support) {
        const Ref<TriMesh> meshes = make_ref<TriMesh>();
        // Copies are gathered now because merging and thickening change the objects afterwards.
        for (const Ref<Print3dObject>& object : assembly.objects()) meshes->add_mesh(*mesh_of(*object)->copy());
        combined = meshes;
    }

    // 7. Merge and repair.
    merge_and_repair(assembly, repair_meshes, services, wraps);
    t = steps.lap();
    steps.write("Time to repair/merge = %f sec\n", t);
    steps.trace();
    log.value(t);

    // 8. Thickening.
    if (thicken_meshes) thicken_objects(assembly, min_thicken, simplification_tolerance, services);
    t = steps.lap();
    steps.write("Time for adaptive thicken = %f sec\n", t);
    steps.trace();
    log.value(t);
    steps.write("Time to rotate and scale 2 = %f sec\n", steps.lap());
    steps.trace();

    // 9. Orientation for least support.
    if (orient_for_support) {
        // combined is set here, because the same flag guarded its construction in step 6.
        const Rotation R = services.orient(assembly, Ptr<const TriMesh>(combined));
        transform(assembly, Frame<Vec3>(Vec3(0, 0, 0), R), 1.0);
    }
    t = steps.lap();
    steps.write("Time to minimize support structure in bed = %f sec\n", t);
    steps.trace();
    log.value(t);

    // 10. Overlaps.
    if (worry_about_overlaps) {
        // The service returns the complete new list, which takes the place of the old one. This
        // step's time enters the log only through the total.
        assembly.objects->set(services.resolve(assembly.objects(), internal_boundary_spacing,
                                               simplification_tolerance, 1e-6));
    }
    steps.write("Time to resolve intersections = %f sec\n", steps.lap());
    steps.trace();

    // 11. Hollowing.
    if (hollowing) {
        for (const Ref<Print3dObject>& object : assembly.objects())
            object->modify_geometry(services.hollow(*mesh_of(*object), hollow_wall_thickness, 1.0));
    }
    t = steps.lap();
    steps.write("Time for hollow = %f sec\n", t);
    steps.trace();
    log.value(t);

    // 12. Final repair pass.
    if (repair_meshes || hollowing) {
        for (const Ref<Print3dObject>& object : assembly.objects()) {
            object->errors->pull();
            // Only objects with errors are touched. This uses the plain repair, not the one that
            // may shrink-wrap, so nothing is added to the report here.
            if (!object->errors->get().empty()) object->modify_geometry(services.repair(*mesh_of(*object)));
        }
    }
    t = steps.lap();
    if (steps.debugger()) {
        steps.write("Time for final repair pass = %f sec\n", t);
        steps.trace();
        steps.write("Total time = %f\n\n", steps.total());
        // Asked for only under a debugger and only printed; the call neither fails nor returns
        // anything because of these problems.
        const std::vector<std::string> problems = assembly.ready_to_print_errors();
        if (!problems.empty()) {
            steps.write("Cannot print due to %d error(s):\n", static_cast<int>(problems.size()));
            for (const std::string& problem : problems) steps.write("  %s\n", problem.c_str());
        }
    }
    log.value(t);
    log.value(steps.total());
    log.close();
}

// The variant driven by stored settings: repair, thickening and orientation on, no timing log and
// a limit of 100000 vertices. The wall thickness of 0 keeps hollowing off, as long as the minimum
// widths are not negative. The result lists the shrink-wrapped objects and is empty when there
// were none.
std::vector<std::string> prepare_for_printing(Assembly& assembly, const Print3dProps& props)
{
    PreparationReport report;
    prepare_for_printing(assembly, props.worry_about_overlaps(), props.min_thicken(),
                         props.internal_boundary_spacing(), props.simplification_tolerance(), true, true, true,
                         nullptr, 0.0, 100000, nullptr, &report);
    return report.shrinkwrapped;
}

}  // namespace quill
