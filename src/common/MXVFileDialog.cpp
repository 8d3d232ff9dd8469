/*
 * Wraps every file and folder dialog. The 4Purpose functions turn a purpose into a start folder
 * from the settings, build a Request, pass it to run, and store the folder of the chosen path back
 * under the purpose's key. run adds the default suffix to save answers and asks about replacing,
 * showing the dialog again on No; showDialog hands the request to the installed responder or calls
 * the matching QFileDialog function. Keys are "fileDialogPaths/" plus settingsKey, except for
 * Google Drive, which reads a fixed key and stores nothing.
 */
#include "common/MXVFileDialog.h"

#include "common/CBtSettings.h"
#include "common/MXVMessageBox.h"
#include "common/ProgressBox.h"
#include "common/SettingsKeys.h"
#include "common/WaitCursor.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QVariant>

namespace {

// Prefix, slash included, that turns a purpose's key into its full settings key, e.g.
// "fileDialogPaths/DBOpenPath".
const QString kGroup = QStringLiteral("fileDialogPaths/");

// A single-path answer counts as accepted only when the path is non-empty, since the static
// QFileDialog functions return an empty string on cancel.
MXVFileDialog::Answer answerFromPath(const QString& path)
{
    MXVFileDialog::Answer answer;
    answer.accepted = !path.isEmpty();
    if (answer.accepted)
        answer.paths << path;
    return answer;
}

// The start folder joined with a proposed name, when the caller gave one.
QString startPath(int purpose, const QString& name)
{
    // The test is isNull, so only a null name gives the bare folder; a name such as "Bericht.pdf"
    // is joined to the absolute start folder and then given native separators.
    const QDir start = getStartDirectory4Purpose(purpose);
    return QDir::toNativeSeparators(name.isNull() ? start.path() : start.absoluteFilePath(name));
}

// SaveFileName, or AnyFile in save mode; only these get the suffix mending in run.
bool isSaveDialog(const MXVFileDialog::Request& request)
{
    return request.kind == MXVFileDialog::SaveFileName ||
           (request.kind == MXVFileDialog::AnyFile && request.acceptMode == QFileDialog::AcceptSave);
}

// Copies the caller's current filter into the request and writes the dialog's choice back only
// when accepted, so a cancel leaves *selectedFilter unchanged; selectedFilter may be null.
MXVFileDialog::Answer runWithFilter(QWidget* parent, MXVFileDialog::Kind kind, const QString& caption,
                                    const QString& directory, const QString& filter, QString* selectedFilter,
                                    QFileDialog::Options options, const QString& defaultSuffix = QString())
{
    MXVFileDialog::Request request;
    request.defaultSuffix = defaultSuffix;
    request.kind = kind;
    request.caption = caption;
    request.directory = directory;
    request.filter = filter;
    if (selectedFilter)
        request.selectedFilter = *selectedFilter;
    request.options = options;
    const MXVFileDialog::Answer answer = MXVFileDialog::run(parent, request);
    if (selectedFilter && answer.accepted)
        *selectedFilter = answer.selectedFilter;
    return answer;
}

} // namespace

// A function-local static exists from its first use, whatever the order of static initialisation;
// it stays empty until a responder is installed.
MXVFileDialog::Responder& MXVFileDialog::responder()
{
    static Responder r;
    return r;
}

void MXVFileDialog::setResponder(Responder r)
{
    responder() = std::move(r);
}

bool MXVFileDialog::hasResponder()
{
    return bool(responder());
}

