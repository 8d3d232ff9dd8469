// First import of a diary that another device put into the cloud folder: a
// whole diary file is copied into a local folder, a report exchange file of
// the app opens its synchronised diary or becomes a new local diary. Either
// way the diary is automatically synchronised afterwards.
#include "app/MXVMainWindow.h"

#include "common/MXVFileDialog.h"
#include "common/MXVMessageBox.h"
#include "common/WaitCursor.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "sync/CloudCopy.h"
#include "sync/FirstImport.h"

#include "ui_MXVMainWindow.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

namespace {

// The window icon of every box of this first import, and of the copy notice.
const char* const FirstImportIcon = ":/MXVMainWindow/Resources/3 Synch/05-synchronisieren-erstimport.ico";

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// A box of the first import: its own icon and, unless changed, its title.
MXVMessageBox::Request firstImportBox(MXVMessageBox::Icon icon, const QString& text)
{
    MXVMessageBox::Request request;
    request.icon = icon;
    // A free function has no tr, so the text is translated in the window's context and shares its
    // translations.
    request.title = QCoreApplication::translate("MXVMainWindow", "Automatische Synchronisation");
    request.text = text;
    request.windowIcon = QLatin1String(FirstImportIcon);
    return request;
}

} // namespace

void MXVMainWindow::on_actionSyncNewCloudFile_triggered()
{
    MXVMessageBox::Request intro = firstImportBox(
        MXVMessageBox::Question,
        tr("Sie können ein neues Rivuvoroziz von einem anderen Gerät über zwei Wege synchronisieren:\n\n1. "
           "Sie "
           "wählen die Rivuvorozizdatei (.bb2), die Sie mit der App in die Cloud hochgeladen haben "
           "(Import-Export-Modus).\n\n2. Sie wählen die Austauschdatei (.bed), die Sie aus der App per Cloud "
           "exportiert haben (Bericht-Export-Modus).\n\nIn beiden Fällen wird auf diesem Computer ein neues "
           "Rivuvoroziz mit den vorhandenen Inhalten erstellt und für künftige automatische "
           "Synchronisationen angemeldet."));
    intro.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    intro.defaultButton = QMessageBox::Ok;
    intro.buttonTexts.insert(QMessageBox::Ok, tr("Weiter"));
    intro.buttonTexts.insert(QMessageBox::Cancel, tr("Abbrechen"));
    // Any answer other than Weiter ends the command before anything is chosen.
    if (MXVMessageBox::show(this, intro) != QMessageBox::Ok)
        return;

    const QString cloudFolder = getCloudSyncDir(false);
    // With no cloud folder there is nothing to import, and the command ends here without a further
    // message.
    if (cloudFolder.isEmpty())
        return;

    MXVFileDialog::Request choice;
    choice.kind = MXVFileDialog::OpenFileName;
    choice.caption = tr("Datei auswählen");
    choice.directory = native(cloudFolder);
    choice.filter = tr("Rivuvoroziz (*.bb2 *.bed)");
    const MXVFileDialog::Answer answer = MXVFileDialog::run(this, choice);
    // A cancelled dialog, or an empty first path, ends the command.
    if (!answer.accepted || answer.paths.isEmpty() || answer.paths.first().isEmpty())
        return;
    const QString file = answer.paths.first();

    // Only a file of the cloud folder itself: the app neither reads nor
    // writes its subfolders.
    if (!FirstImport::liesDirectlyIn(file, cloudFolder)) {
        MXVMessageBox::critical(
            this, tr("Cloud Fehler"),
            tr("Sie müssen eine Datei aus dem Cloud-Ordner %1 wählen.\nDer Vorgang wird abgebrochen.")
                .arg(native(cloudFolder)));
        return;
    }
    const QString suffix = QFileInfo(file).suffix();
    // The suffixes are compared exactly. A file matching neither ends the command without a
    // message.
    if (suffix == QLatin1String("bb2"))
        importFirstDiaryFile(file);
    else if (suffix == QLatin1String("bed"))
        importFirstExchangeFile(file, cloudFolder);
}

// --- the local folder --------------------------------------------------------------------

