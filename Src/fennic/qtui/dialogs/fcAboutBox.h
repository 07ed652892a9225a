#pragma once
// The about box: product icon, name and version, the legal notice and the
// credits in a scrolling pane, and two settings with their check boxes
// (checking for updates automatically, approving the collection of usage
// data), plus a button that checks for updates at once. The main window makes
// a fresh box each time; it deletes itself when closed. Application-modal.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

class fcAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit fcAboutBox(QWidget* pParent);
    ~fcAboutBox() override;

    // Moves the text pane to its end, where the usage-data section lies.
    void ScrollToEnd();

    // The version shown in the header.
    static const char* GetVersion();

    QScrollArea* GetContentView() const { return m_pContentView; }
    QLabel* GetContentLabel() const { return m_pContentLabel; }

public slots:
    void closeButtonClicked();
    void collectionToggled(bool bChecked);
    void updateButtonClicked();
    void checkUpdateToggled(bool bChecked);

protected:
    void changeEvent(QEvent* pEvent) override;

private:
    void SetTexts();

    QLabel* m_pHeaderLabel1 = nullptr;
    QLabel* m_pHeaderLabel2 = nullptr;
    QLabel* m_pHeaderLabel3 = nullptr;
    QScrollArea* m_pContentView = nullptr;
    QLabel* m_pContentLabel = nullptr;
    QCheckBox* m_pCheckUpdate = nullptr;
    QPushButton* m_pUpdateButton = nullptr;
    QCheckBox* m_pDataCollection = nullptr;
    QPushButton* m_pCloseButton = nullptr;
};
