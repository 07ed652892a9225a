#pragma once
// The plain records the application and the flat fabrication library
// exchange, and the library's slicing export. The records belong to the
// caller; the library fills them with ordinary vectors and strings, so both
// sides must be built against the same runtime library.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What BrackwaterWrapper exports; the library itself hides everything else.
#define BWX_EXPORT __attribute__((visibility("default")))

namespace Bwx {

/// What every exported function returns; the numbers are part of the interface.
enum API_RESULT : int32_t
{
    API_OK = 0,
    API_EMPTY_PATH = 1,
    API_NO_ASSEMBLY = 2,
    API_SAVE_FAILED = 3,
    API_NO_PRINTER = 5,
    API_NO_MATERIAL_NAME = 6,
    API_NO_MATERIAL = 7,
    API_SLICING_FAILED = 8,
    API_FAILED = 9
};

/// One mesh: three coordinates per vertex, three vertex numbers per triangle
/// (in its winding), optionally three normal and two UV floats per vertex.
struct APIMesh
{
    std::vector<double> vertices;
    std::vector<uint64_t> triangles;
    std::vector<float> normals;
    std::vector<float> uvs;
    std::string material;
};

/// The meshes of an assembly, one per print object, in object order.
struct APIAssembly
{
    std::vector<APIMesh> meshes;
};

/// The model's unit; the library stores it and hands it back, nothing more.
enum Unit : int32_t
{
};

/// The preparation settings, as GetBrackwaterState copies them out.
class BWX_EXPORT BrackwaterState
{
public:
    /// The defaults below; `unit` is left as it is.
    BrackwaterState();
    /// Back to the defaults; `unit` is left as it is.
    void reset();

