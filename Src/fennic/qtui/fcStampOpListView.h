#pragma once
// A list of the UV-space local mesh edits (insert a polyline, insert a hole,
// re-tile), built like the falloff list: a StampOpListModel of prototype
// edits with pixmaps and a StampOpListView that announces a clicked row's own
// edit through m_OperationSelectedSignal. Rows are matched by type name.
//
// UI thread only.

#include <QAbstractListModel>
#include <QListView>
#include <QPixmap>

#include <boost/any.hpp>
#include <boost/signals2/signal.hpp>

#include <memory>
#include <vector>

namespace xgm {
class LocalMeshEdit;
}  // namespace xgm

class StampOpListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    struct StampOpInfo
    {
        std::shared_ptr<xgm::LocalMeshEdit> m_pEdit;
        QPixmap m_pixmap;
    };

    explicit StampOpListModel(QObject* pParent = nullptr);
    ~StampOpListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    /// Decoration: an icon of the pixmap; UserRole + 1: the pixmap; tool tip:
    /// the translated edit name.
    QVariant data(const QModelIndex& index, int nRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool removeRows(int nRow, int nCount, const QModelIndex& parent = QModelIndex()) override;

    QModelIndex FindOperation(const std::shared_ptr<xgm::LocalMeshEdit>& pEdit) const;
    /// The row's edit as a std::shared_ptr<xgm::LocalMeshEdit>; empty for an invalid index.
    boost::any GetItemData(const QModelIndex& index) const;

    void AddOperations();

private:
    bool IsRow(const QModelIndex& index) const;

    std::vector<std::shared_ptr<StampOpInfo>> m_vItems;
};

class StampOpListView : public QListView
{
    Q_OBJECT

public:
    explicit StampOpListView(QWidget* pParent = nullptr);
    ~StampOpListView() override;

    void InitializeOperations();
    void SelectOperation(const std::shared_ptr<xgm::LocalMeshEdit>& pEdit);

    boost::signals2::signal<void(std::shared_ptr<xgm::LocalMeshEdit>)> m_OperationSelectedSignal;

public slots:
    void itemChanged(const QModelIndex& index);

protected:
    void contextMenuEvent(QContextMenuEvent* pEvent) override;

private:
    StampOpListModel* OperationModel() const;
};
