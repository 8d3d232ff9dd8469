/*
 * Opens, saves, creates and closes diaries from the window, and checks the cloud folder around
 * those steps. openDocument, newDocument and closeDocument first go through
 * storeShownReportBeforeClosing and saveDocument, so edits in the entry widget are stored or
 * reverted before m_document changes. saveDocument returns 0 when it is done or has nothing to do,
 * 1 when it stops without an error, and 2 on failure. openDocument passes these codes on to its
 * callers. The global g_changedByUser decides whether the save question appears and is cleared
 * after saving or discarding. UnsavedState lets a discard be undone when opening is then
 * cancelled.
 */
#include "app/MXVMainWindow.h"

#include "sync/MXVReportSynchronisation.h"

#include "ui_MXVMainWindow.h"

#include "app/MXVFileSizeDialog.h"
#include "common/BtEvent.h"
#include "common/BtEventsController.h"
#include "common/MXVFileDialog.h"
#include "common/MXVMessageBox.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "entry/MXVEntryWidget.h"
#include "sync/MXVReportSynchronisation.h"

#include <QDir>
#include <QFileInfo>

// Opening, saving, creating and closing diaries as the user sees them.

namespace {
const char* const DiaryFilter = "Rivuvoroziz (*.bb2)";
const char* const DiarySuffix = ".bb2";

// What the diary holds unsaved, as the save question's "Verwerfen" clears it.
struct UnsavedState
{
    bool changedByUser = false;
    bool masterData = false;
    bool companyListsEdited = false;
    bool companyOrder = false;
    bool lockedReports = false;

    // The snapshot must be taken before the save question runs, because its Discard branch clears
    // the master-data state and, later, g_changedByUser.
    static UnsavedState of(const MXVDocument* document)
    {
        return {g_changedByUser, document->isMasterDataChanged(), document->isCompanyListsEdited(),
                document->isCompanyOrderChanged(), document->isLockedReportsChanged()};
    }

    // Writes back all five flags, including the global one, so the diary counts as unsaved exactly
    // as before the question.
    void restore(MXVDocument* document) const
    {
        g_changedByUser = changedByUser;
        document->setMasterDataChanged(masterData);
        document->setCompanyListsEdited(companyListsEdited);
        document->setCompanyOrderChanged(companyOrder);
        document->setLockedReportsChanged(lockedReports);
    }
};
} // namespace

// Returns true when the diary's folder contains the cloud folder. The test is first done on the
// path text, then on the resolved paths. For example, a cloud folder C:\Cloud and a diary
// C:\Cloud\a.bb2 give the folder C:\Cloud, which contains it.
bool MXVMainWindow::isInCloudFolder(const QString& diaryPath, const QString& cloudFolder)
{
    // With no cloud folder configured, or a cloud folder that is not a directory, no diary counts
    // as inside it.
    if (cloudFolder.isEmpty() || !QFileInfo(cloudFolder).isDir())
        return false;
    const QFileInfo diary(diaryPath);
    const QString folder = QDir::toNativeSeparators(diary.absolutePath());
    if (folder.contains(QDir::toNativeSeparators(cloudFolder)))
        return true;
    // A link into the cloud folder (or a link to it) is the cloud folder all the same.
    const QString realCloud = QFileInfo(cloudFolder).canonicalFilePath();
    // canonicalFilePath is empty for paths that do not exist. For an existing diary, the file
    // itself is resolved, so a diary that is a link into the cloud folder counts too. If either
    // side stays empty, the result is false.
    QString realFolder = QFileInfo(diary.absolutePath()).canonicalFilePath();
    if (diary.exists())
        realFolder = QFileInfo(diary.canonicalFilePath()).absolutePath();
    return !realCloud.isEmpty() && !realFolder.isEmpty() &&
           QDir::toNativeSeparators(realFolder).contains(QDir::toNativeSeparators(realCloud));
}

