/*
 * Builds a fixed-size, frameless form by hand, runs it modally and passes its cleaned texts to an
 * upload function. Create makes the dialog, ExecWithThumbnail shows it and blocks, and the Save
 * slot ends it only on success. The radio buttons act through m_bPrivate, which is inverted into
 * the upload's public flag. Object names tie the parts together: the style sheet and the automatic
 * slot connection both find widgets by them.
 */
#include "qtui/dialogs/QTSaveDialog.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include "qtui/mainwindow/MainWindow.h"
#include "sys/ModalBoxes.h"

namespace {

// Characters a project's title, tags and description may not hold.
const QString& RemovedCharacters()
{
    // The space is not in the set, so tags stay separable. The underscore is: wood_floor becomes
    // woodfloor.
    static const QString s_sRemoved = QStringLiteral("-`~!@#$%^&*()_\u2014+=|:;<>\u00ab\u00bb,.?/{}'\"[]\\");
    return s_sRemoved;
}

// Holds the replacement upload in a function-local static, so it is built on first use and shared
// by all dialogs. An empty function means that the main window's upload is used.
QTSaveDialog::Upload& UploadOverride()
{
    static QTSaveDialog::Upload s_Upload;
    return s_Upload;
}

QFont SaveDialogFont(int nPoints, bool bBold)
{
    QFont font(QStringLiteral("Arial"), nPoints);
    font.setBold(bBold);
    return font;
}

QLabel* SaveDialogCaption(const QString& sName, const QString& sText, const QRect& geometry, QWidget* pParent)
{
    auto* pLabel = new QLabel(sText, pParent);
    pLabel->setObjectName(sName);
    pLabel->setGeometry(geometry);
    pLabel->setFont(SaveDialogFont(10, true));
    return pLabel;
}

// A one-line field, 250 x 30 at the right column's x.
QLineEdit* SaveDialogField(const QString& sName, const QString& sPlaceholder, int nY, QWidget* pParent)
{
    auto* pField = new QLineEdit(pParent);
    pField->setObjectName(sName);
    pField->setGeometry(200, nY, 250, 30);
    pField->setPlaceholderText(sPlaceholder);
    pField->setFont(SaveDialogFont(10, false));
    return pField;
}

}  // namespace

QTSaveDialog* QTSaveDialog::Create()
{
    return new QTSaveDialog(fc::MainWindow::PeekInstance());
}

QTSaveDialog::QTSaveDialog(QWidget* pParent) : QDialog(pParent, Qt::Window | Qt::FramelessWindowHint)
{
    // Modality has to be set before the first show, because Qt applies a change made on a visible
    // window only when it is shown again.
    setWindowModality(Qt::ApplicationModal);
    setWindowOpacity(1.0);
    setAttribute(Qt::WA_DeleteOnClose);
    BuildForm();
    // Close and Cancel share one slot and have no slots named after them, so they are connected by
    // hand.
    connect(m_pClose, &QPushButton::clicked, this, &QTSaveDialog::onClose);
    connect(m_pCancel, &QPushButton::clicked, this, &QTSaveDialog::onClose);
    // Runs after BuildForm because it looks up existing children by object name: on_Save_clicked
    // is bound to the clicked signal of the child named Save, and Public and Private likewise.
    // Renaming one of these objects still compiles but leaves its button without effect.
    QMetaObject::connectSlotsByName(this);
}

QTSaveDialog::~QTSaveDialog()
{
    // Asks for the main window afresh, since there may be none by the time the dialog goes.
    if (fc::MainWindow* pWindow = fc::MainWindow::PeekInstance()) {
        pWindow->RestoreViewAfterThumbnail();
    }
}

