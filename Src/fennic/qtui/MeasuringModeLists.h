#pragma once
// The two icon lists of the measuring bar's pop-ups, one design applied
// twice: the measure operations (seven rows, MinInterior to FitCylinder) and
// the measuring directions (four rows, Normal to AxisZ). A row is a mode of
// the measuring tool and its icon (base.png shown, base_active.png when
// selected); rows have no text. A click on a row makes the view announce the
// row's mode through its own signal. Rows cannot be removed.
//
// UI thread only.

#include <QAbstractListModel>
#include <QIcon>
#include <QListView>

#include <boost/any.hpp>
#include <boost/signals2/signal.hpp>

#include <memory>
#include <vector>

/// One row of either list: a mode and its icon.
struct MeasuringModeRow
{
    int m_nMode = 0;
    QIcon m_Icon;
};

class MeasureOperationTypeListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using MeasureOperationInfo = MeasuringModeRow;

    explicit MeasureOperationTypeListModel(QObject* pParent = nullptr);
    ~MeasureOperationTypeListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    /// Decoration and UserRole + 1: the icon; nothing for other roles.
    QVariant data(const QModelIndex& index, int nRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// Not supported: reported, nothing removed.
    bool removeRows(int nRow, int nCount, const QModelIndex& parent = QModelIndex()) override;

    /// The first row of the mode; invalid when none.
    QModelIndex FindIndexForMode(int nMode) const;
    /// The row's mode (int); empty for an index that is not a row.
    boost::any GetItemData(const QModelIndex& index) const;
    /// Appends the seven measure operations.
    void AddMeasureOperations();

private:
    std::vector<std::shared_ptr<MeasuringModeRow>> m_vItems;
};

class DirectionTypeListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using DirectionInfo = MeasuringModeRow;

    explicit DirectionTypeListModel(QObject* pParent = nullptr);
    ~DirectionTypeListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int nRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool removeRows(int nRow, int nCount, const QModelIndex& parent = QModelIndex()) override;

    QModelIndex FindIndexForMode(int nMode) const;
    boost::any GetItemData(const QModelIndex& index) const;
    /// Appends the four directions.
    void AddDirectionTypes();

private:
    std::vector<std::shared_ptr<MeasuringModeRow>> m_vItems;
};

class MeasureOperationTypeListView : public QListView
{
    Q_OBJECT

public:
    explicit MeasureOperationTypeListView(QWidget* pParent = nullptr);
    ~MeasureOperationTypeListView() override;

    /// With a MeasureOperationTypeListModel: fills it, makes row 0 current
    /// and connects clicks to itemChanged. Otherwise nothing.
    void InitializeMeasureOperations();

    boost::signals2::signal<void(int)> m_MeasureOpSelectedSignal;

public slots:
    void itemChanged(const QModelIndex& index);
};

class DirectionTypeListView : public QListView
{
    Q_OBJECT

public:
    explicit DirectionTypeListView(QWidget* pParent = nullptr);
    ~DirectionTypeListView() override;

    void InitializeDirectionTypes();

    boost::signals2::signal<void(int)> m_DirectionTypeSelectedSignal;

public slots:
    void itemChanged(const QModelIndex& index);
};