void MXVMainWindow::setCloudSyncActions(bool autoSync)
{
    // Switching synchronisation on and off can only be offered once the window has those commands.
    if (metaObject()->indexOfSlot("on_actionStartCloudSync_triggered()") < 0)
        return;
    // Only one of the two commands is enabled at a time. "Start" is available when the diary is
    // not synchronised automatically, "stop" when it is.
    ui->actionStartCloudSync->setEnabled(!autoSync);
    ui->actionStopCloudSync->setEnabled(autoSync);
}

// Returns 0 when the diary opened, 1 when the user stopped, and 2 when opening was refused or
// failed. noSaveQuestion skips both the report store and the save question.
int MXVMainWindow::openDocument(const QString& requestedPath, bool noRecentFile, bool noSaveQuestion)
{
    // "Verwerfen" drops the unsaved state only of a diary the user then leaves.
    const UnsavedState unsaved = UnsavedState::of(m_document);
    bool discarded = false;
    if (!noSaveQuestion) {
        // "Nein" keeps the diary: a cancel, after which no caller makes a new one.
        if (!storeShownReportBeforeClosing())
            return 1;
        // A cancel (1) or failure (2) of the save is passed straight to the caller. discarded
        // reports whether the user chose Discard.
        const int saved = saveDocument(false, false, &discarded);
        if (saved != 0)
            return saved;
    }

    QString path = requestedPath;
    // Only a null path opens the file dialog. An empty but non-null path skips the dialog and
    // fails as 2 below.
    if (path.isNull()) {
        path = getOpenFileName4Purpose(this, tr("Dokument öffnen"), QString(), tr(DiaryFilter), nullptr, {},
                                       FileDialogPurposeDBOpen);
        // A cancelled file dialog leaves the open diary as it was.
        if (path.isEmpty()) {
            // The flags are restored only after a Discard, because in every other case they were
            // not touched.
            if (discarded && hasOpenDiary())
                unsaved.restore(m_document);
            return 1;
        }
    }
    if (path.isEmpty())
        return 2;

    const QString cloud = getCloudSyncDir(true);
    if (isInCloudFolder(path, cloud)) {
        MXVMessageBox::critical(
            this, tr("Datei öffnen"),
            tr("Sie können kein Rivuvoroziz aus Ihrem Cloud-Ordner öffnen.\nUm die automatische "
               "Synchronisation für die Datei %1 einzuschalten, klicken Sie:\nSynchronisation->Automatisch->"
               "Erst-Import eines Rivuvorozizs von anderem Gerät per Cloud")
                .arg(QDir::toNativeSeparators(path)));
        return 2;
    }

    // The save question was already handled above or deliberately skipped, so the close does not
    // ask again.
    if (hasOpenDiary() && !closeDocument(false))
        return 2;

    setCloudSyncActions(isAutoSyncFile(path));

    // A synchronised diary is brought in step with its cloud copy before it
    // opens; the app's exchange files waiting for it come in after.
    QString cloudFolder;
    QStringList waiting;
    if (isAutoSyncFile(path)) {
        cloudFolder = getCloudSyncDir(false);
        if (!cloudFolder.isEmpty()) {
            const QString absolute = QFileInfo(path).absoluteFilePath();
            const int result = syncWithCloud(absolute, cloudFolder);
            // For these result codes of syncWithCloud, the file is taken off the automatic list
            // and the commands switch to manual start. Any other result keeps it registered.
            if (result == -6 || result == -4 || result == -3 || result == -2) {
                removeAutoSyncFile(absolute);
                setCloudSyncActions(false);
            }
            // The exchange files are collected here, but they are imported only after the diary
            // has opened.
            waiting = MXVReportSynchronisation::getExchangeFiles(absolute, cloudFolder);
        }
    }

    // Starts as true. open may clear it when it has already shown its own message, and then no
    // second box appears.
    bool reportError = true;
    if (!m_document->open(path, &reportError)) {
        if (reportError)
            MXVMessageBox::critical(this, tr("Fehler"),
                                    tr("Beim Öffnen des gewählten Dokuments ist ein Fehler aufgetreten!"));
        return 2;
    }

    syncCompleterTexts();
    bool imported = false;
    bool masterDataImported = false;
    // The import runs only when exchange files were waiting. After a successful import, the window
    // and editor are refreshed and the first report is shown.
    if (!waiting.isEmpty() && importWaitingExchangeFiles(cloudFolder, &masterDataImported)) {
        updateGui();
        ui->widgetEntry->actionToFirst();
        ui->widgetEntry->updateGui();
        imported = true;
    }
    if (!noRecentFile)
        addRecentFile(m_document->openedPath());
    // This check runs before the import is saved, so it measures the file as it was opened.
    warnAboutFileSize();
    // An import is saved without a question. masterDataImported sets the master-data flag first,
    // so the save counts the master data as changed.
    if (imported) {
        if (masterDataImported)
            m_document->setMasterDataChanged(true);
        saveDocument(false, true);
    }
    return 0;
}