void QTSaveDialog::BuildForm()
{
    setObjectName(QStringLiteral("QTSaveDialog"));
    setWindowTitle(tr("Dialog"));
    setFixedSize(470, 445);
    setStyleSheet(QStringLiteral(
        "QDialog { background-color: rgb(200, 194, 191); } "
        "QFrame#frame { background-color: rgb(237, 232, 228); } "
        "QLabel { color: rgb(58, 55, 55); } "
        "QLabel#label_2 { color: red; } "
        "QLineEdit, QTextEdit, QLabel#Image { border: 1px solid rgb(137, 131, 128); background-color: white; } "
        "QFrame#line_2 { border: 1px solid rgb(137, 131, 128); } "
        "QPushButton#Save, QPushButton#Cancel { background-color: rgb(175, 161, 157); color: white; }"));

    auto* pFrame = new QFrame(this);
    pFrame->setObjectName(QStringLiteral("frame"));
    pFrame->setGeometry(0, 49, 600, 481);
    pFrame->setFrameShape(QFrame::NoFrame);
    pFrame->setLineWidth(0);

    m_pImage = new QLabel(pFrame);
    m_pImage->setObjectName(QStringLiteral("Image"));
    m_pImage->setGeometry(20, 30, 150, 150);
    SaveDialogCaption(QStringLiteral("label_3"), tr("Project Title"), QRect(200, 20, 141, 21), pFrame);
    SaveDialogCaption(QStringLiteral("label_2"), QStringLiteral("*"), QRect(192, 22, 16, 16), pFrame);
    m_pTitle = SaveDialogField(QStringLiteral("Project_Title"), tr("Name your project"), 50, pFrame);
    SaveDialogCaption(QStringLiteral("label_6"), tr("Tags"), QRect(200, 90, 46, 21), pFrame);
    m_pTags = SaveDialogField(QStringLiteral("Tags"), tr("Separate tags by space"), 120, pFrame);
    SaveDialogCaption(QStringLiteral("label_4"), tr("Description"), QRect(200, 160, 101, 20), pFrame);
    m_pDescription = new QTextEdit(pFrame);
    m_pDescription->setObjectName(QStringLiteral("Description"));
    m_pDescription->setGeometry(200, 190, 251, 70);
    m_pDescription->setAcceptRichText(false);
    // Lets Tab move on to the Public button; a text edit would otherwise insert a tab character.
    m_pDescription->setTabChangesFocus(true);
    SaveDialogCaption(QStringLiteral("label_5"), tr("Visibility"), QRect(200, 270, 71, 20), pFrame);
    m_pPublic = new QRadioButton(tr("Public"), pFrame);
    m_pPublic->setObjectName(QStringLiteral("Public"));
    m_pPublic->setGeometry(200, 300, 62, 23);
    // Has to agree with the initial false of m_bPrivate, because saving reads that flag and not
    // the buttons.
    m_pPublic->setChecked(true);
    m_pPrivate = new QRadioButton(tr("Private"), pFrame);
    m_pPrivate->setObjectName(QStringLiteral("Private"));
    m_pPrivate->setGeometry(280, 300, 67, 23);
    auto* pLine = new QFrame(pFrame);
    pLine->setObjectName(QStringLiteral("line_2"));
    pLine->setGeometry(0, 330, 600, 2);
    pLine->setFrameShape(QFrame::HLine);
    m_pSave = new QPushButton(tr("Save"), pFrame);
    m_pSave->setObjectName(QStringLiteral("Save"));
    m_pSave->setGeometry(270, 350, 80, 35);
    m_pSave->setAutoDefault(true);
    m_pCancel = new QPushButton(tr("Cancel"), pFrame);
    m_pCancel->setObjectName(QStringLiteral("Cancel"));
    m_pCancel->setGeometry(370, 350, 80, 35);
    m_pCancel->setAutoDefault(true);

    auto* pHeading = new QLabel(tr("Save Project"), this);
    pHeading->setObjectName(QStringLiteral("label"));
    pHeading->setGeometry(20, 10, 171, 31);
    pHeading->setFont(SaveDialogFont(16, true));
    m_pClose = new QPushButton(this);
    m_pClose->setObjectName(QStringLiteral("Close"));
    m_pClose->setGeometry(576, 8, 15, 15);
    m_pClose->setFlat(true);
    m_pClose->setIcon(QPixmap(QStringLiteral(":/close1.png")));

    setTabOrder(m_pClose, m_pTitle);
    setTabOrder(m_pTitle, m_pTags);
    setTabOrder(m_pTags, m_pDescription);
    setTabOrder(m_pDescription, m_pPublic);
    setTabOrder(m_pPublic, m_pPrivate);
    setTabOrder(m_pPrivate, m_pSave);
    setTabOrder(m_pSave, m_pCancel);
}

