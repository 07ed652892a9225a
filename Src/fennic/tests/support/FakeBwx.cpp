#include "FakeBwx.h"

#include <cmath>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>

namespace fc {
namespace test {

// The first call builds the object and resets it before anyone sees it, so the default printer is
// there without an explicit Reset(). The lambda resets its own local object; going through Get()
// there would re-enter the initialisation of the static.
FakeBwx& FakeBwx::Get()
{
    static FakeBwx s_Fake = [] {
        FakeBwx fake;
        fake.Reset();
        return fake;
    }();
    return s_Fake;
}

void FakeBwx::Reset()
{
    vPrinters.clear();
    bListFails = false;
    bRefuseChanges = false;
    nSelectCalls = nUpdateCalls = nDeleteCalls = 0;
    vLog.clear();
    assembly.meshes.clear();
    bHasAssembly = false;
    bRepairFlag = true;
    nFailingRepairs = 0;
    // Minus one means no limit, while zero would make the very next GetSupports fail.
    nSupportsBeforeFailure = -1;
    onGetSupports = nullptr;
    onWallRun = nullptr;
    vSaveFolders.clear();
    vLastMeshVertices.clear();
    AddPrinter("MakerBot Replicator 2", 200, 150, 100, 0, {"PLA Red", "PLA Blue", "PLA Green"});
    sActivePrinter = "MakerBot Replicator 2";
    sActiveMaterial = "PLA Red";
}

// Materials(2) gives "M0" and "M1"; zero or a negative n gives an empty list.
std::vector<std::string> FakeBwx::Materials(int n)
{
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) {
        v.push_back("M" + std::to_string(i));
    }
    return v;
}

// The returned reference is to the entry in vPrinters itself, so a test can go on adjusting it,
// but must drop it once that printer is deleted or Reset() clears the list.
FakeBwxPrinter& FakeBwx::AddPrinter(const std::string& sName, double dWidth, double dDepth, double dHeight,
                                    int nOriginAtCorner, std::vector<std::string> vMaterials)
{
    FakeBwxPrinter printer;
    printer.sName = sName;
    printer.params.origin_at_corner = nOriginAtCorner;
    printer.params.bed_size = {{dWidth, dDepth, dHeight}};
    printer.params.bed_size_2 = printer.params.bed_size;
    printer.params.thin_threshold = 0.8;
    printer.params.max_materials = 2;
    printer.params.technology = "extrusion";
    printer.vMaterials = std::move(vMaterials);
    // Keeps vColours parallel to vMaterials, with the four components that GetMaterialColor
    // insists on.
    for (size_t i = 0; i < printer.vMaterials.size(); ++i) {
        printer.vColours.push_back({0.5, 0.25, 1.0, 1.0});
    }
    // A known name is overwritten where it stands, so names stay unique and the order of the list
    // does not change.
    if (FakeBwxPrinter* pOld = Find(sName)) {
        *pOld = printer;
        return *pOld;
    }
    vPrinters.push_back(printer);
    return vPrinters.back();
}

FakeBwxPrinter* FakeBwx::Find(const std::string& sName)
{
    for (FakeBwxPrinter& p : vPrinters) {
        if (p.sName == sName) {
            return &p;
        }
    }
    return nullptr;
}

}  // namespace test
}  // namespace fc

