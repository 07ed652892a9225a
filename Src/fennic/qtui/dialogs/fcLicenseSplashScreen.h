#pragma once
// The end-user licence agreement with Accept and Decline buttons, in the look
// of the about box: header with maker and product name, the agreement in a
// scrolling rich-text pane, the buttons at the bottom. Its owner runs it
// modally and reads the accepted flag when it has closed: Accept sets it and
// closes after a 200 ms fade; Decline, the window's close button and Escape
// leave it false.

#include <QDialog>

class QLabel;
class QPushButton;
class QScrollArea;

class fcLicenseSplashScreen : public QDialog
{
    Q_OBJECT
public:
    explicit fcLicenseSplashScreen(QWidget* pParent = nullptr);
    ~fcLicenseSplashScreen() override;

    bool IsAccepted() const { return m_bAccepted; }

    QLabel* GetContentLabel() const { return m_pContentLabel; }
    QPushButton* GetAgreeButton() const { return m_pAgreeButton; }
    QPushButton* GetDoNotAgreeButton() const { return m_pDoNotAgreeButton; }

public slots:
    void acceptButtonClicked();
    void rejectButtonClicked();

protected:
    void changeEvent(QEvent* pEvent) override;

private:
    void SetTexts();

    bool m_bAccepted = false;
    QLabel* m_pHeaderLabel1 = nullptr;
    QLabel* m_pHeaderLabel2 = nullptr;
    QScrollArea* m_pContentView = nullptr;
    QLabel* m_pContentLabel = nullptr;
    QPushButton* m_pAgreeButton = nullptr;
    QPushButton* m_pDoNotAgreeButton = nullptr;
};
