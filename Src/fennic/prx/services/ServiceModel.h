#pragma once
// One print object on the print tool's bed while an online print service is
// active: its size (millimetres), volume (cubic centimetres) and surface area
// (square centimetres), the material it is priced in, the last price (US
// dollars per piece, -1 for none) and the cost state that says whether that
// price holds, is on its way, or why there is none. It also writes the object
// into a new temporary mesh file for upload. The print-services manager
// makes one per print object and moves its cost state. UI thread only.

#include <QMetaType>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

namespace fc {
class MeshSO;
}

namespace prx {

class IMaterial;

class ServiceModel : public QObject
{
    Q_OBJECT
public:
    /// A set of bits: the fit tests' bits are ORed together, the other
    /// values stand alone.
    enum ECostError : uint32_t
    {
        eNoError = 0x0,               ///< the price holds
        ePriceReset = 0x1,            ///< no price: price the model again
        ePriceRequested = 0x10,       ///< a request is on its way
        ePriceUnavailable = 0x100,    ///< the service could not price it
        eModelTooBig = 0x1000,        ///< larger than the material's build volume
        eModelNeedsRepair = 0x10000,  ///< the print tool has not found it free of defects
        eModelTooSmall = 0x100000     ///< below the material's minimum size on some axis
    };

    explicit ServiceModel(std::shared_ptr<fc::MeshSO> pMeshSO);
    ~ServiceModel() override;

    std::shared_ptr<fc::MeshSO> GetMeshSO() const { return m_pMeshSO; }
    /// The object's name; models are found by it.
    QString GetName() const;
    void SetMaterial(IMaterial* pMaterial) { m_pMaterial = pMaterial; }
    /// Stores both, then emits OnModelPriceUpdated.
    void SetPrice(double dPrice, ECostError eCostError);
    ECostError GetCostError() const { return m_eCostError; }

    /// Measures the object while the print tool is active (after the tool
    /// has baked in a pending move, turn or scale): the box's extents in
    /// millimetres, volume and area. Emits OnModelDimensionsUpdated when any
    /// of the five values changed (a value that is not a number always
    /// counts as changed); nothing at all without the print tool.
    void UpdateDimensions();
    /// Writes the object, turned so that the scene's up axis (y) becomes z
    /// and scaled into the unit code (1 cm, 2 in, 3 mm), into a file of that
    /// extension (".wrl", ".stl" binary, ...) in a new owner-only folder of
    /// the temporary folder named by a new UUID's 32 hexadecimal digits. The
    /// file name is the object's name without ".obj", ".ply", ".stl", ".amf"
    /// and ".fnx" ("FC_3D_Print" when nothing is left), made a safe file name
    /// inside the folder. The file's full path; empty when the folder or the
    /// file could not be written.
    QString ExportForUpload(int nUnits, const QString& sExtension);
    /// Removes the folder ExportForUpload made for the file at sPath, with
    /// the file, once the upload no longer reads it; any other path is left
    /// alone.
    static void RemoveUploadExport(const QString& sPath);

    std::shared_ptr<fc::MeshSO> m_pMeshSO;
    IMaterial* m_pMaterial = nullptr;  ///< not owned
    double m_dSizeX = -1.0;
    double m_dSizeY = -1.0;
    double m_dSizeZ = -1.0;
    double m_dVolume = -1.0;
    double m_dArea = -1.0;
    double m_dPrice = -1.0;  ///< any value not above 0 means no price
    ECostError m_eCostError = eNoError;

signals:
    void OnModelPriceUpdated();
    void OnModelDimensionsUpdated();
};

}  // namespace prx

Q_DECLARE_METATYPE(prx::ServiceModel::ECostError)