namespace Bwx {
namespace {

using fc::test::FakeBwx;

// The arrays handed out (0 printers, 1 materials) stay until the next call,
// as the library's do.
char** HandOut(int nWhich, const std::vector<std::string>& vNames, uint64_t& count)
{
    static std::vector<std::string> s_Storage[2];
    static std::vector<char*> s_Pointers[2];
    // The names are copied before pointers to them are taken, so later changes to the fake's
    // printers leave an array already handed out intact. Each kind has its own slot: asking for
    // materials does not disturb the printer names.
    s_Storage[nWhich] = vNames;
    s_Pointers[nWhich].clear();
    for (std::string& s : s_Storage[nWhich]) {
        s_Pointers[nWhich].push_back(&s[0]);
    }
    count = s_Pointers[nWhich].size();
    return s_Pointers[nWhich].empty() ? nullptr : s_Pointers[nWhich].data();
}

// Clears just these three fields; the others keep what the caller had in them.
void Zero(PrinterParams& params)
{
    params.origin_at_corner = 0;
    params.bed_size = {{0, 0, 0}};
    params.bed_size_2 = {{0, 0, 0}};
}

}  // namespace

API_RESULT GetSupportedPrinters(uint64_t& count, char**& names)
{
    FakeBwx& fake = FakeBwx::Get();
    if (fake.bListFails) {
        return API_FAILED;
    }
    std::vector<std::string> vNames;
    for (const auto& p : fake.vPrinters) {
        vNames.push_back(p.sName);
    }
    names = HandOut(0, vNames, count);
    return API_OK;
}

API_RESULT GetSupportedMaterials(const char* printer, uint64_t& count, char**& names)
{
    const fc::test::FakeBwxPrinter* pPrinter = printer != nullptr ? FakeBwx::Get().Find(printer) : nullptr;
    // A null name and an unknown one fail alike and leave count and names untouched. A known
    // printer without materials succeeds, with a count of 0 and a null array.
    if (pPrinter == nullptr) {
        return API_FAILED;
    }
    names = HandOut(1, pPrinter->vMaterials, count);
    return API_OK;
}

API_RESULT GetPrinterParameters(const char* printer, PrinterParams& params)
{
    // Cleared before the lookup, so a failed call leaves a bed of zeros rather than the values of
    // an earlier printer.
    Zero(params);
    const fc::test::FakeBwxPrinter* pPrinter = printer != nullptr ? FakeBwx::Get().Find(printer) : nullptr;
    if (pPrinter == nullptr) {
        return API_FAILED;
    }
    params = pPrinter->params;
    // A bed with a zero side is reported as API_NO_PRINTER although params is already filled in:
    // 200 x 0 x 100 returns that code together with those sizes.
    for (double d : params.bed_size) {
        if (d == 0.0) {
            return API_NO_PRINTER;
        }
    }
    return API_OK;
}

API_RESULT GetActivePrinterParameters(PrinterParams& params)
{
    // DeletePrinter leaves sActivePrinter as it is, so after the active printer is deleted this
    // fails with a zeroed bed.
    return GetPrinterParameters(FakeBwx::Get().sActivePrinter.c_str(), params);
}

API_RESULT UpdatePrinterParameters(const char* printer, const PrinterParams& params, bool create)
{
    FakeBwx& fake = FakeBwx::Get();
    // Counted before the checks, so refused updates show in the count too.
    ++fake.nUpdateCalls;
    if (fake.bRefuseChanges || printer == nullptr) {
        return API_FAILED;
    }
    fc::test::FakeBwxPrinter* pPrinter = fake.Find(printer);
    if (pPrinter == nullptr) {
        if (!create) {
            return API_FAILED;
        }
        // The zero bed lasts only until the assignments below. The technology is taken from params
        // for a new printer alone; an existing one keeps its own.
        pPrinter = &fake.AddPrinter(printer, 0, 0, 0, 0, FakeBwx::Materials(2));
        pPrinter->params.technology = params.technology;
    }
    pPrinter->params.origin_at_corner = params.origin_at_corner;
    pPrinter->params.bed_size = params.bed_size;
    // The second bed size follows the first; the caller's bed_size_2 is ignored.
    pPrinter->params.bed_size_2 = params.bed_size;
    pPrinter->params.thin_threshold = params.thin_threshold;
    return API_OK;
}

API_RESULT CreateNewExtrusionPrinter(const char* printer, double width, double depth, double height, bool, bool)
{
    FakeBwx& fake = FakeBwx::Get();
    // A name already in use is refused here, because AddPrinter would silently replace that
    // printer.
    if (fake.bRefuseChanges || printer == nullptr || fake.Find(printer) != nullptr) {
        return API_FAILED;
    }
    // NaN asks for the default of that side alone: NaN, 100, NaN makes a bed of 285 x 100 x 150.
    fake.AddPrinter(printer, std::isnan(width) ? 285 : width, std::isnan(depth) ? 148 : depth,
                    std::isnan(height) ? 150 : height, 0, FakeBwx::Materials(2));
    return API_OK;
}

API_RESULT DeletePrinter(const char* printer)
{
    FakeBwx& fake = FakeBwx::Get();
    ++fake.nDeleteCalls;
    if (fake.bRefuseChanges || printer == nullptr) {
        return API_FAILED;
    }
    for (auto it = fake.vPrinters.begin(); it != fake.vPrinters.end(); ++it) {
        if (it->sName == printer) {
            // Returns at once, as the iterator is no longer valid after the erase.
            fake.vPrinters.erase(it);
            return API_OK;
        }
    }
    return API_FAILED;
}

API_RESULT SelectPrinterAndMaterial(const char* printer, const char* material)
{
    FakeBwx& fake = FakeBwx::Get();
    ++fake.nSelectCalls;
    // Logged before any check, with null names written as empty text, so refused selections can be
    // seen as well.
    fake.vLog.push_back(std::string("SelectPrinterAndMaterial ") + (printer != nullptr ? printer : "") + "/" +
                        (material != nullptr ? material : ""));
    if (printer == nullptr || *printer == '\0') {
        return API_NO_PRINTER;
    }
    if (material == nullptr) {
        return API_NO_MATERIAL_NAME;
    }
    const fc::test::FakeBwxPrinter* pPrinter = fake.Find(printer);
    if (pPrinter == nullptr) {
        return API_FAILED;
    }
    // The printer changes first; a material it lacks is then refused.
    fake.sActivePrinter = printer;
    for (const std::string& m : pPrinter->vMaterials) {
        if (m == material) {
            fake.sActiveMaterial = material;
            return API_OK;
        }
    }
    // Here the new printer is already active while sActiveMaterial still holds the earlier
    // material, which this printer may not have.
    return API_NO_MATERIAL;
}

API_RESULT GetMaterialColor(const char* printer, const char* material, double& red, double& green, double& blue,
                            double& alpha)
{
    const fc::test::FakeBwxPrinter* pPrinter = printer != nullptr ? FakeBwx::Get().Find(printer) : nullptr;
    if (pPrinter == nullptr) {
        return API_FAILED;
    }
    // An unknown printer leaves the colours untouched, whereas a known printer without the
    // material gives four zeros.
    red = green = blue = alpha = 0.0;
    for (size_t i = 0; i < pPrinter->vMaterials.size() && material != nullptr; ++i) {
        // A test may shorten vColours or an entry in it; a material without a full colour then
        // counts as not found.
        if (pPrinter->vMaterials[i] == material && i < pPrinter->vColours.size() &&
            pPrinter->vColours[i].size() == 4) {
            red = pPrinter->vColours[i][0];
            green = pPrinter->vColours[i][1];
            blue = pPrinter->vColours[i][2];
            alpha = pPrinter->vColours[i][3];
            return API_OK;
        }
    }
    return API_NO_MATERIAL;
}

namespace {

// Short text for the log: 2.0 becomes "2" and 0.5 stays "0.5", with at most six significant
// digits.
std::string Number(double d)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", d);
    return text;
}

// Every vertex moved to the mesh's centroid plus f times its offset.
void ScaleAboutCentre(std::vector<double>& vVertices, double f)
{
    const size_t n = vVertices.size() / 3;
    if (n == 0) {
        return;
    }
    double c[3] = {0, 0, 0};
    for (size_t i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) {
            c[k] += vVertices[3 * i + k] / double(n);
        }
    }
    // Runs only once the centroid is complete, since moved vertices would shift it. With x values
    // 0 and 10 and f = 0.5 the centroid is 5, and they become 2.5 and 7.5.
    for (size_t i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) {
            vVertices[3 * i + k] = c[k] + f * (vVertices[3 * i + k] - c[k]);
        }
    }
}

}  // namespace