void MXVMainWindow::warnAboutFileSize()
{
    // There is no warning when no diary is open, when the document's "don't warn" setting is
    // non-zero, or when the diary has already been exported.
    if (!hasOpenDiary() || m_document->getNoFileSizeWarning() != 0 || m_document->hasExportedTo())
        return;
    const qint64 bytes = QFileInfo(m_document->filepath()).size();
    if (!MXVFileSizeDialog::isAboveLimit(bytes, MXVFileSizeDialog::sizeLimitMB()))
        return;
    MXVFileSizeDialog dialog(this, MXVFileSizeDialog::messageText(MXVFileSizeDialog::fileSizeInMB(bytes)));
    dialog.exec();
    // "Don't show again" stores the setting in the diary and saves at once without a question. OK
    // then starts the master-data export.
    if (dialog.isDontShowAgain()) {
        m_document->setNoFileSizeWarning();
        saveDocument(false, true);
    }
    if (dialog.isOkClicked())
        on_actionExportMasterData_triggered();
}

int MXVMainWindow::saveDocument(bool saveAs, bool noQuestion)
{
    return saveDocument(saveAs, noQuestion, nullptr);
}

int MXVMainWindow::saveDocument(bool saveAs, bool noQuestion, bool* discarded)
{
    // The flag is reset first, so every early return reports "not discarded".
    if (discarded)
        *discarded = false;
    if (!hasOpenDiary())
        return 0;
    MXVEntryWidget* editor = ui->widgetEntry;
    // A report the diary refused keeps its edits in the editor: saving now
    // would show the stored report again over them.
    if (!editor->actionAskForSubmit())
        return 2;
    const QString path = m_document->filepath();

    bool readOnly = false;
    // Write protection is checked only for a plain save of an existing path. Save As always asks
    // for a target.
    if (!saveAs && !path.isEmpty()) {
        const QFileInfo info(path);
        readOnly = info.exists() && !info.isWritable();
        // With noQuestion, the change question below is skipped, so a read-only file gets its own
        // question here. Accepting it leads to the save dialog, because readOnly is set.
        if (readOnly && noQuestion) {
            MXVMessageBox::Request request;
            request.icon = MXVMessageBox::Question;
            request.title = tr("Dokument speichern");
            request.text =
                tr("Das Dokument kann nicht gespeichert werden, da die Datei\n%1\nschreibgeschützt "
                   "ist.\n\nMöchten Sie die Änderungen in einer neuen Datei speichern?")
                    .arg(QDir::toNativeSeparators(path));
            request.buttons = QMessageBox::Save | QMessageBox::Cancel;
            request.buttonTexts.insert(QMessageBox::Save, tr("Speichern unter"));
            request.buttonTexts.insert(QMessageBox::Cancel, tr("Abbrechen"));
            if (MXVMessageBox::show(this, request) != QMessageBox::Save)
                return 1;
        }
    }

    // Without noQuestion and without user changes, nothing is written and the reminder runs before
    // returning 0.
    if (noQuestion || g_changedByUser) {
        // The current report row is remembered, so that report can be selected again after the
        // model is refreshed.
        const int row = editor->currentRow();
        // Starts as Save, so that with noQuestion the save branch runs without asking.
        QMessageBox::StandardButton answer = QMessageBox::Save;
        if (!noQuestion) {
            MXVMessageBox::Request request;
            request.icon = MXVMessageBox::Question;
            request.title = tr("Dokument geändert");
            request.buttons = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
            if (readOnly) {
                request.text = tr("Das Dokument wurde geändert.\nDie Datei \n%1\nist jedoch schreibgeschützt."
                                  "\n\nMöchten Sie die Änderungen in einer neuen Datei speichern?")
                                   .arg(QDir::toNativeSeparators(path));
                request.buttonTexts.insert(QMessageBox::Save, tr("Speichern unter"));
                request.buttonTexts.insert(QMessageBox::Discard, tr("Verwerfen"));
                request.buttonTexts.insert(QMessageBox::Cancel, tr("Abbrechen"));
            } else {
                request.text = tr("Das Dokument wurde geändert. Möchten Sie die Änderungen speichern?");
            }
            answer = MXVMessageBox::show(this, request);
            // Cancel, or closing the box, returns 1 and keeps every unsaved flag.
            if (answer != QMessageBox::Save && answer != QMessageBox::Discard)
                return 1;
        }

        // Discard writes nothing. The report is still shown again, and g_changedByUser is cleared
        // below.
        if (answer == QMessageBox::Discard) {
            if (discarded)
                *discarded = true;
            m_document->clearMasterDataChanged();
        } else {
            QString target;
            bool leftAutoSync = false;
            CloudSave cloud;
            // The file is written in place only when it is not Save As, not read-only and not a
            // new diary. In every other case the target comes from the save dialog, and target
            // stays empty in this branch.
            if (!saveAs && !readOnly && !m_document->isNew()) {
                if (isAutoSyncFile(path) && m_document->isStructureExtended())
                    MXVMessageBox::warning(
                        this, tr("Automatische Synchronisation"),
                        tr("Sie speichern ein Dokument, dessen Struktur erweitert wurde.\nFür dieses "
                           "Dokument "
                           "ist die Synchronisation mit einem mobilen Endgerät eingeschaltet.\nUm eine "
                           "fehlerfreie Synchronisation zu gewährleisten, müssen Sie auf dem mobilen "
                           "Endgerät die neueste Version der Rivuvoroziz-App installieren!\n"));
                // Only an automatically synchronised diary saved in place is prepared for the
                // cloud. finishCloudSave completes it after the local save.
                if (isAutoSyncFile(path))
                    cloud = prepareCloudSave(path);
            } else {
                target = getSaveFileName4Purpose(this, tr("Datei speichern"), path, tr(DiaryFilter), nullptr,
                                                 {}, FileDialogPurposeDBSave, QLatin1String(DiarySuffix));
                if (target.isEmpty())
                    return 1;
                // The copy under a new name is not registered. leftAutoSync switches the commands
                // to manual only once the save has succeeded.
                if (isAutoSyncFile(path) && !isAutoSyncFile(target)) {
                    MXVMessageBox::warning(
                        this, tr("Automatische Synchronisation"),
                        tr("Sie speichern eine Datei, für die die automatische Synchronisation eingeschaltet "
                           "ist "
                           "unter einem anderen Namen / Ordner.\nFür diese neue Datei ist automatische "
                           "Synchronisation ausgeschaltet."));
                    leftAutoSync = true;
                }
            }

            // SaveNotSaved ends quietly with 1. Any result other than SaveDone or SaveNotSaved is
            // reported and returns 2.
            switch (m_document->save(target)) {
            case MXVDocument::SaveDone:
                break;
            case MXVDocument::SaveNotSaved:
                return 1;
            default:
                MXVMessageBox::critical(this, tr("Fehler"),
                                        tr("Beim Speichern des Dokuments ist ein Fehler aufgetreten!"));
                return 2;
            }
            syncCompleterTexts();
            // A failed cloud step returns 2 before the path is added to the recent files.
            if (cloud.active && !finishCloudSave(path, cloud))
                return 2;
            addRecentFile(m_document->openedPath());
            if (leftAutoSync)
                setCloudSyncActions(false);
        }
        showReportAgain(row);
        g_changedByUser = false;
    }

    // The reminder runs on every path that reaches this point, including saves where nothing
    // changed.
    remindOfManualMasterDataExport();
    return 0;
}