void QTSaveDialog::ExecWithThumbnail(const QString& sThumbnailPath)
{
    m_sThumbnailPath = sThumbnailPath;
    show();
    // A null path means that there is no thumbnail. A path that cannot be loaded gives a null
    // pixmap, and the image box stays blank in both cases.
    if (!sThumbnailPath.isNull()) {
        m_pImage->setAlignment(Qt::AlignCenter);
        const QPixmap thumbnail(sThumbnailPath);
        if (!thumbnail.isNull()) {
            // Scales up as well as down, keeping the proportions: 300 x 200 and 60 x 40 both
            // become 150 x 100, centred in the square label.
            m_pImage->setPixmap(thumbnail.scaled(150, 150, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
    }
    // With WA_DeleteOnClose set, exec deletes the dialog before it returns. No member may be
    // touched after this line, and the caller's pointer is dead too.
    exec();
}

// Copies the characters that are not in the removed set, in order and without a substitute:
// "My-Scene (v2)" becomes "MyScene v2".
QString QTSaveDialog::CleanText(const QString& sText)
{
    QString sClean;
    sClean.reserve(sText.size());
    for (const QChar c : sText) {
        if (!RemovedCharacters().contains(c)) {
            sClean.append(c);
        }
    }
    return sClean;
}

QString QTSaveDialog::CleanTextOrEmpty(const QString& sText)
{
    const QString sClean = CleanText(sText);
    // A text such as "!!!" loses every character and is passed on as "empty", so the upload does
    // not get a blank value from here.
    return sClean.isEmpty() ? QStringLiteral("empty") : sClean;
}

void QTSaveDialog::SetUpload(Upload upload)
{
    UploadOverride() = std::move(upload);
}

void QTSaveDialog::onClose()
{
    done(QDialog::Accepted);
}

void QTSaveDialog::on_Save_clicked()
{
    const QString sTitle = CleanText(m_pTitle->text());
    const QString sTags = CleanTextOrEmpty(m_pTags->text());
    const QString sDescription = CleanTextOrEmpty(m_pDescription->toPlainText());
    // Tests the cleaned title, so "?!?" is refused just like a blank field. Tags and description
    // are not checked, as they already have their substitute.
    if (sTitle.isEmpty()) {
        ShowModalMessageBox(tr("Fennic"),
                            tr("Please name your file before proceeding and avoid special characters. It can be "
                               "useful to also add tags and descriptions to better organize your work"),
                            fc::ModalIconNone, tr("Ok"));
        return;
    }
    // The dialog goes only once the project is saved: a failed upload has
    // said so and leaves every field as typed for another try.
    bool bSaved = false;
    // The override takes precedence over the main window. With neither of them bSaved stays false
    // and the dialog remains open.
    if (UploadOverride()) {
        bSaved = UploadOverride()(sTitle, sTags, sDescription, !m_bPrivate, m_sThumbnailPath);
    } else if (fc::MainWindow* pWindow = fc::MainWindow::PeekInstance()) {
        bSaved = pWindow->UploadToMarketplace(sTitle, sTags, sDescription, !m_bPrivate, m_sThumbnailPath);
    }
    if (bSaved) {
        done(QDialog::Accepted);
    }
}

void QTSaveDialog::on_Public_clicked()
{
    m_bPrivate = false;
}

void QTSaveDialog::on_Private_clicked()
{
    m_bPrivate = true;
}