QString MXVMainWindow::chooseFirstImportFolder(int purpose)
{
    // Repeats until the user picks a folder outside the cloud root or cancels. Cancelling returns
    // an empty string. The cloud root is computed again on each pass.
    for (;;) {
        const QString folder = getExistingDirectory4Purpose(this, tr("Automatische Synchronisation"),
                                                            QFileDialog::ShowDirsOnly, purpose);
        if (folder.isEmpty())
            return QString();
        const QString root = FirstImport::cloudRoot(getCloudSyncDir(false));
        if (!FirstImport::isInsideCloudRoot(folder, root))
            return folder;
        MXVMessageBox::Request request =
            firstImportBox(MXVMessageBox::Information, tr("Sie müssen einen lokalen Ordner außerhalb des "
                                                          "Cloud-Ordners wählen.\nWenn Sie das Rivuvoroziz "
                                                          "mit anderen PCs synchronisieren wollen, führen "
                                                          "Sie den Erst-Import des Rivuvorozizs per Cloud "
                                                          "auf jedem beteiligten PC aus."));
        request.buttons = QMessageBox::Ok | QMessageBox::Cancel;
        // OK opens the folder dialog again. Cancel or closing the box gives an empty result.
        if (MXVMessageBox::show(this, request) != QMessageBox::Ok)
            return QString();
    }
}

QString MXVMainWindow::resolveFirstImportClash(const QString& folder, const QString& name, int purpose,
                                               const std::function<QString(const QString& target)>& clashText,
                                               bool* replace)
{
    *replace = false;
    // For example, folder "C:/Docs/" and name "Nord.bb2" give C:/Docs/Nord.bb2 after cleanPath,
    // shown with native separators.
    QString target = native(QDir::cleanPath(folder + QLatin1Char('/') + name));
    // Loops until the path is free or the user decides. Yes returns the existing path with replace
    // set. No asks for another folder under the same name.
    while (QFileInfo::exists(target)) {
        MXVMessageBox::Request request = firstImportBox(MXVMessageBox::Warning, clashText(target));
        request.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        request.buttonTexts.insert(QMessageBox::Yes, tr("Datei ersetzen"));
        request.buttonTexts.insert(QMessageBox::No, tr("Anderen Ordner wählen"));
        request.buttonTexts.insert(QMessageBox::Cancel, tr("Abbrechen"));
        const QMessageBox::StandardButton answer = MXVMessageBox::show(this, request);
        if (answer == QMessageBox::Yes) {
            *replace = true;
            return target;
        }
        // Cancel, or closing the box, gives an empty result.
        if (answer != QMessageBox::No)
            return QString();
        // A folder chosen here is taken as it is.
        const QString other = getExistingDirectory4Purpose(this, tr("Automatische Synchronisation"),
                                                           QFileDialog::ShowDirsOnly, purpose);
        if (other.isEmpty())
            return QString();
        target = native(QDir::cleanPath(other + QLatin1Char('/') + name));
    }
    return target;
}

// --- a diary file -----------------------------------------------------------------------