API_RESULT SetAssembly(const APIAssembly& assembly)
{
    FakeBwx& fake = FakeBwx::Get();
    fake.vLog.push_back("SetAssembly " + std::to_string(assembly.meshes.size()));
    // All meshes are checked before anything is stored, so a refused assembly leaves the previous
    // one in place. An assembly without meshes passes, but GetSupports, SaveModel and
    // InitializeGetMesh still refuse it.
    for (const APIMesh& mesh : assembly.meshes) {
        if (mesh.vertices.size() % 3 != 0 || mesh.triangles.size() % 3 != 0) {
            return API_FAILED;
        }
        for (uint64_t v : mesh.triangles) {
            if (v >= mesh.vertices.size() / 3) {
                return API_FAILED;
            }
        }
    }
    fake.assembly = assembly;
    fake.bHasAssembly = true;
    return API_OK;
}

API_RESULT GetAssembly(APIAssembly& assembly)
{
    FakeBwx& fake = FakeBwx::Get();
    fake.vLog.push_back("GetAssembly");
    if (!fake.bHasAssembly) {
        return API_FAILED;
    }
    assembly.meshes.clear();
    for (const APIMesh& mesh : fake.assembly.meshes) {
        APIMesh out;
        out.vertices = mesh.vertices;
        out.triangles = mesh.triangles;
        for (size_t i = 0; i < mesh.vertices.size() / 3; ++i) {
            // One fixed upward normal per vertex, not computed from the triangles.
            out.normals.insert(out.normals.end(), {0.0f, 0.0f, 1.0f});
        }
        assembly.meshes.push_back(std::move(out));
    }
    return API_OK;
}

