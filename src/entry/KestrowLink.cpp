/*
 * Starts the external project program for the open document and keeps the document's link to a
 * project file. start() refuses the sample project, has a new document saved first, and finds the
 * executable under the registry installation values. It then lets chooseProject settle a project
 * path and a mode, which go with the document's path to a detached process. A newly chosen or
 * reassigned path is written into the document and marks it changed by the user. A chosen project
 * is opened read-only to see which document it already names, and its lock file is read to see
 * whether someone holds it.
 */
#include "entry/KestrowLink.h"

#include "common/MXVFileDialog.h"
#include "document/LockInfoFile.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVMainWindowInterface.h"
#include "document/NamedConnection.h"
#include "platform/ProcessList.h"
#include "platform/WinRegKey.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>

namespace {

const QString kTitle = QStringLiteral("Harventis Kestrow");
const QString kIcon = QStringLiteral(":/MXVMainWindow/Resources/Kestrow.ico");
const QString kProjectFilter = QStringLiteral("Kestrow Projekt (*.kst)");

// These texts share the translation context of the entry widget.
QString tr(const char* text)
{
    return QCoreApplication::translate("MXVEntryWidget", text);
}

QString linkedElsewhereText()
{
    return tr(
        "Sie können das aktuelle Dokument nicht mit dem ausgewählten Kestrow Projekt verbinden, da dieses "
        "Projekt bereits mit einem anderen Rivuvoroziz verbunden ist.\nEin Wechsel dieser Verbindung ist "
        "nicht möglich, da dies zu einem inkonsistenten Datenbestand in dem Kestrow Projekt führen würde.");
}

// The executable below an installation folder recorded under value; empty
// when the value or the file is missing.
QString installedExecutable(const QString& value, const QString& program)
{
    // Looked up under the current user only; a key that cannot be opened gives an empty path.
    WinRegKey key;
    if (key.open(HKEY_CURRENT_USER, KestrowLink::RegistryKey) != ERROR_SUCCESS)
        return QString();
    QString folder;
    if (key.readString(value, folder) != ERROR_SUCCESS || folder.isEmpty())
        return QString();
    // The folder's native separators are turned into slashes, then a fixed subfolder and the
    // program name are appended; a path that is not an existing file counts as no installation.
    const QString exe = QDir::fromNativeSeparators(folder) + QStringLiteral("/Kestrow/") + program;
    return QFileInfo(exe).isFile() ? exe : QString();
}

} // namespace

const QString KestrowLink::RegistryKey = QStringLiteral("Software\\Harventis\\Harventis");
const QString KestrowLink::FullInstallValue = QStringLiteral("InstallPathKW");
const QString KestrowLink::FreeInstallValue = QStringLiteral("InstallPathKW_Freeware");
const QString KestrowLink::DownloadPage = QStringLiteral("https://www.harventis.de/kestrow/download");

KestrowLink::KestrowLink(MXVDocument* document, QWidget* editor) : m_document(document), m_editor(editor) {}

// Every box built here carries the project program's window icon, whatever its parent or title.
QMessageBox::StandardButton
KestrowLink::showBox(QWidget* parent, MXVMessageBox::Icon icon, const QString& title, const QString& text,
                     QMessageBox::StandardButtons buttons,
                     const QMap<QMessageBox::StandardButton, QString>& buttonTexts, Qt::TextFormat format)
{
    MXVMessageBox::Request request;
    request.icon = icon;
    request.title = title;
    request.text = text;
    request.buttons = buttons;
    request.buttonTexts = buttonTexts;
    request.textFormat = format;
    request.windowIcon = kIcon;
    return MXVMessageBox::show(parent, request);
}

QMessageBox::StandardButton KestrowLink::tell(MXVMessageBox::Icon icon, const QString& text)
{
    // Short form: the main window as parent, the fixed title and the default buttons.
    return showBox(g_mainWindowWidget, icon, kTitle, text);
}