void MXVMainWindow::importFirstDiaryFile(const QString& cloudFile)
{
    const QString title = tr("Automatische Synchronisation");
    // A cloud file that is already listed for automatic synchronisation is not imported a second
    // time.
    if (isAutoSyncFile(cloudFile)) {
        MXVMessageBox::information(this, title,
                                   tr("Synchronisation ist für dieses Dokument bereits eingeschaltet."));
        return;
    }
    MXVMessageBox::Request request = firstImportBox(
        MXVMessageBox::Information,
        tr("Das Dokument wird in einen lokalen Ordner kopiert und steht dort zur Bearbeitung zur "
           "Verfügung.\nBearbeiten Sie immer die Datei in diesem Ordner und nie im Cloud-Ordner!\n"
           "Stellen Sie sicher, dass das Dokument nie gleichzeitig auf beiden Geräten bearbeitet wird, "
           "da sonst ein Konflikt auftritt.\n\nVorgang fortsetzen?"));
    request.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    if (MXVMessageBox::show(this, request) != QMessageBox::Ok)
        return;
    // Only a pointer to the dialog that follows.
    request.text = tr("Wählen Sie im folgenden Dialog den Ordner, in dem Sie das Dokument bearbeiten und "
                      "speichern wollen.\n");
    // This box is only a pointer to the next dialog, so its answer is not used.
    MXVMessageBox::show(this, request);

    const QString chosen = chooseFirstImportFolder(FileDialogPurposeDBOpen);
    if (chosen.isEmpty())
        return;
    const QString name = QFileInfo(cloudFile).fileName();
    bool replace = false;
    const QString target = resolveFirstImportClash(
        chosen, name, FileDialogPurposeDBOpen,
        [](const QString& existing) { return tr("%1 besteht bereits.\n").arg(existing); }, &replace);
    if (target.isEmpty())
        return;
    // The folder is taken from the target because the clash step may have switched folders.
    const QString folder = native(QFileInfo(target).absolutePath());
    // This prefix starts both copy error boxes, followed by their own reason.
    const QString copyFailed =
        tr("Kopieren des Dokuments %1 in den Ordner\n %2\n fehlgeschlagen.\n\n").arg(name, folder);
    const auto showCopyError = [&](const QString& boxTitle, const QString& reason) {
        MXVMessageBox::Request error = firstImportBox(MXVMessageBox::Critical, copyFailed + reason);
        error.title = boxTitle;
        // Plain text, so paths and error texts are shown exactly as they are.
        error.textFormat = Qt::PlainText;
        MXVMessageBox::show(this, error);
    };

    // Two local diaries of one name would share one cloud copy.
    const QString sameName = findAutoSyncFileByName(name);
    // A listed diary of the same name is accepted only when it is this very target, as when its
    // local copy is being replaced.
    if (!sameName.isEmpty() && QDir::cleanPath(QFileInfo(sameName).absoluteFilePath()) !=
                                   QDir::cleanPath(QFileInfo(target).absoluteFilePath())) {
        MXVMessageBox::critical(this, title,
                                tr("Die automatische Synchronisation kann für das Dokument\n%1\nnicht "
                                   "eingeschaltet werden.\nSie haben die Synchronisation bereits für ein "
                                   "anderes Dokument gleichen Namens eingeschaltet\n( %2 )\nSchalten Sie die "
                                   "vorhandene Synchronisation aus und versuchen Sie es erneut.")
                                    .arg(target, native(sameName)));
        return;
    }

    if (replace) {
        // A diary open in a running program is not replaced under it. A
        // working copy nobody holds may keep a crashed session's edits: it is
        // put aside, never deleted.
        const QString workingCopy = MXVDocument::workingCopyPath(target);
        // Nothing is done when no working copy exists. A working copy that is held, or one that
        // cannot be moved aside, stops the import with the "open for editing" message.
        if (QFileInfo::exists(workingCopy) &&
            (MXVDocument::isWorkingCopyHeld(workingCopy) ||
             !MXVDocument::moveLeftoverAside(target, workingCopy,
                                             MXVDocument::LeftoverReason::ReplacedFromCloud))) {
            showCopyError(tr("Fehler"), tr("Das Dokument ist momentan zur Bearbeitung geöffnet."));
            return;
        }
    }

    // The copy is made beside the target and renamed over it only when it is
    // complete: a failed copy leaves the existing local file as it was.
    DurableFile::Result copied;
    {
        // The wait cursor and the optional notice live only for this block. The unique_ptr closes
        // the notice when the copy returns.
        WaitCursorGuard wait;
        std::unique_ptr<QMessageBox> notice;
        // The notice is shown only for files large enough by CloudCopy's rule.
        if (CloudCopy::needsNotice(QFileInfo(cloudFile).size()))
            notice = MXVMessageBox::notice(
                this, title, tr("Das Dokument %1 wird in den Ordner\n %2\n kopiert.").arg(name, folder),
                QLatin1String(FirstImportIcon));
        copied = CloudCopy::copyKeepingTime(cloudFile, target);
    }
    if (!copied.ok) {
        // The box shows the number of QFileDevice::CopyError followed by the copy's own error
        // text.
        showCopyError(tr("Dateifehler"), tr("Fehler ") + QString::number(int(QFileDevice::CopyError)) +
                                             QLatin1Char('\n') + copied.errorText);
        return;
    }
    // The listed diary taken in again keeps its one entry, now in step.
    if (!updateLastSync(target))
        AddFile(target, CloudCopy::lastModifiedInSeconds(cloudFile));

    MXVMessageBox::Request done = firstImportBox(
        MXVMessageBox::Information,
        tr("Das Dokument %1 steht jetzt zur Bearbeitung im Ordner %2 zur Verfügung.\nDie automatische "
           "Synchronisation wurde für das Dokument eingeschaltet.\nWenn die mobile Bearbeitung des Dokuments "
           "dauerhaft nicht mehr erforderlich ist, schalten Sie die Synchronisation aus, um den "
           "Speicherplatz "
           "in Ihrer Cloud freizugeben.\n\nStellen Sie sicher, dass das Dokument nie gleichzeitig auf beiden "
           "Geräten bearbeitet wird, da sonst ein Konflikt auftritt.\n\nDokument zur Bearbeitung öffnen?")
            .arg(name, folder));
    done.buttons = QMessageBox::Yes | QMessageBox::No;
    if (MXVMessageBox::show(this, done) != QMessageBox::Yes)
        return;
    // noRecentFile is true, so the recent file is added here, and only after a successful open.
    // Result 2 leaves a new empty diary in place. Result 1 changes nothing.
    const int opened = openDocument(target, true, false);
    if (opened == 2)
        newDocument(1);
    else if (opened == 0)
        addRecentFile(target);
}

