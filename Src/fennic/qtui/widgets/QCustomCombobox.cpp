/*
 * Builds a drop-down box from a label, an icon button, an arrow button and a list that is a child
 * of the main window. Rows reach the label through onItemSelectionChanged, which copies text and
 * icon, hides the list and emits currentIndexChanged, whether the user or setCurrentIndex made the
 * change. The list also closes on the arrow, through HideShownList, or by a short timer once it
 * loses the focus. m_vItemTexts repeats the items' texts for measuring and has to change together
 * with the list.
 */
#include "qtui/widgets/QCustomCombobox.h"

#include "qtui/mainwindow/MainWindow.h"
#include "sys/UIStyle.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyleOption>

#include <algorithm>

namespace {

// Has to agree with the item height in ListStyle, since showPopup computes the list's height from
// it.
constexpr int RowHeight = 18;
constexpr int MaxListHeight = 300;
// Delay before a list that lost the focus closes, so that a press on the
// drop arrow closes it instead of closing and reopening it.
constexpr int HideDelayMs = 25;

// The box whose list was shown last (a shown list has the focus, so at most
// one is open at a time).
QPointer<QCustomCombobox> s_pShownBox;

const char* const ArrowStyle =
    "QPushButton { color : #6b6864; text-align:bottom; border-image: url(:/expandarrow.png); background-image: "
    "url(:/tool-background-normal.png); }QPushButton:hover { border-image: url(:/expandarrow.png); } "
    "QPushButton:pressed { border-image: url(:/expandarrow.png); }";

// The QWidget rule reaches the box's children too. The arrow button keeps its look through a style
// sheet of its own, and the list is not affected, being the main window's child.
const char* const BoxStyle =
    "QWidget { border: 1px solid #c2bdb9; border-radius: 0px; padding: 1px 1px 1px 1px; height:16px; color: "
    "#6b6864; background-color: white; margin: 0 0 0 0;}QWidget:disabled { background-color: #d0cac7; }";

// The padding lands right after the opening brace of the first rule, so it has to consist of
// complete declarations, each closed by a semicolon.
QString ListStyle(const QString& sPadding)
{
    return QStringLiteral("QListWidget {%1border : 1px solid #c2bdb9; background-color : #ffffff; color:#444240;} "
                          "QListWidget::item { height : 18px; } QListWidget::item:hover { background-color : "
                          "#a5a19d; color: white; border: none;}QListWidget::item:selected { background-color : "
                          "#a5a19d; color: white; border: none;}QScrollBar:vertical  {background: transparent; width: "
                          "8px; }QScrollBar::add-line:vertical { width: 0px;  height: 0px; background-color: "
                          "transparent; background: none;}QScrollBar::sub-line:vertical { width: 0px;  height: 0px; "
                          "background-color: transparent; background: none;}QScrollBar::handle:vertical {background: "
                          "#afa19d; border-radius: 4px; min-height: 50px; }")
        .arg(sPadding);
}

}  // namespace

QCustomCombobox::QCustomCombobox(QWidget* pParent)
    : QWidget(pParent),
      m_pList(new QListWidget(fc::MainWindow::GetInstance())),
      m_pArrowButton(new QPushButton(this)),
      m_pLabel(new QLabel(this)),
      m_pIconButton(new QPushButton(this))
{
    setObjectName(QStringLiteral("comobobox"));
    const QFont smallFont = UIStyle::GetInstance()->GetSmallFont();
    // A font without a family name is not applied; the label and the list then keep their default
    // font.
    const bool bHasSmallFont = !smallFont.family().isEmpty();

    m_pIconButton->setFixedSize(16, 16);
    m_pIconButton->setFlat(true);
    m_pIconButton->hide();

    if (bHasSmallFont) {
        m_pLabel->setFont(smallFont);
    }
    m_pLabel->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_pLabel->setAttribute(Qt::WA_TranslucentBackground);

    m_pArrowButton->setFixedSize(16, 16);
    m_pArrowButton->setFlat(true);
    m_pArrowButton->setAttribute(Qt::WA_TranslucentBackground);
    m_pArrowButton->setStyleSheet(QString::fromLatin1(ArrowStyle));

    auto* pLayout = new QHBoxLayout(this);
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pIconButton);
    pLayout->addWidget(m_pLabel);
    pLayout->addWidget(m_pArrowButton);

    m_pList->setWindowFlags(Qt::FramelessWindowHint);  // a child widget, not a window
    m_pList->setMaximumHeight(MaxListHeight);
    if (bHasSmallFont) {
        m_pList->setFont(smallFont);
    }
    m_pList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pList->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_pList->setAttribute(Qt::WA_ShowWithoutActivating);
    // The focus is lost by the list, not by the box, so the box has to watch the list's events to
    // close it.
    m_pList->installEventFilter(this);
    m_pList->setStyleSheet(ListStyle(QString()));
    m_pList->hide();

    m_HideTimer.setSingleShot(true);
    connect(m_pList, &QListWidget::itemSelectionChanged, this, &QCustomCombobox::onItemSelectionChanged);
    connect(m_pList, &QListWidget::itemClicked, this, &QCustomCombobox::onItemClicked);
    connect(m_pArrowButton, &QPushButton::pressed, this, &QCustomCombobox::dropArrowPressed);
    connect(m_pArrowButton, &QPushButton::released, this, &QCustomCombobox::dropArrowReleased);
    connect(&m_HideTimer, &QTimer::timeout, this, &QCustomCombobox::hidePopup);
}

