#pragma once
// The online save dialog: the title, tags, description and visibility of a
// project saved to the online asset library, beside a thumbnail of the scene.
// Save cleans the texts and hands them to the upload (the main window's by
// default); a title that cleaning leaves empty is refused with a message. A
// failed upload keeps the dialog open with everything as typed, so that
// nothing the user entered is lost; a finished one closes it. One dialog per
// save, deleted when it closes; its going puts the main window's view back.
// UI thread only.

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;

class QTSaveDialog : public QDialog
{
    Q_OBJECT
public:
    // Title, tags, description, public, thumbnail path; true when the project
    // was saved.
    using Upload = std::function<bool(const QString&, const QString&, const QString&, bool, const QString&)>;

    /// A new dialog over the main window.
    static QTSaveDialog* Create();
    ~QTSaveDialog() override;

    /// Shows the thumbnail (fitted into 150 x 150) and runs the dialog
    /// modally.
    void ExecWithThumbnail(const QString& sThumbnailPath);

    /// The text without the characters a project's texts may not hold
    /// (punctuation, brackets, quotes, slashes).
    static QString CleanText(const QString& sText);
    /// The same, with "empty" for nothing left.
    static QString CleanTextOrEmpty(const QString& sText);

    /// Replaces the main window's upload (tests); an empty function restores it.
    static void SetUpload(Upload upload);

public slots:
    void onClose();
    void on_Save_clicked();
    void on_Public_clicked();
    void on_Private_clicked();

private:
    explicit QTSaveDialog(QWidget* pParent);
    void BuildForm();

    QString m_sThumbnailPath;
    bool m_bPrivate = false;
    QLabel* m_pImage = nullptr;
    QLineEdit* m_pTitle = nullptr;
    QLineEdit* m_pTags = nullptr;
    QTextEdit* m_pDescription = nullptr;
    QRadioButton* m_pPublic = nullptr;
    QRadioButton* m_pPrivate = nullptr;
    QPushButton* m_pSave = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pClose = nullptr;
};