API_RESULT GetBrackwaterState(BrackwaterState& state)
{
    state.repair = FakeBwx::Get().bRepairFlag;
    return API_OK;
}

API_RESULT RepairAll()
{
    FakeBwx& fake = FakeBwx::Get();
    fake.vLog.push_back("RepairAll");
    // The flag drops even when the repair fails, so GetBrackwaterState alone does not tell whether
    // it worked.
    fake.bRepairFlag = false;
    if (!fake.bHasAssembly || fake.nFailingRepairs > 0) {
        // With nFailingRepairs at 2, two calls fail and the third succeeds. Calls without an
        // assembly use up the count too, and it stops at zero.
        fake.nFailingRepairs = std::max(0, fake.nFailingRepairs - 1);
        return API_FAILED;
    }
    return API_OK;
}

API_RESULT Hollow(double wall_thickness)
{
    FakeBwx& fake = FakeBwx::Get();
    // The hook runs before the log entry and the assembly check, so what it changes in the fake
    // already affects this call.
    if (fake.onWallRun) {
        fake.onWallRun();
    }
    fake.vLog.push_back("Hollow " + Number(wall_thickness));
    if (!fake.bHasAssembly) {
        return API_FAILED;
    }
    for (APIMesh& mesh : fake.assembly.meshes) {
        // The cavity: a half-size copy facing inwards.
        std::vector<double> vInner = mesh.vertices;
        ScaleAboutCentre(vInner, 0.5);
        const uint64_t nBase = mesh.vertices.size() / 3;
        // Taken before the loop appends to the same vector; otherwise the loop would also run over
        // the triangles it adds.
        const size_t nTriangles = mesh.triangles.size();
        mesh.vertices.insert(mesh.vertices.end(), vInner.begin(), vInner.end());
        for (size_t t = 0; t + 2 < nTriangles; t += 3) {
            // Swapping the last two corners turns the face round. With 8 original vertices,
            // triangle 0, 2, 1 gains the inner copy 8, 9, 10.
            mesh.triangles.insert(mesh.triangles.end(), {nBase + mesh.triangles[t], nBase + mesh.triangles[t + 2],
                                                         nBase + mesh.triangles[t + 1]});
        }
    }
    return API_OK;
}

API_RESULT Thicken(double min_thickness)
{
    FakeBwx& fake = FakeBwx::Get();
    if (fake.onWallRun) {
        fake.onWallRun();
    }
    fake.vLog.push_back("Thicken " + Number(min_thickness));
    if (!fake.bHasAssembly) {
        return API_FAILED;
    }
    for (APIMesh& mesh : fake.assembly.meshes) {
        // Grows by a tenth whatever thickness is asked for, and adds up: two calls scale by 1.21.
        ScaleAboutCentre(mesh.vertices, 1.1);
    }
    return API_OK;
}

API_RESULT GetSupports(APIMesh& supports)
{
    FakeBwx& fake = FakeBwx::Get();
    if (fake.onGetSupports) {
        fake.onGetSupports();
    }
    fake.vLog.push_back("GetSupports");
    if (!fake.bHasAssembly || fake.assembly.meshes.empty() || fake.nSupportsBeforeFailure == 0) {
        return API_FAILED;
    }
    // A value of 2 lets two calls succeed, then stays at 0 so that later ones fail; -1 stays -1.
    fake.nSupportsBeforeFailure = std::max(-1, fake.nSupportsBeforeFailure - 1);
    const std::vector<double>& v = fake.assembly.meshes.front().vertices;
    double lo[3] = {0.0, 0.0, 0.0};
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            // The first vertex seeds the minimum, as starting from zero would be wrong for a mesh
            // lying wholly above zero. A mesh without vertices leaves the origin.
            lo[k] = i == 0 ? v[i + k] : std::min(lo[k], v[i + k]);
        }
    }
    supports.vertices.clear();
    supports.triangles.clear();
    supports.normals.clear();
    // The bits of i pick the corners of a unit cube whose top lies at the first mesh's lowest z.
    // For i = 5 the corner is x + 1, y, and z - 1 + 1, on the top face.
    for (unsigned i = 0; i < 8; ++i) {
        supports.vertices.insert(supports.vertices.end(),
                                 {lo[0] + (i & 1), lo[1] + ((i >> 1) & 1), lo[2] - 1.0 + ((i >> 2) & 1)});
    }
    // Corners run counter-clockwise seen from outside, so the box is closed and faces outwards.
    const uint64_t tris[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                  {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& t : tris) {
        supports.triangles.insert(supports.triangles.end(), {t[0], t[1], t[2]});
    }
    return API_OK;
}