QCustomCombobox::~QCustomCombobox()
{
    // The list would not go with the box, as its parent is the main window, so it is deleted here.
    // The filter is removed first, so that events sent during the deletion do not reach a box that
    // is being destroyed.
    m_pList->removeEventFilter(this);
    delete m_pList;
}

void QCustomCombobox::addItem(const QString& sText)
{
    m_vItemTexts.append(sText);
    m_pList->addItem(sText);
}

void QCustomCombobox::addListItem(QListWidgetItem* pItem)
{
    // The text is copied at this moment; a later change to the item does not alter the width
    // measured in showPopup.
    m_vItemTexts.append(pItem->text());
    m_pList->addItem(pItem);
}

void QCustomCombobox::insertItem(const QString& sText, int nIndex)
{
    // QListWidget moves an index out of range to the nearest end, while QList needs a valid one,
    // so the clamp keeps both in the same order. With 3 items, index 9 appends and -1 inserts at
    // the front.
    m_vItemTexts.insert(std::clamp(nIndex, 0, static_cast<int>(m_vItemTexts.size())), sText);
    m_pList->insertItem(nIndex, sText);
}

void QCustomCombobox::clear()
{
    // takeItem hands the item to the caller, hence the delete. Removing the current row can select
    // a neighbour, which writes the label again, so the label and the icon are reset only after
    // the loop.
    while (m_pList->count() > 0) {
        if (!m_vItemTexts.isEmpty()) {
            m_vItemTexts.removeFirst();
        }
        delete m_pList->takeItem(0);
    }
    m_vItemTexts.clear();
    m_pLabel->clear();
    m_pIconButton->hide();
}

void QCustomCombobox::setCurrentIndex(int nIndex)
{
    // An index out of range, -1 included, is ignored; setText is the way to drop the selection.
    // Moving to another row emits currentIndexChanged just as a user's choice does.
    if (nIndex >= 0 && nIndex < m_pList->count()) {
        m_pList->setCurrentRow(nIndex);
    }
}

int QCustomCombobox::currentIndex() const { return m_pList->currentRow(); }

QListWidgetItem* QCustomCombobox::currentItem() const { return m_pList->currentItem(); }

QListWidgetItem* QCustomCombobox::item(int nIndex) const { return m_pList->item(nIndex); }

void QCustomCombobox::setItemHidden(int nIndex, bool bHidden)
{
    if (QListWidgetItem* pItem = m_pList->item(nIndex)) {
        pItem->setHidden(bHidden);
    }
}

void QCustomCombobox::setText(const QString& sText)
{
    // No current row first, so that the selection change reports no row.
    m_pList->setCurrentRow(-1);
    m_pList->clearSelection();
    m_pLabel->setText(sText);
    m_pIconButton->hide();
}

QString QCustomCombobox::text() const { return m_pLabel->text(); }

void QCustomCombobox::ApplyListStyle()
{
    layout()->setContentsMargins(4, 0, 0, 0);
    m_pList->setStyleSheet(ListStyle(QStringLiteral("padding-left: 2px; padding-right: 2px; ")));
}

