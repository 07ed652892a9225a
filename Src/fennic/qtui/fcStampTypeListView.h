#pragma once
// The falloff list of the brush bar: a StampTypeListModel of prototype stamps
// with their icons (the 3-D stamps of the volume brush or the UV stamps of
// the surface brush) shown by a StampTypeListView, which announces a clicked
// row's own stamp (shared, not copied) through m_StampSelectedSignal. Rows are
// matched by the stamp's type name. The lists show icons only; the tool tip
// is the translated stamp name.
//
// UI thread only.

#include <QListView>

#include <boost/signals2/signal.hpp>

#include <memory>
#include <vector>

#include "qtui/IconListModel.h"

namespace xgm {
class Stamp;
}  // namespace xgm

class StampTypeListModel : public fc::IconListModel<xgm::Stamp>
{
    Q_OBJECT

public:
    explicit StampTypeListModel(QObject* pParent = nullptr);
    ~StampTypeListModel() override;

    /// Decoration and UserRole + 1: the icon; tool tip: the translated stamp
    /// name; nothing else (no caption).
    QVariant data(const QModelIndex& index, int nRole) const override;

    /// The first row whose stamp has the given stamp's type name; invalid when none.
    QModelIndex FindStamp(const std::shared_ptr<xgm::Stamp>& pStamp) const;

    /// Constant, Wyvill disc, Wyvill point and hemisphere UV stamps.
    void AddUVStamps();
    /// Wyvill disc, cosine, hemisphere, linear and spike 3-D stamps.
    void Add3DStamps();

private:
    void AppendStamps(const std::vector<std::shared_ptr<xgm::Stamp>>& vStamps, const std::vector<const char*>& vBases);
};

class StampTypeListView : public QListView
{
    Q_OBJECT

public:
    explicit StampTypeListView(QWidget* pParent = nullptr);
    ~StampTypeListView() override;

    /// Fill the model (when it is a StampTypeListModel), make row 0 current
    /// without announcing it and connect clicks to itemChanged.
    void InitializeUVStamps();
    void Initialize3DStamps();
    /// Makes the row of the stamp's type current; nothing announced, nothing
    /// changed when no row has it.
    void SelectStamp(const std::shared_ptr<xgm::Stamp>& pStamp);

    boost::signals2::signal<void(std::shared_ptr<xgm::Stamp>)> m_StampSelectedSignal;

public slots:
    void itemChanged(const QModelIndex& index);

protected:
    void contextMenuEvent(QContextMenuEvent* pEvent) override;

private:
    StampTypeListModel* StampModel() const;
    void Initialize(void (StampTypeListModel::*fill)());
};