QString KestrowLink::findExecutable()
{
    // The full installation is preferred; the free one is tried only when the full one yields no
    // file.
    QString exe = installedExecutable(FullInstallValue, QStringLiteral("Kestrow.exe"));
    if (exe.isEmpty())
        exe = installedExecutable(FreeInstallValue, QStringLiteral("Kestrow Freeware.exe"));
    if (!exe.isEmpty())
        return exe;

    // Rich text makes the download link clickable; the empty return makes start() stop.
    const QString text =
        QStringLiteral("<p>%1</p>%2<br>%3 <a href=\"%4\"><span style=\"text-decoration: underline; "
                       "color:#0000ff;\">%5</span></a> %6")
            .arg(tr("Es wurde keine Installation der Harventis Kestrow Software gefunden."),
                 tr("Bitte installieren Sie die Harventis Kestrow Software."), tr("Sie können die Software"),
                 DownloadPage, tr("hier"), tr("als Freeware herunterladen."));
    showBox(g_mainWindowWidget, MXVMessageBox::Warning, kTitle, text, QMessageBox::Ok, {}, Qt::RichText);
    return QString();
}

// Returns ProjectUnreadable, ProjectFree or ProjectLinkedElsewhere. An open failure already shows
// its own error, so callers only need to report the linked-elsewhere case.
int KestrowLink::checkProject(const QString& projectPath)
{
    // Read-only: a project file is Kestrow's; a name that does not exist is
    // refused rather than created empty.
    NamedConnection connection(QStringLiteral("KWPROJECT"), projectPath,
                               QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!connection.isOpen()) {
        tell(MXVMessageBox::Critical, tr("Das Kestrow Projekt konnte nicht geöffnet werden.") +
                                          QLatin1Char('\n') + connection.errorText());
        return ProjectUnreadable;
    }
    int result = ProjectFree;
    {
        // The query lives in its own block so that it is destroyed before the connection at
        // return.
        QSqlQuery query(connection.db());
        query.prepare(QStringLiteral("SELECT value FROM meta WHERE key = ?"));
        query.addBindValue(QStringLiteral("siteJournalDatabasePath"));
        // A missing meta row or a failing query leaves the project free. Only a stored path that
        // differs from the document's path, compared as exact text, marks it as linked elsewhere.
        if (query.exec() && query.next() && query.value(0).toString() != m_document->filepath())
            result = ProjectLinkedElsewhere;
    }
    return result;
}

QStringList KestrowLink::arguments(int mode, const QString& project, const QString& diary)
{
    // Three flag-value pairs: the mode number, the project file and the document file.
    return {QStringLiteral("-connectmode"),
            QString::number(mode),
            QStringLiteral("-file"),
            project,
            QStringLiteral("-sitejournalfile"),
            diary};
}

// Drops the last three characters of the file name and appends kst. Example: /a/Bau.bb2 becomes
// /a/Bau.kst in the same folder.
QString KestrowLink::proposedProjectPath(const QString& diaryPath)
{
    const QFileInfo diary(diaryPath);
    QString name = diary.fileName();
    name.chop(3);
    return diary.dir().filePath(name + QStringLiteral("kst"));
}

QString KestrowLink::chooseProjectFile(const QString& caption, const QString& folder, const QString& fileName,
                                       bool forSaving, const QString& acceptLabel)
{
    MXVFileDialog::Request request;
    // AnyFile lets the user type a name that does not exist yet, for a new project.
    request.kind = MXVFileDialog::AnyFile;
    request.caption = caption;
    request.directory = QDir::toNativeSeparators(folder);
    request.filter = kProjectFilter;
    request.acceptMode = forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen;
    request.acceptLabel = acceptLabel;
    request.selectedFile = fileName;
    const MXVFileDialog::Answer answer = MXVFileDialog::run(m_editor, request);
    // Only the first chosen path is used; a cancelled dialog gives an empty string.
    return answer.accepted ? answer.paths.value(0) : QString();
}

// Returns true only when the user agreed, picked a name and the save succeeded. Only a failed save
// shows an error; other results end silently.
bool KestrowLink::saveNewDiary()
{
    const QMessageBox::StandardButton answer = showBox(
        g_mainWindowWidget, MXVMessageBox::Question, kTitle,
        tr("Das Dokument wurde noch nicht gespeichert.\nSie müssen das Dokument speichern, bevor Sie eine "
           "Verbindung zum Harventis Kestrow erstellen."),
        QMessageBox::Save | QMessageBox::Cancel);
    if (answer != QMessageBox::Save)
        return false;
    const QString name = getSaveFileName4Purpose(m_editor, tr("Datei speichern"), m_document->filepath(),
                                                 QStringLiteral("Rivuvoroziz (*.bb2)"), nullptr, {},
                                                 FileDialogPurposeDBSave, QStringLiteral(".bb2"));
    if (name.isEmpty())
        return false;
    switch (m_document->save(name)) {
    case MXVDocument::SaveDone:
        // The saved path is added to the recent files when a main window exists.
        if (g_mainWindow)
            g_mainWindow->addRecentFile(m_document->filepath());
        return true;
    case MXVDocument::SaveFailed:
        showBox(m_editor, MXVMessageBox::Critical, tr("Fehler"),
                tr("Beim Speichern des Dokuments ist ein Fehler aufgetreten!"));
        return false;
    default:
        return false;
    }
}