void QCustomCombobox::onItemSelectionChanged()
{
    QListWidgetItem* pItem = m_pList->currentItem();
    // This is the case setText brings about: it writes the label itself, and no index is reported.
    if (pItem == nullptr) {
        return;
    }
    m_pLabel->setText(pItem->text());
    // Lets the next showEvent fit the label's width again.
    m_bLabelWidthFixed = false;
    if (!pItem->icon().isNull()) {
        m_pIconButton->setIcon(pItem->icon());
        m_pIconButton->show();
    } else {
        m_pIconButton->hide();
    }
    m_pList->hide();
    // Comes last, so that receivers find the label, the icon and the closed list up to date.
    emit currentIndexChanged(m_pList->currentRow());
}

void QCustomCombobox::showPopup()
{
    if (m_pList->isVisible()) {
        return;
    }
    const QFontMetrics metrics(m_pLabel->font());
    int nWidest = 0;
    for (const QString& sText : m_vItemTexts) {
        nWidest = std::max(nWidest, metrics.horizontalAdvance(sText));
    }
    // The list is never narrower than the box: with a widest text of 90, a box of 80 gets a list
    // of 110 and a box of 150 one of 150.
    const int nWidth = std::max(nWidest + 20, width());
    // Five items give 5 * 18 + 2 = 92. From 17 items on (308) the limit of 300 applies and the
    // list scrolls.
    const int nHeight = std::min(static_cast<int>(m_vItemTexts.size()) * RowHeight + 2, MaxListHeight);
    m_pList->setFixedSize(nWidth, nHeight);

    QPoint place = mapToGlobal(QPoint(0, 0));
    place.ry() += height() + 1;
    if (auto* pWindow = qobject_cast<QMainWindow*>(m_pList->parentWidget())) {
        if (QWidget* pView = pWindow->centralWidget()) {
            place += pView->pos();
        }
    }
    m_pList->move(place);
    m_pList->show();
    m_pList->scrollToTop();
    m_pList->raise();
    // Holding the focus is what lets the list close later, because losing it starts the timer in
    // eventFilter.
    m_pList->setFocus();
    s_pShownBox = this;
}

bool QCustomCombobox::HideShownList()
{
    // The pointer can still name a box whose list was closed in another way, hence the visibility
    // test; as a QPointer it becomes null when the box is destroyed. The result is true only if a
    // list was open.
    if (s_pShownBox == nullptr || !s_pShownBox->m_pList->isVisible()) {
        return false;
    }
    s_pShownBox->m_HideTimer.stop();
    s_pShownBox->m_pList->hide();
    s_pShownBox = nullptr;
    return true;
}

void QCustomCombobox::hidePopup()
{
    if (m_pList->isVisible()) {
        m_pList->hide();
    }
}

void QCustomCombobox::onItemClicked(QListWidgetItem* pItem) { emit itemClicked(pItem); }

void QCustomCombobox::dropArrowPressed()
{
    if (m_pList->isVisible()) {
        // A timer left running could close a list that is opened again right away.
        m_HideTimer.stop();
        m_pList->hide();
    } else {
        showPopup();
    }
}

void QCustomCombobox::dropArrowReleased() {}

bool QCustomCombobox::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pList && (pEvent->type() == QEvent::FocusOut || pEvent->type() == QEvent::WindowDeactivate)) {
        // Repeated events restart the single-shot timer, so the list closes 25 ms after the last
        // one. The event itself still goes on to the list.
        m_HideTimer.start(HideDelayMs);
    }
    return QWidget::eventFilter(pWatched, pEvent);
}

void QCustomCombobox::mousePressEvent(QMouseEvent* /*pEvent*/) { showPopup(); }

void QCustomCombobox::paintEvent(QPaintEvent* /*pEvent*/)
{
    // A plain QWidget subclass does not paint its style sheet's border and background by itself,
    // so they are drawn here.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void QCustomCombobox::showEvent(QShowEvent* pEvent)
{
    setStyleSheet(QString::fromLatin1(BoxStyle));
    QWidget::showEvent(pEvent);
    // The width is fixed once and kept until a selection change clears the flag. A box 120 wide
    // gives a label of 102, with 16 of the other 18 taken by the arrow button; a box narrower than
    // 18 gives 0 rather than a negative width.
    if (!m_bLabelWidthFixed) {
        m_pLabel->setFixedWidth(std::max(0, width() - 18));
        m_bLabelWidthFixed = true;
    }
}
