#pragma once
// The brush state that all brush-like tools share and that outlives any one
// tool: the primary and secondary brush operation and stamp for volume (3D)
// and for surface (UV) brushing, one settings record per operation class, two
// brush textures and the shared options (size, colour, symmetry plane, stroke
// options, filters, selection options). Brush tools read it when they are set
// up and write each option back the moment the user changes it, so the next
// brush tool starts where the last one stopped.
//
// It also keeps one prototype of every brush operation and of every stamp, so
// that a stored name can be turned back into an object (FindBrushOperation,
// FindStamp).
//
// Brush choices and stamps are handed out and taken in as new objects:
// getters answer a fresh operation (Copy) or a clone of the stamp, setters
// store one, so a tool may keep and change what it was given. Textures are
// shared as they are.
//
// The tool manager owns one; a subclass that reads and writes the choices and
// records in the application settings may replace it. UI thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Brushes/BrushSettings.h"
#include "base/Signal.h"
#include "geometry/Frame3.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {
class BrushOperation;
class BrushOperation3D;
class BrushOperationUV;
class Image;
class LocalMeshEdit;
class ScalarStamp3D;
class ScalarStampUV;
class Stamp;
}  // namespace xgm

namespace fc {

class BrushSettingsManager
{
public:
    /// Argument 0: the primary texture changed; 1: the secondary one.
    typedef xgm::Signal<int> TextureChangedSignal;

    /// The default options, stamps and prototypes; no textures.
    BrushSettingsManager();
    virtual ~BrushSettingsManager();

    BrushSettingsManager(const BrushSettingsManager&) = delete;
    BrushSettingsManager& operator=(const BrushSettingsManager&) = delete;

    /// Every choice, record, texture and shared option back to what a new
    /// manager holds; the prototypes and the signals' handlers stay, and
    /// nothing is emitted. The records are dropped: call it while no tool
    /// holds one (between two windows of one process, as tests do).
    void ResetToDefaults();

    // ---- brush choices -------------------------------------------------------------
    // A getter answers a new operation of the chosen class (null while nothing
    // is chosen); a setter stores a new operation made from its argument. A
    // null argument keeps the current choice.

    virtual std::shared_ptr<xgm::BrushOperationUV> GetPrimarySurfBrush() const;
    virtual void SetPrimarySurfBrush(const std::shared_ptr<xgm::BrushOperationUV>& pBrush);
    virtual std::shared_ptr<xgm::BrushOperationUV> GetSecondarySurfBrush() const;
    virtual void SetSecondarySurfBrush(const std::shared_ptr<xgm::BrushOperationUV>& pBrush);
    virtual std::shared_ptr<xgm::BrushOperation3D> GetPrimaryVolBrush() const;
    virtual void SetPrimaryVolBrush(const std::shared_ptr<xgm::BrushOperation3D>& pBrush);
    virtual std::shared_ptr<xgm::BrushOperation3D> GetSecondaryVolBrush() const;
    virtual void SetSecondaryVolBrush(const std::shared_ptr<xgm::BrushOperation3D>& pBrush);

    // ---- stamp choices -------------------------------------------------------------
    // Getters answer a clone of the stored stamp, setters store a clone of
    // their argument. A null argument keeps the current stamp.

    virtual std::shared_ptr<xgm::ScalarStampUV> GetPrimarySurfStamp() const;
    virtual void SetPrimarySurfStamp(const std::shared_ptr<xgm::ScalarStampUV>& pStamp);
    virtual std::shared_ptr<xgm::ScalarStampUV> GetSecondarySurfStamp() const;
    virtual void SetSecondarySurfStamp(const std::shared_ptr<xgm::ScalarStampUV>& pStamp);
    virtual std::shared_ptr<xgm::ScalarStamp3D> GetPrimaryVolStamp() const;
    virtual void SetPrimaryVolStamp(const std::shared_ptr<xgm::ScalarStamp3D>& pStamp);
    virtual std::shared_ptr<xgm::ScalarStamp3D> GetSecondaryVolStamp() const;
    virtual void SetSecondaryVolStamp(const std::shared_ptr<xgm::ScalarStamp3D>& pStamp);

    // ---- stamp edit ------------------------------------------------------------------
    // The local mesh edit the stamp tool presses (a new polyline insert by
    // default). The getter answers the stored edit itself; the setter stores a
    // new edit of the argument's kind (MakeNew). A null argument keeps the edit.

    virtual std::shared_ptr<xgm::LocalMeshEdit> GetStampEdit() const { return m_pStampEdit; }
    virtual void SetStampEdit(const std::shared_ptr<xgm::LocalMeshEdit>& pEdit);