// Each check can end the start with false before anything is launched. The document must be on
// disk because its path is passed to the program and compared with the path a project names.
bool KestrowLink::start()
{
    if (!m_document)
        return false;
    if (m_document->isSampleProject()) {
        tell(MXVMessageBox::Information,
             tr("Das Starten des Harventis Kestrows ist für das Musterprojekt nicht möglich."));
        return false;
    }
    // A new document is first saved under a name the user picks; refusing ends the start.
    if (m_document->isNew() && !saveNewDiary())
        return false;
    if (m_document->filepath().isEmpty()) {
        showBox(m_editor, MXVMessageBox::Critical, tr("Fehler"),
                tr("Die Dokument-Datei wurde nicht gefunden!"));
        return false;
    }

    const QString exe = findExecutable();
    if (exe.isEmpty())
        return false;

    QString project;
    int mode = ModeLinkedProject;
    // chooseProject may have shown its own messages, so a false here needs no further message.
    if (!chooseProject(&project, &mode))
        return false;

    // A linked project is already stored, either from before or by reassignMissingProject. New and
    // assigned projects are stored here and mark the document changed.
    if (mode != ModeLinkedProject) {
        m_document->setKestrowDatabasePath(project);
        g_changedByUser = true;
    }
    // The program runs on its own; start() returns true once the launch is requested.
    QProcess::startDetached(QDir::toNativeSeparators(exe), arguments(mode, project, m_document->filepath()));
    return true;
}

// An unlinked document asks for a new or an existing project. A linked one uses its stored path,
// or a reassigned one when that file is gone, and its lock file must then show that it is not in
// use.
bool KestrowLink::chooseProject(QString* project, int* mode)
{
    const QString linked = m_document->getKestrowDatabasePath();
    if (linked.isEmpty())
        return chooseProjectForUnlinkedDiary(project, mode);

    *mode = ModeLinkedProject;
    // The mode stays linked even after a reassignment, because the reassignment already stored the
    // new path.
    if (QFileInfo::exists(linked))
        *project = linked;
    else if (!reassignMissingProject(linked, project))
        return false;
    return projectIsFree(*project);
}

bool KestrowLink::chooseProjectForUnlinkedDiary(QString* project, int* mode)
{
    const QString text = tr("Zuordnung der zum Rivuvoroziz gehörigen Kestrow-Projektdatei (.kst):\nKlicken "
                            "Sie auf 'Neues Projekt "
                            "erstellen', um eine neue Kestrow-Projektdatei zu erstellen.\nKlicken Sie auf "
                            "'Projekt zuordnen', um "
                            "dem Rivuvoroziz eine bestehende Kestrow-Projektdatei zuzuordnen.") +
                         QLatin1Char('\n');
    const QMessageBox::StandardButton answer = showBox(
        g_mainWindowWidget, MXVMessageBox::Question, kTitle, text,
        NewProjectButton | AssignProjectButton | QMessageBox::Cancel,
        {{NewProjectButton, tr("Neues Projekt erstellen")}, {AssignProjectButton, tr("Projekt zuordnen")}});

    // Both file dialogs open in the document's folder.
    const QFileInfo diary(m_document->filepath());
    // A new project is not checked, since the name may not exist yet; its proposed name is the
    // document's name with the project extension.
    if (answer == NewProjectButton) {
        *project = chooseProjectFile(
            tr("Dateinamen der neuen Kestrow-Projektdatei wählen"), diary.absolutePath(),
            QFileInfo(proposedProjectPath(diary.filePath())).fileName(), true, tr("Datei erstellen"));
        *mode = ModeNewProject;
        return !project->isEmpty();
    }
    if (answer != AssignProjectButton)
        return false;

    *project = chooseProjectFile(tr("Kestrow-Projektdatei wählen"), diary.absolutePath(), QString(), false,
                                 tr("Datei wählen"));
    if (project->isEmpty())
        return false;
    // checkProject already reported an unreadable project; only the linked-elsewhere case needs a
    // message here.
    const int check = checkProject(*project);
    if (check == ProjectLinkedElsewhere)
        tell(MXVMessageBox::Warning, linkedElsewhereText());
    *mode = ModeAssignedProject;
    return check == ProjectFree;
}

