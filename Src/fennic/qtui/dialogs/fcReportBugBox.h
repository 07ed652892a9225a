#pragma once
// The bug-report box: the user describes a problem (the tool concerned, the
// details, anything special about the model, the machine information) and
// gives an e-mail address; OK posts it as one HTML form to the report page of
// the product's web site and tells the user whether it arrived. One instance
// per process, application-modal, shown by the main window.
//
// UI thread only; the post runs in a local event loop with both buttons
// disabled.

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class fcReportBugBox : public QDialog
{
    Q_OBJECT
public:
    static fcReportBugBox* GetInstance();

    // 0: the bug page, titled "I found a Bug!".
    void SetMode(int nMode);
    int GetMode() const { return m_nMode; }

    // Where reports are posted (the product site's report page by default).
    QString GetReportUrl() const { return m_sReportUrl; }
    void SetReportUrl(const QString& sUrl) { m_sReportUrl = sUrl; }
    // How long a post may wait for its answer.
    void SetReplyTimeout(int nMs) { m_nReplyTimeoutMs = nMs; }

    // The report in the issue tracker's markup, and the HTML copy for the
    // user or for the maker.
    QString MakeBugDescription() const;
    QString MakeBugHtml(bool bForUser) const;
    // Empties the texts, refills the tool list (reset list) and the machine
    // information, checks the machine box and enables the buttons; the
    // e-mail stays.
    void ResetForm();

    QLineEdit* GetEmailEdit() const { return m_pEmail; }
    QComboBox* GetToolList() const { return m_pTool; }
    QPlainTextEdit* GetDetailsEdit() const { return m_pDetails; }
    QPlainTextEdit* GetSpecialEdit() const { return m_pSpecial; }
    QPlainTextEdit* GetInfoEdit() const { return m_pInfo; }
    QCheckBox* GetMachineInfoCheck() const { return m_pUseInfo; }
    QPushButton* GetOkButton() const { return m_pOk; }
    QPushButton* GetCancelButton() const { return m_pCancel; }

public slots:
    void accept() override;
    void reject() override;

private:
    fcReportBugBox();
    void FillMachineInfo();
    // Posts the form; true when the site answered 200 with "success".
    bool Post(const QByteArray& body);

    int m_nMode = 0;
    QString m_sReportUrl;
    int m_nReplyTimeoutMs = 60000;
    QComboBox* m_pTool = nullptr;
    QPlainTextEdit* m_pDetails = nullptr;
    QPlainTextEdit* m_pSpecial = nullptr;
    QPlainTextEdit* m_pInfo = nullptr;
    QCheckBox* m_pUseInfo = nullptr;
    QLineEdit* m_pEmail = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
};