API_RESULT SaveModel(const char* path, bool, bool merge, const char* work_folder)
{
    FakeBwx& fake = FakeBwx::Get();
    std::string sPath = path != nullptr ? path : "";
    // The log keeps the path as it was passed, before its extension is lowered.
    fake.vLog.push_back("SaveModel " + sPath + (merge ? " 1" : " 0"));
    fake.vSaveFolders.push_back(work_folder != nullptr ? work_folder : "");
    if (sPath.empty()) {
        return API_EMPTY_PATH;
    }
    if (!fake.bHasAssembly || fake.assembly.meshes.empty()) {
        return API_NO_ASSEMBLY;
    }
    struct stat info;
    // The work folder must exist as a directory, though nothing is written into it.
    if (work_folder == nullptr || stat(work_folder, &info) != 0 || !S_ISDIR(info.st_mode)) {
        return API_SAVE_FAILED;
    }
    const size_t nDot = sPath.rfind('.');
    const size_t nSlash = sPath.rfind('/');
    // Only a dot after the last slash starts an extension: "/tmp/A.B/Part.STL" becomes
    // "/tmp/A.B/Part.stl", while "/tmp/A.B/Part" is left alone.
    if (nDot != std::string::npos && (nSlash == std::string::npos || nDot > nSlash)) {
        for (size_t i = nDot; i < sPath.size(); ++i) {
            sPath[i] = char(std::tolower(static_cast<unsigned char>(sPath[i])));
        }
    }
    std::ofstream out(sPath);
    // The file holds just the number of objects: three meshes give 3, or 1 when merged.
    out << (merge ? 1 : fake.assembly.meshes.size()) << "\n";
    return out ? API_OK : API_SAVE_FAILED;
}

API_RESULT InitializeGetMesh(uint64_t& object_count, uint64_t& offset_count, double*& offsets)
{
    FakeBwx& fake = FakeBwx::Get();
    fake.vLog.push_back("InitializeGetMesh");
    if (!fake.bHasAssembly || fake.assembly.meshes.empty()) {
        return API_FAILED;
    }
    object_count = fake.assembly.meshes.size();
    offset_count = 0;
    offsets = nullptr;
    return API_OK;
}

API_RESULT GetMesh(uint64_t index, uint64_t& vertex_count, double*& vertices, uint64_t& triangle_count,
                   uint64_t*& triangles)
{
    FakeBwx& fake = FakeBwx::Get();
    // One pair of buffers serves every index, so the next successful call overwrites these arrays
    // and the caller has to copy what it needs first.
    static std::vector<double> s_Vertices;
    static std::vector<uint64_t> s_Corners;
    vertex_count = triangle_count = 0;
    vertices = nullptr;
    triangles = nullptr;
    if (!fake.bHasAssembly || index >= fake.assembly.meshes.size()) {
        return API_FAILED;
    }
    const APIMesh& mesh = fake.assembly.meshes[index];
    s_Vertices = mesh.vertices;
    fake.vLastMeshVertices = mesh.vertices;
    s_Corners.clear();
    for (uint64_t v : mesh.triangles) {
        // Corners are given as offsets into the flat coordinate array, not as vertex numbers:
        // vertex 5 becomes 15, its x, with y and z at 16 and 17.
        s_Corners.push_back(3 * v);
    }
    vertex_count = s_Vertices.size() / 3;
    vertices = s_Vertices.data();
    triangle_count = s_Corners.size() / 3;
    triangles = s_Corners.data();
    return API_OK;
}

}  // namespace Bwx
