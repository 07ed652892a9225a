#pragma once
// The shared base of mesh file readers and writers: one object per file and
// operation. The constructor takes the path and works out the base name and
// the format from the file name's extension alone (a file's contents never
// choose the format at this level). Failures are reported by returning false
// with a short English text in GetError(); bad input never throws.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace xgm {

class MaterialSet;
class ProgressMonitor;

// Format codes, chosen by extension; readers, writers and their callers share them.
enum class MeshFormat : int32_t
{
    OBJ = 0,      // ".obj"
    OFF = 1,      // ".off"
    STL = 2,      // ".stl", ASCII or binary
    COLLADA = 3,  // ".dae", written only
    PLY = 4,      // ".ply"
    AMF = 5,      // ".amf"
    VRML = 6,     // ".wrl", written only
    SMESH = 7,    // ".smesh", written only
    ASC = 8,      // ".asc": reading fails without a text
    Unknown = 9   // anything else
};

// Length unit of AMF files (its "unit" attribute).
enum class MeshUnits : int32_t
{
    UnitsNone = 0,
    Centimeter = 1,
    Inch = 2,
    Millimeter = 3
};

// "", "centimeter", "inch", "millimeter"; "" for a value outside the table.
const char* GetMeshUnitsText(MeshUnits eUnits);

class MeshIO
{
public:
    explicit MeshIO(const std::wstring& sPath);
    MeshIO(const MeshIO&) = delete;
    MeshIO& operator=(const MeshIO&) = delete;
    // Releases the material set share; the progress monitor is not touched.
    virtual ~MeshIO();

    // Base forms do nothing and return false.
    virtual bool Read();
    virtual bool Write();

    // Sets the base name, clears the binary flag, sets the units to
    // millimeter and the format from the extension of the path.
    void DetectFormat();

    // Not owned; may be null. Must outlive the operation.
    void SetProgressMonitor(ProgressMonitor* pProgress) { m_pProgress = pProgress; }
    ProgressMonitor* GetProgressMonitor() const { return m_pProgress; }

    const std::string& GetError() const { return m_sError; }
    // What a successful read had to leave out or mend, one short English text
    // each (a material file or texture outside the model's folder, facets
    // dropped for coordinates that are not finite numbers, a truncated file
    // read up to its last complete facet); empty after a clean read. Callers
    // show them with the model.
    const std::vector<std::string>& GetWarnings() const { return m_vWarnings; }
    // Whether warning i is about a material library or texture file that the
    // model names (one that is missing, is no file or lies outside the
    // model's folder) rather than about the model's own data: such a read
    // took every face the file holds.
    bool IsMaterialFileWarning(size_t i) const
    {
        return i < m_vMaterialFileWarnings.size() && m_vMaterialFileWarnings[i];
    }
    MeshFormat GetFormat() const { return m_eFormat; }
    void SetBinary(int32_t bBinary) { m_bBinary = bBinary; }
    int32_t GetBinary() const { return m_bBinary; }
    void SetUnits(MeshUnits eUnits) { m_eUnits = eUnits; }
    MeshUnits GetUnits() const { return m_eUnits; }
    const std::wstring& GetPath() const { return m_sPath; }
    const std::wstring& GetBaseName() const { return m_sBaseName; }
    // The file's material set; empty unless a reader made one.
    const std::shared_ptr<MaterialSet>& GetMaterials() const { return m_pMaterials; }

protected:
    // Appends a warning and copies it to the debug output; the second form
    // marks it as one about a material library or texture file.
    void AddWarning(const std::string& sWarning);
    void AddMaterialFileWarning(const std::string& sWarning);

    std::wstring m_sPath;
    std::wstring m_sBaseName;
    std::string m_sError;
    std::vector<std::string> m_vWarnings;
    // One flag per warning: true for those about a material or texture file.
    std::vector<bool> m_vMaterialFileWarnings;
    MeshFormat m_eFormat;
    int32_t m_bBinary;
    MeshUnits m_eUnits;
    std::shared_ptr<MaterialSet> m_pMaterials;
    ProgressMonitor* m_pProgress;
};

}  // namespace xgm