// Returns true with the project set only when a replacement file is chosen and free. Unlinking
// clears the stored path and still returns false, so nothing is launched this time.
bool KestrowLink::reassignMissingProject(const QString& missing, QString* project)
{
    const QString text =
        tr("Die dem Rivuvoroziz zugeordnete Kestrow-Projektdatei %1 wurde gelöscht, umbenannt oder in einen "
           "anderen Ordner verschoben.\nFalls die Kestrow-Projektdatei gelöscht wurde, klicken Sie auf "
           "'Zuordnung aufheben'.\nFalls die Kestrow-Projektdatei umbenannt oder verschoben wurde, klicken "
           "Sie "
           "auf 'Projekt neu zuordnen'.\nWählen Sie anschließend die Kestrow-Projektdatei aus.")
            .arg(QDir::toNativeSeparators(missing)) +
        QLatin1Char('\n');
    const QMessageBox::StandardButton answer =
        showBox(g_mainWindowWidget, MXVMessageBox::Warning, kTitle, text,
                UnlinkButton | ReassignButton | QMessageBox::Cancel,
                {{UnlinkButton, tr("Zuordnung aufheben")}, {ReassignButton, tr("Projekt neu zuordnen")}});
    if (answer == UnlinkButton) {
        m_document->removeKestrowDatabasePath();
        return false;
    }
    if (answer != ReassignButton)
        return false;

    // The dialog opens in the folder where the missing file was.
    const QString chosen =
        chooseProjectFile(tr("Kestrow-Projektdatei wählen"), QFileInfo(missing).absolutePath(), QString(),
                          false, tr("Datei wählen"));
    if (chosen.isEmpty())
        return false;
    const int check = checkProject(chosen);
    // Adds the steps for relinking from the project side, naming the chosen file.
    if (check == ProjectLinkedElsewhere) {
        const QString steps =
            tr("Falls Sie die Rivuvoroziz-Datei umbenannt oder in einen anderen Ordner verschoben haben, "
               "gehen Sie "
               "folgendermaßen vor:\n1. Starten Sie den Kestrow über das Desktop-Icon.\n2. Öffnen Sie das "
               "Kestrow "
               "Projekt %1.\n3. Starten Sie den Rivuvoroziz-Import.\n4. Wählen Sie die "
               "umbenannte/verschobene "
               "Rivuvoroziz-Datei aus.\n5. Speichern Sie das Kestrow Projekt.\n6. Klicken Sie erneut auf "
               "'Harventis Kestrow'")
                .arg(QDir::toNativeSeparators(chosen));
        tell(MXVMessageBox::Warning, linkedElsewhereText() + QStringLiteral("\n\n") + steps);
    }
    if (check != ProjectFree)
        return false;
    // Unlike the other choices, the new path is stored at once.
    m_document->setKestrowDatabasePath(chosen);
    g_changedByUser = true;
    *project = chosen;
    return true;
}

// The lock file sits beside the project with .udf appended; without a readable lock file the
// project counts as free.
bool KestrowLink::projectIsFree(const QString& project)
{
    QStringList lines;
    if (!LockInfoFile::read(project + QStringLiteral(".udf"), &lines, 5))
        return true;
    // A running holder keeps the project; raising another program's windows
    // has no portable form here, so nothing more happens.
    if (!lines.value(4).isEmpty() && ProcessList::isRunning(lines.value(4)))
        return false;
    // When the fifth line names no running process, the lock still blocks the project. The first
    // four lines fill the busy message as user, computer, date and time.
    showBox(g_mainWindowWidget, MXVMessageBox::Critical, tr("Datenbank in Bearbeitung"),
            tr("Die Datei konnte nicht geöffnet werden, da sie in Bearbeitung ist von\nUser: %1\nComputer: "
               "%2\nseit "
               "dem %3 %4 Uhr.")
                .arg(lines.value(0), lines.value(1), lines.value(2), lines.value(3)));
    return false;
}