    bool thicken;
    double thicken_amount;
    bool repair;
    bool hollow;
    double hollow_wall_thickness;
    double scale;
    Unit unit;
    uint64_t copy_count;
    bool worry_about_overlaps;
    double internal_boundary_spacing;
    double simplification_tolerance;
    bool orient_for_support;
};

/// Copies the settings out. API_OK.
BWX_EXPORT API_RESULT GetBrackwaterState(BrackwaterState& state);
/// Stores the model's scale (any value). API_OK.
BWX_EXPORT API_RESULT SetScale(double scale);
/// Stores the model's unit. API_OK.
BWX_EXPORT API_RESULT SetUnit(Unit unit);

/// Replaces the current assembly by one print object per record, on the
/// active printer, each record's material (when named) set. API_FAILED, and
/// the previous assembly stays current, for a record with a vertex number
/// past its vertices, lengths that are not whole triples (pairs for `uvs`),
/// or a material the printer lacks.
BWX_EXPORT API_RESULT SetAssembly(const APIAssembly& assembly);
/// Replaces `assembly.meshes` by one record per object of the current
/// assembly (vertices, triangles and vertex normals; `uvs` and `material`
/// empty). API_FAILED without a current assembly, `assembly` untouched.
BWX_EXPORT API_RESULT GetAssembly(APIAssembly& assembly);

/// The preparation pipeline on the current assembly with repair switched on
/// (the settings' `repair` is false afterwards). API_OK also for an assembly
/// without objects (nothing is done); API_FAILED without a current assembly
/// or when the pipeline fails (the assembly keeps what was done), a repair
/// that could not be kept and was replaced by the shrink-wrap included (the
/// assembly then holds the wrap; the reason goes to standard error).
BWX_EXPORT API_RESULT RepairAll();
/// As RepairAll, hollowing with this wall; the settings keep the wall.
BWX_EXPORT API_RESULT Hollow(double wall_thickness);
/// As RepairAll, thickening to this minimum; the settings keep the amount.
BWX_EXPORT API_RESULT Thicken(double min_thickness);
/// Replaces the record's vertices, triangles and normals by the support the
/// current assembly needs (none while an object has printing errors).
/// API_FAILED without a current assembly.
BWX_EXPORT API_RESULT GetSupports(APIMesh& supports);

/// A printer's bed and limits as GetPrinterParameters hands them out.
struct PrinterParams
{
    /// 1 when the printer's origin is a corner of its bed, 0 when the bed is
    /// centred on it.
    int32_t origin_at_corner = 0;
    std::array<double, 3> bed_size{{0, 0, 0}};
    /// The same as bed_size; never read back.
    std::array<double, 3> bed_size_2{{0, 0, 0}};
    double thin_threshold = 0;
    int32_t max_materials = 0;
    /// "extrusion" or "objet"; read only when a printer is made.
    std::string technology;
};

/// The printers' names. The array is the library's and stays until the next
/// call; the names themselves stay as long as the library is loaded. Printers
/// made or deleted since the last call are in or out of the new list.
BWX_EXPORT API_RESULT GetSupportedPrinters(uint64_t& count, char**& names);
/// The printer's material names by ascending id, then name; the array and
/// names stay until the next call. API_FAILED for an unknown printer, the
/// arguments untouched.
BWX_EXPORT API_RESULT GetSupportedMaterials(const char* printer, uint64_t& count, char**& names);
/// API_NO_PRINTER, with the fields filled, when a bed extent is 0;
/// API_FAILED for an unknown printer (corner flag and bed sizes zeroed).
BWX_EXPORT API_RESULT GetPrinterParameters(const char* printer, PrinterParams& params);
BWX_EXPORT API_RESULT GetActivePrinterParameters(PrinterParams& params);
/// Sets a printer's bed (centred on the origin unless origin_at_corner is 1)
/// and thin threshold, or with `create` makes it. API_FAILED for an unknown
/// printer without `create`, or when the printer set refuses.
BWX_EXPORT API_RESULT UpdatePrinterParameters(const char* printer, const PrinterParams& params, bool create);
/// An extrusion printer centred on the origin; an extent of 0 takes the
/// Replicator 2's (285 x 148 x 150). API_FAILED for a present name.
BWX_EXPORT API_RESULT CreateNewExtrusionPrinter(const char* printer, double width, double depth, double height,
                                               bool with_abs, bool with_pla);
/// API_FAILED for an unknown printer.
BWX_EXPORT API_RESULT DeletePrinter(const char* printer);
/// Makes the printer active and the material selected; nothing changes
/// unless the call succeeds. On the active printer this is SelectMaterial;
/// another printer takes the current assembly's objects over, keeping their
/// materials (the name is only stored). API_NO_PRINTER for a null or empty
/// printer name, API_NO_MATERIAL_NAME for a null material name,
/// API_NO_MATERIAL when the active printer lacks the material, API_FAILED for
/// an unknown printer or no current assembly.
BWX_EXPORT API_RESULT SelectPrinterAndMaterial(const char* printer, const char* material);
/// Gives every object of the current assembly the material and stores the
/// name. API_NO_MATERIAL when the assembly's printer lacks it (the selection
/// unchanged).
BWX_EXPORT API_RESULT SelectMaterial(const char* material);
/// The material's colour. API_NO_MATERIAL, and four zeros, when the printer
/// lacks the material or it has no colour; API_FAILED for an unknown printer.
BWX_EXPORT API_RESULT GetMaterialColor(const char* printer, const char* material, double& red, double& green,
                                       double& blue, double& alpha);

/// Lays the current assembly out on its printer's tray (no rotation) and
/// keeps where it lands for GetMesh. The offsets of tray copies: their count
/// and pointer (null without copies). API_FAILED without a current assembly
/// (the outputs untouched) or when nothing is placed (an assembly without
/// objects).
BWX_EXPORT API_RESULT InitializeGetMesh(uint64_t& object_count, uint64_t& offset_count, double*& offsets);
/// The mesh of the object at `index`, moved by the last InitializeGetMesh's
/// placement: three coordinates per vertex, and per triangle three positions
/// of its vertices' x coordinates in that array (vertex number times 3). The
/// arrays are the library's and stay until the next GetMesh. API_FAILED,
/// counts 0 and pointers null, without an assembly or for an index past the
/// objects.
BWX_EXPORT API_RESULT GetMesh(uint64_t index, uint64_t& vertex_count, double*& vertices, uint64_t& triangle_count,
                              uint64_t*& triangles);
/// The box of the current assembly's meshes, not moved onto the tray.
/// API_FAILED, and six zeros, without a current assembly.
BWX_EXPORT API_RESULT GetBoundingBox(double& min_x, double& max_x, double& min_y, double& max_y, double& min_z,
                                     double& max_z, bool ignore_copies);

/// Writes the current assembly, laid out as for InitializeGetMesh, by the
/// path's extension (".stl", ".obj", ".objzf", ".objtf", ".thing"; the
/// extension from the last "." is lower-cased first). `merge`: mesh files
/// in one file. `work_folder`: where a MakerBot job is put together. The
/// second argument is not read. API_EMPTY_PATH for a null or empty path,
/// API_NO_ASSEMBLY without an assembly or objects, API_SAVE_FAILED when
/// laying out or writing fails (an earlier file at the path is kept).
BWX_EXPORT API_RESULT SaveModel(const char* path, bool unused, bool merge, const char* work_folder);

/// A slicing request. first_axis is not read: the library derives it.
struct MakeParams
{
    std::array<double, 3> first_axis{{1.0, 0.0, 0.0}};
    std::array<double, 3> slice_up{{0.0, 1.0, 0.0}};
    std::array<double, 3> slice_normal{{0.0, 0.0, 1.0}};
    /// 1 planar slices, 2 three-dimensional slices, anything else no slicing.
    int32_t method = 1;
    /// The sheet thickness, also the distance between slices.
    double stock_depth = 0.0;
};

/// A 2-D point of a contour, x then y.
typedef std::array<double, 2> APIPoint2;
/// A closed contour (the last point joins the first).
typedef std::vector<APIPoint2> APIPolygon;
/// The contours of one part of a slice.
typedef std::vector<APIPolygon> APIPart;

struct APISlice
{
    /// The slice's position along its normal.
    double offset = 0.0;
    /// Every part's contours, in the slice plane's coordinates.
    std::vector<APIPart> parts;
    /// Three-dimensional slices only: the slice's own solid; empty otherwise.
    APIMesh mesh;
    /// Row by row; the columns are the slice's in-plane x axis, its up
    /// direction and its normal.
    std::array<double, 9> frame{{1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0}};
    /// The third column of frame.
    std::array<double, 3> normal{{0.0, 0.0, 1.0}};
};

struct APISlices
{
    std::vector<APISlice> slices;
};

/// Empties slices, then cuts the mesh into flat slices of the request's stock
/// depth along its normal (triangles with two equal vertex numbers left
/// out). API_OK, also when method selects no slicing; API_SLICING_FAILED,
/// the list empty, when the slicer fails (a mesh open along the slicing
/// direction, for one); API_FAILED for a record that is no mesh. Runs on the
/// caller's thread and touches no other state.
BWX_EXPORT API_RESULT ConvertMeshToSlices(const APIMesh& mesh, const MakeParams& params, APISlices& slices);

}  // namespace Bwx