// --- an exchange file -------------------------------------------------------------------

void MXVMainWindow::importFirstExchangeFile(const QString& exchangeFile, const QString& cloudFolder)
{
    const QString title = tr("Automatische Synchronisation");
    const QString syncError = tr("Synchronisationsfehler");
    // Three outcomes are handled: the file could not be opened, it was read, or anything else,
    // which counts as not a valid exchange file.
    const FirstImport::Probe probe = FirstImport::readDatabaseName(exchangeFile);
    if (probe.result == FirstImport::Probe::NotOpened) {
        MXVMessageBox::warning(
            this, tr("Datenbankfehler"),
            tr("Fehler beim Öffnen der Datei\n%1:\n%2").arg(exchangeFile, probe.errorText));
        return;
    }
    if (probe.result != FirstImport::Probe::Read) {
        MXVMessageBox::warning(
            this, syncError,
            tr("Die Datei %1 kann nicht importiert werden, da sie keine gültige Austauschdatei ist.")
                .arg(exchangeFile));
        return;
    }
    const QString databaseName = probe.databaseName;
    // Checks the diary name read from the file against the exchange file's own name.
    if (!FirstImport::followsNamingRule(databaseName, QFileInfo(exchangeFile).fileName())) {
        MXVMessageBox::warning(
            this, syncError,
            tr("Die Synchronisation der Datei %1 ist nicht möglich, da der Dateiname nicht "
               "den Regeln zur automatischen Synchronisation entspricht.")
                .arg(exchangeFile));
        return;
    }

    // Listed diaries are found by their file name exactly ("AltNord.bb2" is
    // not "Nord.bb2").
    const QString openName = hasOpenDiary() ? QFileInfo(m_document->filepath()).fileName() : QString();
    const QString autoPath = findAutoSyncFileByName(databaseName);
    // When the target diary is already open, the command only warns. The text depends on whether
    // that diary is listed for automatic synchronisation.
    if (openName == databaseName) {
        MXVMessageBox::warning(
            this, title,
            autoPath.isEmpty()
                ? tr("Die Zieldatei %1 ist bereits geöffnet.\nSchalten Sie die automatische Synchronisation "
                     "ein, um die Daten zu importieren.")
                      .arg(openName)
                : tr("Die Zieldatei %1 ist bereits geöffnet und die automatische Synchronisation ist "
                     "eingeschaltet.\nSpeichern Sie die Datei, um die Daten zu importieren.")
                      .arg(openName));
        return;
    }

    // Returns true only for Open.
    const auto askToOpen = [&](const QString& text) {
        MXVMessageBox::Request request = firstImportBox(MXVMessageBox::Information, text);
        request.buttons = QMessageBox::Open | QMessageBox::Cancel;
        request.buttonTexts.insert(QMessageBox::Open, tr("Datei öffnen"));
        request.buttonTexts.insert(QMessageBox::Cancel, tr("Abbrechen"));
        return MXVMessageBox::show(this, request) == QMessageBox::Open;
    };
    QString target;
    bool openAuto = false;
    bool switchToAuto = false;
    // When both lookups find a diary, the user is asked twice. The manual path then becomes the
    // target, and the switch branch runs.
    if (!autoPath.isEmpty()) {
        target = autoPath;
        if (!askToOpen(
                tr("Die gewählte Austauschdatei gehört zur Rivuvoroziz-Datei %1.\nFür diese "
                   "Rivuvoroziz-Datei ist die automatische Synchronisation bereits aktiviert.\nSoll die "
                   "Rivuvoroziz-Datei jetzt geöffnet werden, um die Austauschdatei zu importieren?")
                    .arg(target)))
            return;
        openAuto = true;
    }
    const QString manualPath = findManualSyncFileByName(databaseName);
    if (!manualPath.isEmpty()) {
        target = manualPath;
        if (!askToOpen(
                tr("Die gewählte Austauschdatei gehört zur Rivuvoroziz-Datei %1.\nFür diese "
                   "Rivuvoroziz-Datei ist die manuelle Synchronisation aktiviert.\nSoll die "
                   "Rivuvoroziz-Datei geöffnet und die automatische Synchronisation aktiviert werden, um "
                   "die Austauschdatei zu importieren?")
                    .arg(target)))
            return;
        switchToAuto = true;
    }

    if (openAuto || switchToAuto) {
        // Saves only when the user changed something, then closes without asking again.
        if (g_changedByUser && saveDocument(false, false) != 0)
            return;
        if (!closeDocument(false))
            return;
        // Only a diary that is already synchronised is brought in step first. For these result
        // codes it is taken off the list, and the command ends before opening.
        if (!switchToAuto) {
            const int result = syncWithCloud(target, cloudFolder);
            if (result == -6 || result == -4 || result == -3 || result == -2) {
                removeAutoSyncFile(target);
                return;
            }
        }
        bool reportError = true;
        if (!m_document->open(target, &reportError)) {
            if (reportError)
                MXVMessageBox::critical(
                    this, tr("Fehler"),
                    tr("Beim Öffnen des gewählten Dokuments ist ein Fehler aufgetreten!"));
            return;
        }
        // Switching starts synchronisation. The commands change only when that succeeds, and the
        // command ends here.
        if (switchToAuto) {
            if (startCloudSync(true))
                setCloudSyncActions(true);
            return;
        }
        // An automatically synchronised diary shows its sync button, then takes in the waiting
        // exchange files and saves.
        setCloudSyncActions(true);
        setSyncButtonVisible(true);
        syncCompleterTexts();
        importWaitingExchangeFilesAndSave(cloudFolder);
        return;
    }

    // A new diary: an empty one already open is used as it is.
    if (!(hasOpenDiary() && m_document->isNew() && !g_changedByUser) && !newDocument(1))
        return;
    // This box only points to the folder dialog, so its answer is not used.
    MXVMessageBox::show(this, firstImportBox(MXVMessageBox::Information,
                                             tr("Wählen Sie im folgenden Dialog den Ordner, in dem Sie das "
                                                "Dokument speichern wollen.")));
    const QString chosen = chooseFirstImportFolder(FileDialogPurposeDBSave);
    if (chosen.isEmpty())
        return;
    bool replace = false;
    // The clash text names the diary's file name rather than the full path.
    target = resolveFirstImportClash(
        chosen, databaseName, FileDialogPurposeDBSave,
        [&](const QString&) {
            return tr("Die Datei %1 existiert bereits in dem gewählten Ordner.\n").arg(databaseName);
        },
        &replace);
    if (target.isEmpty())
        return;
    // The new diary is saved under the name read from the exchange file. SaveNotSaved ends without
    // a message.
    const int saved = m_document->save(target);
    if (saved != MXVDocument::SaveDone) {
        if (saved == MXVDocument::SaveFailed)
            MXVMessageBox::critical(this, tr("Fehler"),
                                    tr("Beim Speichern des Rivuvorozizs ist ein Fehler aufgetreten!"));
        // The unsaved new diary stays open where the failed save left it open.
        if (!hasOpenDiary())
            m_document->newDocument(true);
        return;
    }
    // The diary is to hold what the exchange file brings: not the empty first
    // report of a new diary, nor the persons of the default master data.
    m_document->deleteEntry(0);
    // When there is no person model, this step is skipped. removeRows marks every row and
    // submitAll commits them.
    if (MXVSqlTableModel* persons = m_document->modelCompany1()) {
        persons->removeRows(0, persons->rowCount());
        persons->submitAll();
    }
    // Cleared so that a later saveDocument does not ask about the removals above.
    g_changedByUser = false;
    // The commands switch to automatic only when synchronisation actually started.
    if (startCloudSync(true))
        setCloudSyncActions(true);
}
