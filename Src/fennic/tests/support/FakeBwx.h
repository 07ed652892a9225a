#pragma once
// A fake of the flat fabrication API's printer, material, assembly and
// preparation exports for the print tests that link the fake_bwx library: an
// in-memory printer set that the test fills, with the active printer and
// material it tracks, a switch that makes the printer list fail and one that
// makes every change refused, and a count of the calls; the current
// assembly, kept where it is (InitializeGetMesh and GetMesh give it back
// unmoved, without tray copies), with RepairAll (which may be made to fail),
// Hollow (an inner shell: twice the triangles) and Thicken (grown about the
// centre), and a log of those calls in order. The other exports stay the
// real library's. One thread at a time.

#include <functional>
#include <string>
#include <vector>

#include "bwx/BrackwaterAPI.h"

namespace fc {
namespace test {

struct FakeBwxPrinter
{
    std::string sName;
    Bwx::PrinterParams params;
    std::vector<std::string> vMaterials;
    /// Red, green, blue, alpha per material (0..1); none: API_NO_MATERIAL.
    std::vector<std::vector<double>> vColours;
};

struct FakeBwx
{
    std::vector<FakeBwxPrinter> vPrinters;
    std::string sActivePrinter;
    std::string sActiveMaterial;
    /// GetSupportedPrinters answers API_FAILED.
    bool bListFails = false;
    /// UpdatePrinterParameters, CreateNewExtrusionPrinter and DeletePrinter
    /// answer API_FAILED and change nothing.
    bool bRefuseChanges = false;
    int nSelectCalls = 0;
    int nUpdateCalls = 0;
    int nDeleteCalls = 0;

    /// "SelectPrinterAndMaterial <printer>/<material>", "SetAssembly <meshes>",
    /// "GetAssembly", "RepairAll", "Hollow <mm>", "Thicken <mm>", in order.
    std::vector<std::string> vLog;
    Bwx::APIAssembly assembly;
    bool bHasAssembly = false;
    /// The settings' repair flag: on until the first RepairAll.
    bool bRepairFlag = true;
    /// The next this many RepairAll calls fail (API_FAILED, nothing done).
    int nFailingRepairs = 0;
    /// GetSupports ("GetSupports") answers a 1 mm cube under the first
    /// object's lowest corner; after this many calls it fails (-1: never).
    int nSupportsBeforeFailure = -1;
    /// Called first thing in GetSupports, on the caller's thread (a test
    /// holds a run there); empty: nothing.
    std::function<void()> onGetSupports;
    /// Called first thing in Hollow and Thicken, on the caller's thread;
    /// empty: nothing.
    std::function<void()> onWallRun;
    /// SaveModel ("SaveModel <path> <merge>") writes "<objects>\n" to the
    /// path with its extension in lower case, as the library does, and keeps
    /// the work folder it was given (which must exist).
    std::vector<std::string> vSaveFolders;
    /// The vertices the last GetMesh handed out.
    std::vector<double> vLastMeshVertices;

    /// The fake, as Reset leaves it on first use.
    static FakeBwx& Get();
    /// One printer, "MakerBot Replicator 2": a 200 x 150 x 100 mm bed around
    /// its centre, materials "PLA Red", "PLA Blue", "PLA Green", active.
    void Reset();
    /// Adds (or replaces) a printer: bed (width, depth, height) in mm,
    /// origin flag, and materials named "M0", "M1" ... or as given.
    FakeBwxPrinter& AddPrinter(const std::string& sName, double dWidth, double dDepth, double dHeight,
                               int nOriginAtCorner = 0, std::vector<std::string> vMaterials = {});
    FakeBwxPrinter* Find(const std::string& sName);
    /// Material names "M0" ... "M<n-1>".
    static std::vector<std::string> Materials(int n);
};

}  // namespace test
}  // namespace fc