    // ---- brush textures --------------------------------------------------------------
    // Stored and answered as they are (null allowed). Every set emits the
    // texture-changed signal, also when the texture is the one already held.

    virtual std::shared_ptr<xgm::Image> GetPrimaryBrushTexture() const;
    virtual void SetPrimaryBrushTexture(const std::shared_ptr<xgm::Image>& pTexture);
    virtual std::shared_ptr<xgm::Image> GetSecondaryBrushTexture() const;
    virtual void SetSecondaryBrushTexture(const std::shared_ptr<xgm::Image>& pTexture);

    // ---- settings records ------------------------------------------------------------

    /// The record of the operation's class. The first request for a class
    /// fixes its record: the record defaults overwritten by the operation's
    /// own defaults. The reference stays valid for the manager's life.
    virtual xgm::BrushSettings& GetSettings(const std::shared_ptr<const xgm::BrushOperation>& pOperation);
    /// Replaces the whole record of the operation's class.
    virtual void SetSettings(const std::shared_ptr<const xgm::BrushOperation>& pOperation,
                             const xgm::BrushSettings& settings);

    // ---- shared options ----------------------------------------------------------------
    // Stored as given; tools clamp before they store.

    virtual void SetBrushSize(float fSize) { m_fBrushSize = fSize; }
    virtual float GetBrushSize() const { return m_fBrushSize; }
    virtual void SetBrushColor(const Wm4::Vector4f& vColor) { m_vBrushColor = vColor; }
    virtual Wm4::Vector4f GetBrushColor() const { return m_vBrushColor; }
    /// True while the custom symmetry plane panel is open. A change of the
    /// value is announced with the new value.
    virtual void SetEditingSymmetryPlane(bool bEditing)
    {
        if (bEditing == m_bEditingSymmetryPlane) {
            return;
        }
        m_bEditingSymmetryPlane = bEditing;
        m_SymmetryPlaneEditingChanged.Emit(bEditing);
    }
    virtual bool IsEditingSymmetryPlane() const { return m_bEditingSymmetryPlane; }
    xgm::Signal<bool>& GetSymmetryPlaneEditingSignal() { return m_SymmetryPlaneEditingChanged; }
    /// The symmetry plane: the frame's origin and Z axis.
    virtual void SetSymmetryFrame(const xgm::Frame3f& frame) { m_SymmetryFrame = frame; }
    virtual xgm::Frame3f GetSymmetryFrame() const { return m_SymmetryFrame; }
    virtual void SetSymmetryRotation(const Wm4::Matrix3f& mRotation) { m_mSymmetryRotation = mRotation; }
    virtual Wm4::Matrix3f GetSymmetryRotation() const { return m_mSymmetryRotation; }
    virtual void SetSymmetryOrigin(const Wm4::Vector3f& vOrigin) { m_vSymmetryOrigin = vOrigin; }
    virtual Wm4::Vector3f GetSymmetryOrigin() const { return m_vSymmetryOrigin; }
    virtual void SetSymmetric(bool bSymmetric) { m_bSymmetric = bSymmetric; }
    virtual bool GetSymmetric() const { return m_bSymmetric; }
    virtual void SetSurfSnap(bool bSurfSnap) { m_bSurfSnap = bSurfSnap; }
    virtual bool GetSurfSnap() const { return m_bSurfSnap; }
    /// Read and written by the surface brush tool only: its mirrored brush
    /// point is found by casting the mirrored view ray.
    virtual void SetSurfaceBrushFlag(bool bFlag) { m_bSurfaceBrushFlag = bFlag; }
    virtual bool GetSurfaceBrushFlag() const { return m_bSurfaceBrushFlag; }
    /// The surface brush's stamp frame turns with the stroke direction.
    virtual void SetAlignToStroke(bool bAlign) { m_bAlignToStroke = bAlign; }
    virtual bool GetAlignToStroke() const { return m_bAlignToStroke; }
    virtual void SetLazyness(float fLazyness) { m_fLazyness = fLazyness; }
    virtual float GetLazyness() const { return m_fLazyness; }
    virtual void SetCreaseAngleThreshold(float fThreshold) { m_fCreaseAngleThreshold = fThreshold; }
    virtual float GetCreaseAngleThreshold() const { return m_fCreaseAngleThreshold; }
    virtual void SetAllowBackFaces(bool bAllow) { m_bAllowBackFaces = bAllow; }
    virtual bool GetAllowBackFaces() const { return m_bAllowBackFaces; }
    virtual void SetExpandMode(int32_t nMode) { m_nExpandMode = nMode; }
    virtual int32_t GetExpandMode() const { return m_nExpandMode; }
    virtual void SetContinuous(bool bContinuous) { m_bContinuous = bContinuous; }
    virtual bool GetContinuous() const { return m_bContinuous; }
    virtual void SetHoldBoundary(bool bHold) { m_bHoldBoundary = bHold; }
    virtual bool GetHoldBoundary() const { return m_bHoldBoundary; }
    virtual void SetPreserveGroups(bool bPreserve) { m_bPreserveGroups = bPreserve; }
    virtual bool GetPreserveGroups() const { return m_bPreserveGroups; }
    virtual void SetRestrictToGroup(bool bRestrict) { m_bRestrictToGroup = bRestrict; }
    virtual bool GetRestrictToGroup() const { return m_bRestrictToGroup; }
    virtual void SetRestrictToExterior(bool bRestrict) { m_bRestrictToExterior = bRestrict; }
    virtual bool GetRestrictToExterior() const { return m_bRestrictToExterior; }