// fetchAll loads every row first, so rowCount in the lambda covers all reports. The draft suffixes
// are refreshed before and after the editor moves to the row and the selection event is published.
void MXVMainWindow::showReportAgain(int row)
{
    MXVAllEntryTableModel* reports = m_document->modelEntryAll();
    if (!reports)
        return;
    reports->fetchAll();
    const auto refreshDraftSuffixes = [this, reports] {
        for (int i = 0; i < reports->rowCount(); ++i)
            m_document->updateDraftSuffix(i);
    };
    refreshDraftSuffixes();
    // The report at the remembered row is selected again.
    ui->widgetEntry->actionGoto(row, -1);
    BtEventsController::instance()->publish(SelectEntryRowEvent, row);
    refreshDraftSuffixes();
}

void MXVMainWindow::remindOfManualMasterDataExport()
{
    if (!hasOpenDiary() || !isManualSyncFile(m_document->filepath()))
        return;
    // The branches are checked in order. Changed locked reports without master data give (false,
    // true). Otherwise a changed company order without master data gives (true, false). Changed
    // master data gives (false, false). For example, if locked reports and company order both
    // changed but master data did not, only the first branch runs.
    const bool masterData = m_document->isMasterDataChanged();
    if (m_document->isLockedReportsChanged() && !masterData)
        askForManualMasterDataExport(false, true);
    else if (m_document->isCompanyOrderChanged() && !masterData)
        askForManualMasterDataExport(true, false);
    else if (masterData)
        askForManualMasterDataExport(false, false);
}

