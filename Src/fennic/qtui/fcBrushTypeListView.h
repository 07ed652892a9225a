#pragma once
// The icon lists of the sculpting brushes in the brush bar's pop-ups.
//
// A BrushTypeListModel holds one prototype brush operation per row with the
// row's icon (a normal and a selected pixmap); a BrushTypeListView shows it
// and, when a row is clicked, announces the row's own operation (shared, not
// copied) through m_BrushSelectedSignal. Rows are matched by the operation's
// class name, never by identity, so a clone or an operation of the same class
// from another list finds its row.
//
// BrushHistory is the process-wide record of the brushes chosen from the main
// volume list, through which the bar steps back and forward.
//
// UI thread only.

#include <QListView>

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qtui/IconListModel.h"

namespace xgm {
class BrushOperation;
}  // namespace xgm

class BrushHistory
{
public:
    /// The process-wide history, made empty on first use.
    static BrushHistory* GetInstance();

    /// Records a chosen operation: nothing when it has the display name of
    /// the current entry and that entry is the last; otherwise the entries
    /// after the current one are dropped and the operation becomes the last
    /// and current entry.
    void Push(const std::shared_ptr<xgm::BrushOperation>& pOperation);
    /// The entry before the current one, which becomes current; check
    /// CanStepBack first.
    std::shared_ptr<xgm::BrushOperation> StepBack();
    /// The entry after the current one, which becomes current; check
    /// CanStepForward first.
    std::shared_ptr<xgm::BrushOperation> StepForward();
    bool CanStepBack() const { return m_nCurrent != 0; }
    bool CanStepForward() const { return !m_vOperations.empty() && m_nCurrent < m_vOperations.size() - 1; }

    const std::vector<std::shared_ptr<xgm::BrushOperation>>& GetOperations() const { return m_vOperations; }
    uint32_t GetCurrentIndex() const { return m_nCurrent; }
    /// Forgets every entry.
    void Clear();

private:
    std::vector<std::shared_ptr<xgm::BrushOperation>> m_vOperations;
    uint32_t m_nCurrent = 0;
};

class BrushTypeListModel : public fc::IconListModel<xgm::BrushOperation>
{
    Q_OBJECT

public:
    explicit BrushTypeListModel(QObject* pParent = nullptr);
    ~BrushTypeListModel() override;

    /// Display: the translated display name, empty in the Japanese interface;
    /// tool tip: the translated name; decoration and UserRole + 1: the icon;
    /// size hint: 72 x 80.
    QVariant data(const QModelIndex& index, int nRole) const override;

    /// The first row whose operation has exactly this class name; invalid when none.
    QModelIndex FindBrushByClassName(const std::string& sClassName) const;
    /// The first row whose operation has the class name of the given one;
    /// invalid for null or when none.
    QModelIndex FindBrush(const std::shared_ptr<xgm::BrushOperation>& pOperation) const;

    /// The fillers of the five lists, each called once on an empty model.
    void AddVolumeBrushes();
    void AddVolumeSecondaryBrushes();
    void AddVolumeMeshBrushes();
    void AddSurfaceBrushes();
    void AddSurfaceSecondaryBrushes();

private:
    void AppendBrushes(const std::vector<std::shared_ptr<xgm::BrushOperation>>& vOperations,
                       const std::vector<const char*>& vIconBases);
};

class BrushTypeListView : public QListView
{
    Q_OBJECT

public:
    explicit BrushTypeListView(QWidget* pParent = nullptr);
    ~BrushTypeListView() override;

    /// Kind 2: the mesh brushes, 1: the secondary (smoothing) brushes, any
    /// other: the main volume brushes. Fills the model, makes row 0 current
    /// without announcing it and connects clicks to itemChanged; nothing
    /// when the model is not a BrushTypeListModel.
    void InitializeVolumeBrushes(int nKind);
    /// Kind 1: the secondary surface brushes, any other: the main ones.
    void InitializeSurfaceBrushes(int nKind);

    /// Makes the row of the operation's class current (nothing announced) and
    /// answers true; when no row has it, records it in the attached history
    /// and answers false.
    bool SelectBrush(const std::shared_ptr<xgm::BrushOperation>& pOperation);
    /// With bUseHistory, the next entry of the attached history (when there
    /// is one); else the row below the selected one (row 1 with nothing
    /// selected). The reached brush is made current and announced.
    void SelectNextBrush(bool bUseHistory);
    void SelectPreviousBrush(bool bUseHistory);

    void SetBrushHistory(BrushHistory* pHistory) { m_pBrushHistory = pHistory; }
    BrushHistory* GetBrushHistory() const { return m_pBrushHistory; }

    boost::signals2::signal<void(std::shared_ptr<xgm::BrushOperation>)> m_BrushSelectedSignal;

public slots:
    /// Records the row's operation in the attached history and announces it.
    void itemChanged(const QModelIndex& index);

protected:
    /// Swallows the request: the pop-up holding the list never sees it.
    void contextMenuEvent(QContextMenuEvent* pEvent) override;

private:
    BrushTypeListModel* BrushModel() const;
    void Step(int nDelta, bool bUseHistory);

    BrushHistory* m_pBrushHistory = nullptr;
};
