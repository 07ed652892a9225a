#pragma once
// The application's drop-down choice box: a caption label, an optional item
// icon and a drop arrow. Its pop-up list is a frameless child widget of the
// main window, so that a box on a panel embedded in the 3D view's scene opens
// its list over the whole window. The box keeps the item texts beside the
// list and sizes the pop-up from them: 18 px a row plus 2 (at most 300) high,
// as wide as the widest text plus 20 and never narrower than the box.
//
// Choosing a row shows its text (and icon), closes the list and emits
// currentIndexChanged; a click on any row emits itemClicked. The list closes
// shortly after it loses the focus, and a press on the drop arrow toggles it.
// Escape closes a shown list before it reaches the running tool (the window's
// Escape asks HideShownList first).

#include <QStringList>
#include <QTimer>
#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class QCustomCombobox : public QWidget
{
    Q_OBJECT

public:
    explicit QCustomCombobox(QWidget* pParent = nullptr);
    ~QCustomCombobox() override;

    void addItem(const QString& sText);
    /// Appends an item (icons come this way); the list takes it over.
    void addListItem(QListWidgetItem* pItem);
    /// Inserts at the index (an index past the end appends).
    void insertItem(const QString& sText, int nIndex);
    void clear();
    /// Makes the row current; indexes outside the list are ignored.
    void setCurrentIndex(int nIndex);
    int currentIndex() const;
    QListWidgetItem* currentItem() const;
    QListWidgetItem* item(int nIndex) const;
    int count() const { return m_vItemTexts.size(); }
    void setItemHidden(int nIndex, bool bHidden);
    /// Shows a text that is no item, with no row selected.
    void setText(const QString& sText);
    /// The look of the print panel's boxes.
    void ApplyListStyle();

    QString text() const;
    QListWidget* list() const { return m_pList; }
    QPushButton* arrowButton() const { return m_pArrowButton; }
    QPushButton* iconButton() const { return m_pIconButton; }

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

    /// Hides the list of the box that showed one last, when it is still
    /// shown; false when no box's list is shown.
    static bool HideShownList();

signals:
    void currentIndexChanged(int nIndex);
    void itemClicked(QListWidgetItem* pItem);

public slots:
    void onItemSelectionChanged();
    void showPopup();
    void hidePopup();
    void onItemClicked(QListWidgetItem* pItem);
    void dropArrowPressed();
    void dropArrowReleased();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;

private:
    QListWidget* m_pList;
    QPushButton* m_pArrowButton;
    QLabel* m_pLabel;
    QPushButton* m_pIconButton;
    QStringList m_vItemTexts;
    QTimer m_HideTimer;
    bool m_bLabelWidthFixed = false;
};