bool MXVMainWindow::storeShownReportBeforeClosing()
{
    // Returns true at once when no diary is open or the shown report was stored.
    if (!hasOpenDiary() || ui->widgetEntry->actionAskForSubmit())
        return true;
    // The diary refused the report and the box said why. The user may not be
    // able to mend the cause: closing must stay possible, without those edits.
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Question;
    request.title = tr("Bericht nicht gespeichert");
    request.text = tr("Die Änderungen am angezeigten Bericht können nicht gespeichert werden.\n\n"
                      "Möchten Sie das Dokument ohne diese Änderungen schließen?");
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    // No is the default, so confirming the box without choosing keeps the diary open.
    request.defaultButton = QMessageBox::No;
    request.buttonTexts.insert(QMessageBox::Yes, tr("Ja"));
    request.buttonTexts.insert(QMessageBox::No, tr("Nein"));
    if (MXVMessageBox::show(this, request) != QMessageBox::Yes)
        return false;
    // Yes reverts the editor, so no pending edits are left for the following save or close.
    ui->widgetEntry->actionRevert();
    return true;
}

bool MXVMainWindow::newDocument(int hideSyncButton)
{
    // Fails on a refused store, a cancelled save or a failed save, and leaves the current diary
    // open in each case.
    if (!storeShownReportBeforeClosing() || saveDocument(false, false) != 0)
        return false;
    if (hasOpenDiary() && !closeDocument(false))
        return false;
    // A non-zero hideSyncButton becomes true. A new diary is not synchronised automatically, so
    // the commands are set to manual start.
    if (!m_document->newDocument(hideSyncButton != 0)) {
        MXVMessageBox::critical(this, tr("Fehler"),
                                tr("Beim Erstellen eines neuen Dokuments ist ein Fehler aufgetreten!"));
        return false;
    }
    setCloudSyncActions(false);
    syncCompleterTexts();
    return true;
}

bool MXVMainWindow::closeDocument(bool askSave)
{
    if (!hasOpenDiary())
        return true;
    // askSave false means the caller has already stored the report and asked about saving.
    if (askSave && (!storeShownReportBeforeClosing() || saveDocument(false, false) != 0))
        return false;
    if (!m_document->close()) {
        MXVMessageBox::critical(this, tr("Fehler"),
                                tr("Beim Schließen des Dokuments ist ein Fehler aufgetreten!"));
        return false;
    }
    return true;
}