    // ---- prototypes ----------------------------------------------------------------------

    /// Adds the prototype of an operation class, replacing an earlier one of
    /// the same class name; the brush library registers its operations here.
    void AddBrushOperationPrototype(const std::shared_ptr<xgm::BrushOperation>& pPrototype);
    /// The prototype operation whose class name equals the name byte for byte
    /// (shared, not copied), or null.
    std::shared_ptr<xgm::BrushOperation> FindBrushOperation(const std::string& sName) const;
    /// The prototype stamp whose class name equals the name byte for byte
    /// (shared, not copied), or null. Stored names keep their spelling, as
    /// in "WvillPointStamp3D".
    std::shared_ptr<xgm::Stamp> FindStamp(const std::string& sName) const;
    /// The stamp prototypes in list order: the six 3-D shapes, then the five
    /// UV shapes, each with radius 1.
    const std::vector<std::shared_ptr<xgm::Stamp>>& GetStampPrototypes() const { return m_vStampPrototypes; }

    /// Handlers run synchronously inside the texture setters.
    TextureChangedSignal& GetTextureChangedSignal() { return m_TextureChanged; }

protected:
    /// One record per operation class name; a subclass restores and saves
    /// them entry by entry.
    std::map<std::string, xgm::BrushSettings> m_Settings;

private:
    void MakeStampPrototypes();

    TextureChangedSignal m_TextureChanged;
    xgm::Signal<bool> m_SymmetryPlaneEditingChanged;

    float m_fBrushSize = 0.15f;
    Wm4::Vector4f m_vBrushColor = Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    bool m_bSymmetric = false;
    bool m_bEditingSymmetryPlane = false;
    xgm::Frame3f m_SymmetryFrame;
    Wm4::Matrix3f m_mSymmetryRotation = Wm4::Matrix3f::IDENTITY;
    Wm4::Vector3f m_vSymmetryOrigin;
    bool m_bSurfSnap = false;
    bool m_bSurfaceBrushFlag = false;
    bool m_bAlignToStroke = false;
    bool m_bContinuous = true;
    float m_fLazyness = 0.0f;
    bool m_bRestrictToGroup = false;
    bool m_bRestrictToExterior = true;
    bool m_bHoldBoundary = false;
    bool m_bPreserveGroups = false;
    float m_fCreaseAngleThreshold = 0.0f;
    bool m_bAllowBackFaces = false;
    int32_t m_nExpandMode = 0;

    std::shared_ptr<xgm::BrushOperationUV> m_pPrimarySurfBrush;
    std::shared_ptr<xgm::BrushOperationUV> m_pSecondarySurfBrush;
    std::shared_ptr<xgm::ScalarStampUV> m_pPrimarySurfStamp;
    std::shared_ptr<xgm::ScalarStampUV> m_pSecondarySurfStamp;
    std::shared_ptr<xgm::BrushOperation3D> m_pPrimaryVolBrush;
    std::shared_ptr<xgm::BrushOperation3D> m_pSecondaryVolBrush;
    std::shared_ptr<xgm::ScalarStamp3D> m_pPrimaryVolStamp;
    std::shared_ptr<xgm::ScalarStamp3D> m_pSecondaryVolStamp;
    std::shared_ptr<xgm::LocalMeshEdit> m_pStampEdit;

    std::shared_ptr<xgm::Image> m_pPrimaryBrushTexture;
    std::shared_ptr<xgm::Image> m_pSecondaryBrushTexture;

    std::vector<std::shared_ptr<xgm::BrushOperation>> m_vOperationPrototypes;
    std::vector<std::shared_ptr<xgm::Stamp>> m_vStampPrototypes;

    // The record answered for a null operation; never kept in m_Settings.
    xgm::BrushSettings m_DetachedSettings;
};

}  // namespace fc
