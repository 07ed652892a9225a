#pragma once
// A layout that places its items left to right in their size hints and
// wraps them into a new row, like words in a paragraph, when the next item
// would pass the right edge. A row holds at least one item, however wide.
// Spacings of -1 are taken from the parent (a widget's style, or a parent
// layout's spacing). It expands in both directions.

#include <QLayout>
#include <QList>
#include <QStyle>

class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget* pParent, int nMargin = -1, int nHSpacing = -1, int nVSpacing = -1);
    explicit FlowLayout(int nMargin = -1, int nHSpacing = -1, int nVSpacing = -1);
    ~FlowLayout() override;

    void addItem(QLayoutItem* pItem) override;
    int horizontalSpacing() const;
    int verticalSpacing() const;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int nWidth) const override;
    int count() const override;
    QLayoutItem* itemAt(int nIndex) const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override;
    QLayoutItem* takeAt(int nIndex) override;

private:
    int DoLayout(const QRect& rect, bool bTestOnly) const;
    int SmartSpacing(QStyle::PixelMetric metric) const;

    QList<QLayoutItem*> m_vItems;
    int m_nHSpace;
    int m_nVSpace;
};
