/*
 * Runs the file and folder choosers through a replaceable presenter, with Qt's dialogs as the
 * default. Each Choose function freezes the render loop, asks the presenter and returns its
 * answer, empty when the user cancels. Save paths are completed in two places: in SaveFileDialog
 * before it closes, and in CompletedSavePath for a presenter that answers with a bare name. The
 * second pass leaves a path with a listed extension alone, so the same replacement is not asked
 * about twice.
 */
#include "sys/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

#include "core/OpenGLManager.h"
#include "sys/ModalBoxes.h"

namespace fc {

namespace {

QString ReplaceQuestion(const QString& sPath)
{
    return QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(sPath).fileName());
}

// Qt's save dialog leaves a name typed without an extension as it is, and
// asks before replacing the file of that bare name. This one completes the
// name with the chosen filter's extension before it closes, so that the
// replace question names the file that would be written, and "No" leaves
// the dialog open as Qt's own question does.
class SaveFileDialog : public QFileDialog
{
public:
    SaveFileDialog(QWidget* pParent, const QString& sTitle, const QString& sFolder, const QString& sFilter)
        : QFileDialog(pParent, sTitle, sFolder, sFilter), m_sFilterList(sFilter)
    {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
    }

    // The path to save to, once the dialog was accepted.
    QString ChosenPath() const { return m_sCompleted.isEmpty() ? selectedFiles().value(0) : m_sCompleted; }

protected:
    void accept() override
    {
        // ChosenPath prefers this member, so a value from an earlier run must not hide a new
        // choice.
        m_sCompleted.clear();
        const QStringList vFiles = selectedFiles();
        // Several files or a folder are left to Qt's own accept, as is a name that needs no
        // completion, for which Qt asks its own replace question.
        if (vFiles.size() == 1 && !QFileInfo(vFiles.front()).isDir()) {
            const QString sCompleted = WithChosenFilterExtension(vFiles.front(), m_sFilterList, selectedNameFilter());
            if (sCompleted != vFiles.front()) {
                const QFileInfo completed(sCompleted);
                if (completed.isDir()) {
                    QMessageBox::warning(this, windowTitle(),
                                         QFileDialog::tr("%1 is a folder.").arg(completed.fileName()));
                    return;
                }
                // Only an explicit Yes goes on. "No" is the default button, and dismissing the box
                // counts as a refusal.
                if (completed.exists() &&
                    QMessageBox::warning(this, windowTitle(), ReplaceQuestion(sCompleted),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
                    return;
                }
                m_sCompleted = sCompleted;
                // Goes past QFileDialog::accept, which would look at the bare name still typed in
                // the dialog and might ask about that file instead.
                QDialog::accept();
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    QString m_sFilterList;
    QString m_sCompleted;
};

QString RunSaveFileDialog(QWidget* pParent, const QString& sTitle, const QString& sFolder, const QString& sFilter,
                          QString* pSelectedFilter)
{
    SaveFileDialog dialog(pParent, sTitle, sFolder, sFilter);
    // An empty filter text leaves the dialog's own initial selection in place.
    if (pSelectedFilter != nullptr && !pSelectedFilter->isEmpty()) {
        dialog.selectNameFilter(*pSelectedFilter);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return QString();
    }
    // Written only after acceptance, so cancelling leaves the caller's filter as it was.
    if (pSelectedFilter != nullptr) {
        *pSelectedFilter = dialog.selectedNameFilter();
    }
    return dialog.ChosenPath();
}

class QtFileDialogs : public IFileDialogPresenter
{
public:
    QString GetOpenFileName(QWidget* pParent, const QString& sTitle, const QString& sFolder,
                            const QString& sFilter) override
    {
        return QFileDialog::getOpenFileName(pParent, sTitle, sFolder, sFilter);
    }
    QString GetSaveFileName(QWidget* pParent, const QString& sTitle, const QString& sFolder,
                            const QString& sFilter) override
    {
        return RunSaveFileDialog(pParent, sTitle, sFolder, sFilter, nullptr);
    }
    QString GetSaveFileNameAndFilter(QWidget* pParent, const QString& sTitle, const QString& sFolder,
                                     const QString& sFilter, QString& sSelectedFilter) override
    {
        return RunSaveFileDialog(pParent, sTitle, sFolder, sFilter, &sSelectedFilter);
    }
    QStringList GetOpenFileNames(QWidget* pParent, const QString& sTitle, const QString& sFolder,
                                 const QString& sFilter) override
    {
        return QFileDialog::getOpenFileNames(pParent, sTitle, sFolder, sFilter);
    }
    QString GetExistingFolder(QWidget* pParent, const QString& sTitle) override
    {
        QFileDialog dialog(pParent, sTitle);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return QString();
        }
        return dialog.selectedFiles().first();
    }
};

// Hands out the pointer itself by reference so that SetFileDialogPresenter can assign it. Null
// selects Qt's dialogs.
IFileDialogPresenter*& InstalledPresenter()
{
    static IFileDialogPresenter* s_pPresenter = nullptr;
    return s_pPresenter;
}

IFileDialogPresenter& Presenter()
{
    static QtFileDialogs s_Dialogs;
    return InstalledPresenter() != nullptr ? *InstalledPresenter() : s_Dialogs;
}

// The patterns of one filter: those between its last parentheses, or the
// whole text when it has none ("*.obj" and "OBJ (*.obj *.OBJ)").
QStringList FilterPatterns(const QString& sFilter)
{
    const QString sTrimmed = sFilter.trimmed();
    QString sPatterns = sTrimmed;
    const int nOpen = sTrimmed.lastIndexOf(QLatin1Char('('));
    if (nOpen >= 0 && sTrimmed.endsWith(QLatin1Char(')'))) {
        // For "OBJ (*.obj *.OBJ)" the size is 17 and the parenthesis is at 4, so this takes 11
        // characters from position 5: "*.obj *.OBJ".
        sPatterns = sTrimmed.mid(nOpen + 1, sTrimmed.size() - nOpen - 2);
    }
    return sPatterns.split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts);
}

// The extension of a "*.ext" pattern; empty for one that takes other names.
QString PatternExtension(const QString& sPattern)
{
    // The size test rejects a bare "*.", which has no extension. "*.tar.gz" gives "tar.gz".
    if (!sPattern.startsWith(QLatin1String("*.")) || sPattern.size() < 3) {
        return QString();
    }
    const QString sExtension = sPattern.mid(2);
    for (const QChar c : sExtension) {
        // A wildcard in the extension, as in "*.*", names no single extension that could be
        // appended.
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[')) {
            return QString();
        }
    }
    return sExtension;
}

// The render loop stays frozen while the dialog's nested loop runs.
class FrozenRenderLoop
{
public:
    FrozenRenderLoop() { OpenGLManager::Get()->RequestFreezeRenderLoop(); }
    ~FrozenRenderLoop() { OpenGLManager::Get()->UnfreezeRenderLoop(); }
};

}  // namespace

// Returns the earlier presenter so that the caller can put it back. Ownership stays with the
// caller: the pointer is never deleted here, and the object must live for as long as it is
// installed.
IFileDialogPresenter* SetFileDialogPresenter(IFileDialogPresenter* pPresenter)
{
    IFileDialogPresenter* pPrevious = InstalledPresenter();
    InstalledPresenter() = pPresenter;
    return pPrevious;
}

QString ChooseOpenFileName(QWidget* pParent, const QString& sTitle, const QString& sFolder, const QString& sFilter)
{
    FrozenRenderLoop frozen;
    return Presenter().GetOpenFileName(pParent, sTitle, sFolder, sFilter);
}

namespace {

// The path a save dialog answered, completed with the chosen filter's
// extension. A dialog that gave the bare name asked (if at all) about the
// file of that name, so replacing the completed one is asked here; empty
// when the user does not agree.
QString CompletedSavePath(const QString& sTitle, const QString& sPath, const QString& sFilter,
                          const QString& sChosenFilter)
{
    const QString sCompleted = WithChosenFilterExtension(sPath, sFilter, sChosenFilter);
    // An unchanged path was already the dialog's to ask about, and a completed one that names no
    // existing file replaces nothing.
    if (sCompleted == sPath || !QFileInfo::exists(sCompleted)) {
        return sCompleted;
    }
    const int nAnswer = ShowModalChoiceBox(sTitle, ReplaceQuestion(sCompleted),
                                           QStringList{QFileDialog::tr("Yes"), QFileDialog::tr("No")}, false,
                                           ModalIconWarning);
    // Index 0 is "Yes". Any other answer becomes an empty path, which callers see as a cancelled
    // dialog.
    return nAnswer == 0 ? sCompleted : QString();
}

}  // namespace

// An extension from any listed filter is accepted, not only the chosen one's; otherwise the chosen
// filter's first extension is appended. With "OBJ (*.obj);;STL (*.stl)" and the STL filter chosen,
// "part" becomes "part.stl", "part.OBJ" stays, and "part.v2" becomes "part.v2.stl".
QString WithChosenFilterExtension(const QString& sPath, const QString& sFilterList, const QString& sChosenFilter)
{
    const QString sName = QFileInfo(sPath).fileName();
    // A path that ends in a slash has no file name to complete.
    if (sName.isEmpty()) {
        return sPath;
    }
    const QStringList vFilters = sFilterList.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    for (const QString& sFilter : vFilters) {
        for (const QString& sPattern : FilterPatterns(sFilter)) {
            const QString sExtension = PatternExtension(sPattern);
            // The size test wants at least one character before the dot. The name ".obj" has 4
            // characters, not more than 3 + 1, so it does not count as having the extension.
            if (!sExtension.isEmpty() &&
                sName.endsWith(QLatin1Char('.') + sExtension, Qt::CaseInsensitive) &&
                sName.size() > sExtension.size() + 1) {
                return sPath;
            }
        }
    }
    QString sChosen;
    for (const QString& sFilter : vFilters) {
        if (sFilter.trimmed() == sChosenFilter.trimmed()) {
            sChosen = sFilter;
        }
    }
    // An empty or unknown choice falls back to the first filter of the list.
    if (sChosen.isEmpty() && !vFilters.isEmpty()) {
        sChosen = vFilters.front();
    }
    const QStringList vPatterns = FilterPatterns(sChosen);
    if (vPatterns.isEmpty()) {
        return sPath;
    }
    // One pattern without a fixed extension is enough to keep the typed name as it is.
    for (const QString& sPattern : vPatterns) {
        if (PatternExtension(sPattern).isEmpty()) {
            // The filter takes other names too ("All files (*)").
            return sPath;
        }
    }
    const QString sExtension = PatternExtension(vPatterns.front());
    // A trailing dot is reused: "part." becomes "part.stl", not "part..stl".
    return sPath.endsWith(QLatin1Char('.')) ? sPath + sExtension : sPath + QLatin1Char('.') + sExtension;
}

QString ChooseSaveFileName(QWidget* pParent, const QString& sTitle, const QString& sFolder, const QString& sFilter)
{
    // Lives until the function returns, so the render loop also stays frozen during the replace
    // question in CompletedSavePath.
    FrozenRenderLoop frozen;
    const QString sPath = Presenter().GetSaveFileName(pParent, sTitle, sFolder, sFilter);
    // This overload does not learn which filter was chosen, so a name still without a listed
    // extension is completed from the first filter.
    return sPath.isEmpty() ? sPath : CompletedSavePath(sTitle, sPath, sFilter, QString());
}

// sSelectedFilter works both ways: it goes in as the filter to preselect, and the presenter's
// choice in it then decides the extension.
QString ChooseSaveFileName(QWidget* pParent, const QString& sTitle, const QString& sFolder, const QString& sFilter,
                           QString& sSelectedFilter)
{
    FrozenRenderLoop frozen;
    const QString sPath = Presenter().GetSaveFileNameAndFilter(pParent, sTitle, sFolder, sFilter, sSelectedFilter);
    return sPath.isEmpty() ? sPath : CompletedSavePath(sTitle, sPath, sFilter, sSelectedFilter);
}

QStringList ChooseOpenFileNames(QWidget* pParent, const QString& sTitle, const QString& sFolder,
                                const QString& sFilter)
{
    FrozenRenderLoop frozen;
    return Presenter().GetOpenFileNames(pParent, sTitle, sFolder, sFilter);
}

QString ChooseFolder(QWidget* pParent, const QString& sTitle)
{
    FrozenRenderLoop frozen;
    return Presenter().GetExistingFolder(pParent, sTitle);
}

}  // namespace fc
