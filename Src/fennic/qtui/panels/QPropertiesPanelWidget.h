#pragma once
// The base of the tool properties panels: the panel style sheet, style-sheet
// backgrounds and, when framed, a grey one-pixel frame along the border with a
// white one one pixel inside it. Each panel builds its own layout.

#include <QWidget>

class QPropertiesPanelWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QPropertiesPanelWidget(QWidget* pParent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(),
                                    bool bFramed = true);
    ~QPropertiesPanelWidget() override;

    bool isFramed() const { return m_bFramed; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    bool m_bFramed;
};
