#pragma once
// A list of the UV-space local mesh edits (insert a polyline, insert a hole,
// re-tile), built like the falloff list: a StampOpListModel of prototype
// edits with pixmaps and a StampOpListView that announces a clicked row's own
// edit through m_OperationSelectedSignal. Rows are matched by type name.
//
// UI thread only.

#include <QListView>

#include <boost/signals2/signal.hpp>

#include <memory>

#include "qtui/IconListModel.h"

namespace xgm {
class LocalMeshEdit;
}  // namespace xgm

class StampOpListModel : public fc::IconListModel<xgm::LocalMeshEdit>
{
    Q_OBJECT

public:
    explicit StampOpListModel(QObject* pParent = nullptr);
    ~StampOpListModel() override;

    /// Decoration: an icon of the pixmap; UserRole + 1: the pixmap; tool tip:
    /// the translated edit name.
    QVariant data(const QModelIndex& index, int nRole) const override;

    /// The first row whose edit has the given edit's type name; invalid when none.
    QModelIndex FindOperation(const std::shared_ptr<xgm::LocalMeshEdit>& pEdit) const;

    void AddOperations();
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