// Returns path unchanged when either argument is empty or the name already has a suffix;
// ("a/Bericht", "bb2") and ("a/Bericht", ".bb2") both give "a/Bericht.bb2", and ("a/Bericht.",
// "bb2") gives the same.
QString MXVFileDialog::withDefaultSuffix(const QString& path, const QString& suffix)
{
    if (path.isEmpty() || suffix.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    QString dotted = suffix.startsWith(QLatin1Char('.')) ? suffix : QLatin1Char('.') + suffix;
    // "Name." has an empty suffix too: its dot is the suffix's.
    if (path.endsWith(QLatin1Char('.')))
        dotted.remove(0, 1);
    return path + dotted;
}

MXVFileDialog::Answer MXVFileDialog::run(QWidget* parent, const Request& request)
{
    // The desktop's save dialog may hand back a name without the suffix the
    // filter names; the suffix is added here, and replacing a file of the name
    // so made is asked for here, since the dialog asked about another name.
    const bool mendSuffix = !request.defaultSuffix.isEmpty() && isSaveDialog(request);
    // Repeats only when a mended name already exists and the user answers No; the same request is
    // shown again so another name can be picked.
    for (;;) {
        Answer answer = showDialog(parent, request);
        // Passes through untouched when no suffix is asked for, the dialog was cancelled or it
        // returned no path.
        if (!mendSuffix || !answer.accepted || answer.paths.isEmpty())
            return answer;
        const QString chosen = answer.paths.first();
        const QString mended = withDefaultSuffix(chosen, request.defaultSuffix);
        // A name that already had a suffix is returned as chosen, with no question here.
        if (mended == chosen)
            return answer;
        answer.paths.first() = mended;
        // A mended name that does not exist yet needs no question.
        if (!QFileInfo::exists(mended))
            return answer;
        // No is the default button, so Enter keeps the file and brings the dialog back.
        const QMessageBox::StandardButton replace = MXVMessageBox::question(
            parent, request.caption,
            QCoreApplication::translate("MXVFileDialog",
                                        "Die Datei %1 existiert bereits.\nMöchten Sie sie ersetzen?")
                .arg(QDir::toNativeSeparators(mended)),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (replace == QMessageBox::Yes)
            return answer;
    }
}

MXVFileDialog::Answer MXVFileDialog::showDialog(QWidget* parent, const Request& request)
{
    // The dialog shows the normal pointer, also while a responder answers it,
    // and no progress box of the work stands over it.
    const CursorStandAside aside;
    // Both guards last for the whole call, the responder's answer included, and are released on
    // return.
    const QuestionShown question;
    if (responder())
        return responder()(request);

    // Starts as the caller's filter, so kinds that take no filter, such as ExistingDirectory,
    // return it unchanged.
    QString selected = request.selectedFilter;
    Answer answer;
    switch (request.kind) {
    case ExistingDirectory:
        answer = answerFromPath(
            QFileDialog::getExistingDirectory(parent, request.caption, request.directory, request.options));
        break;
    case OpenFileName:
        answer = answerFromPath(QFileDialog::getOpenFileName(parent, request.caption, request.directory,
                                                             request.filter, &selected, request.options));
        break;
    case SaveFileName:
        answer = answerFromPath(QFileDialog::getSaveFileName(parent, request.caption, request.directory,
                                                             request.filter, &selected, request.options));
        break;
    case OpenFileNames:
        answer.paths = QFileDialog::getOpenFileNames(parent, request.caption, request.directory,
                                                     request.filter, &selected, request.options);
        answer.accepted = !answer.paths.isEmpty();
        break;
    // A dialog object is used here for the file mode, view mode, accept label and preselected file
    // set below.
    case ExistingFile: {
        QFileDialog dialog(parent, request.caption, request.directory, request.filter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOptions(request.options);
        if (!request.selectedFilter.isEmpty())
            dialog.selectNameFilter(request.selectedFilter);
        answer.accepted = dialog.exec() == QDialog::Accepted;
        if (answer.accepted)
            answer.paths = dialog.selectedFiles();
        // Read even when cancelled; runWithFilter copies it back only for an accepted answer.
        selected = dialog.selectedNameFilter();
        break;
    }
    case AnyFile: {
        QFileDialog dialog(parent, request.caption, request.directory, request.filter);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setViewMode(QFileDialog::List);
        dialog.setAcceptMode(request.acceptMode);
        dialog.setOptions(request.options);
        if (!request.acceptLabel.isEmpty())
            dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
        if (!request.selectedFile.isEmpty())
            dialog.selectFile(request.selectedFile);
        answer.accepted = dialog.exec() == QDialog::Accepted;
        if (answer.accepted)
            answer.paths = dialog.selectedFiles();
        // An accepted dialog with no selected file counts as cancelled.
        answer.accepted = answer.accepted && !answer.paths.isEmpty();
        selected = dialog.selectedNameFilter();
        break;
    }
    }
    answer.selectedFilter = selected;
    return answer;
}

// Purposes outside 1 to 7, Google Drive included, fall to the default and get an empty key, which
// storeDirectory4Purpose takes as storing nothing.
QString MXVFileDialog::settingsKey(int purpose)
{
    switch (purpose) {
    case FileDialogPurposeDBOpen:
        return QStringLiteral("DBOpenPath");
    case FileDialogPurposeDBSave:
        return QStringLiteral("DBSavePath");
    case FileDialogPurposeDocumentAdd:
        return QStringLiteral("documentAddPath");
    case FileDialogPurposeImportExport:
        return QStringLiteral("importExportPath");
    case FileDialogPurposeImageAdd:
        return QStringLiteral("imageAddPath");
    case FileDialogPurposeImageAddDirectory:
        return QStringLiteral("imageAddDirectoryPath");
    case FileDialogPurposeReportExchangeFile:
        return QStringLiteral("reportExchangeFilePath");
    default:
        return QString();
    }
}

QString MXVFileDialog::defaultDirectory()
{
    QVariant value;
    // Never written by the program; an administrator may preset it.
    if (CBtSettings::readValue(QLatin1String(SettingsKeys::CurrentDirectory), value))
        return value.toString();
    // The documents folder is taken only when it is known and exists as a folder; otherwise the
    // home folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QDir getStartDirectory4Purpose(int purpose)
{
    QString path = MXVFileDialog::defaultDirectory();
    QString key;
    // Google Drive reads a full key outside the group, other purposes read under kGroup, and
    // purposes without a key keep the default folder.
    if (purpose == FileDialogPurposeGoogleDrive)
        key = QStringLiteral("syncCloud/activeGDriveFolder");
    else if (!MXVFileDialog::settingsKey(purpose).isEmpty())
        key = kGroup + MXVFileDialog::settingsKey(purpose);

    QVariant value;
    // An empty stored folder would start the dialog in the process's working folder.
    if (!key.isEmpty() && CBtSettings::readValue(key, value) && !value.toString().isEmpty())
        path = value.toString();
    // A stored "C:/Daten" becomes "C:\Daten" on Windows; on other systems the separators stay.
    return QDir(QDir::toNativeSeparators(path));
}

void storeDirectory4Purpose(const QString& path, int purpose, bool isFolder)
{
    // Nothing is stored for an empty path, as from a cancelled dialog, or for a purpose without a
    // key.
    const QString key = MXVFileDialog::settingsKey(purpose);
    if (path.isEmpty() || key.isEmpty())
        return;
    const QFileInfo info(path);
    // isFolder keeps the chosen folder itself; for a file its folder is stored, so
    // "/home/u/x/Bericht.pdf" stores "/home/u/x".
    const QString folder = isFolder ? info.absoluteFilePath() : info.absolutePath();
    // Stored with forward slashes; getStartDirectory4Purpose turns them back into native ones.
    CBtSettings::writeValue(kGroup + key, QDir::fromNativeSeparators(folder));
}

QString getExistingDirectory4Purpose(QWidget* parent, const QString& caption, QFileDialog::Options options,
                                     int purpose)
{
    // A null subPath makes startPath return the bare start folder.
    return getExistingSubDirectory4Purpose(parent, caption, QString(), options, purpose);
}

QString getExistingSubDirectory4Purpose(QWidget* parent, const QString& caption, const QString& subPath,
                                        QFileDialog::Options options, int purpose)
{
    MXVFileDialog::Request request;
    request.kind = MXVFileDialog::ExistingDirectory;
    request.caption = caption;
    request.directory = startPath(purpose, subPath);
    request.options = options;
    // value(0) is empty on cancel; storeDirectory4Purpose ignores that, and the caller receives it
    // as the answer.
    const QString folder = MXVFileDialog::run(parent, request).paths.value(0);
    storeDirectory4Purpose(folder, purpose, true);
    return folder;
}

QString getOpenFileName4Purpose(QWidget* parent, const QString& caption, const QString& fileName,
                                const QString& filter, QString* selectedFilter, QFileDialog::Options options,
                                int purpose)
{
    const QString file = runWithFilter(parent, MXVFileDialog::OpenFileName, caption,
                                       startPath(purpose, fileName), filter, selectedFilter, options)
                             .paths.value(0);
    // Only the folder of the chosen file is remembered.
    storeDirectory4Purpose(file, purpose, false);
    return file;
}

QStringList getOpenFileNames4Purpose(QWidget* parent, const QString& caption, const QString& fileName,
                                     const QString& filter, QString* selectedFilter,
                                     QFileDialog::Options options, int purpose)
{
    const QStringList files = runWithFilter(parent, MXVFileDialog::OpenFileNames, caption,
                                            startPath(purpose, fileName), filter, selectedFilter, options)
                                  .paths;
    // The folder of the first chosen file is remembered; with no files, value(0) is empty and
    // nothing is stored.
    storeDirectory4Purpose(files.value(0), purpose, false);
    return files;
}

QString getSaveFileName4Purpose(QWidget* parent, const QString& caption, const QString& fileName,
                                const QString& filter, QString* selectedFilter, QFileDialog::Options options,
                                int purpose, const QString& defaultSuffix)
{
    // defaultSuffix reaches run through runWithFilter, so the returned name may end in a suffix
    // the user did not type.
    const QString file =
        runWithFilter(parent, MXVFileDialog::SaveFileName, caption, startPath(purpose, fileName), filter,
                      selectedFilter, options, defaultSuffix)
            .paths.value(0);
    storeDirectory4Purpose(file, purpose, false);
    return file;
}

QString selectExistingFile4Purpose(bool* cancelled, QWidget* parent, const QString& caption,
                                   const QString& filter, QFileDialog::Options options, int purpose)
{
    MXVFileDialog::Request request;
    request.kind = MXVFileDialog::ExistingFile;
    request.caption = caption;
    // Unlike the other functions, the start is the absolute folder in Qt's own separators, with no
    // proposed name.
    request.directory = getStartDirectory4Purpose(purpose).absolutePath();
    request.filter = filter;
    request.options = options;
    const MXVFileDialog::Answer answer = MXVFileDialog::run(parent, request);

    QString file;
    // The path is made absolute and given native separators; an accepted answer without paths
    // gives an empty file with *cancelled false.
    if (answer.accepted && !answer.paths.isEmpty())
        file = QDir::toNativeSeparators(QFileInfo(answer.paths.first()).absoluteFilePath());
    // cancelled may be null.
    if (cancelled)
        *cancelled = !answer.accepted;
    storeDirectory4Purpose(file, purpose, false);
    return file;
}
