// The follow-up diary: a new diary file that goes on where the open one
// stops, opened in its place and taking over its synchronisation.
#include "app/MXVMainWindow.h"

#include "common/ChosenFile.h"
#include "common/MXVFileDialog.h"
#include "common/MXVMessageBox.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/NamedConnection.h"
#include "entry/MXVEntryWidget.h"
#include "platform/DurableFile.h"
#include "platform/PlainFiles.h"
#include "sync/FollowUpDiary.h"
#include "sync/MXVReportSynchronisation.h"
#include "sync/SameFile.h"

#include "ui_MXVMainWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void MXVMainWindow::on_actionExportMasterData_triggered()
{
    if (!hasOpenDiary())
        return;
    const QString title = tr("Stammdaten Export");
    const QString path = m_document->filepath();
    if (m_document->isSampleProject()) {
        MXVMessageBox::warning(this, title,
                               tr("Ein Stammdaten-Export ist für das Musterprojekt nicht möglich."));
        return;
    }
    const QFileInfo file(path);
    if (file.exists() && !file.isWritable()) {
        MXVMessageBox::warning(
            this, title,
            tr("Der Stammdaten Export kann für dieses Dokument nicht durchgeführt werden,\nda "
               "die Datei %1 schreibgeschützt ist.")
                .arg(QDir::toNativeSeparators(path)));
        return;
    }
    if (!ui->widgetEntry->actionAskForSubmit())
        return;

    // The app's reports waiting in the cloud folder belong into the predecessor.
    if (isAutoSyncFile(path)) {
        const QString cloudFolder = getCloudSyncDir(false);
        bool masterData = false;
        if (!cloudFolder.isEmpty() && importWaitingExchangeFiles(cloudFolder, &masterData)) {
            updateGui();
            ui->widgetEntry->actionToFirst();
            ui->widgetEntry->updateGui();
        }
        if (masterData)
            m_document->setMasterDataChanged(true);
    }

    if (m_document->isStructureUpgraded()) {
        MXVMessageBox::Request request;
        request.icon = MXVMessageBox::Warning;
        request.title = title;
        request.text =
            tr("Das Dokument wurde mit einer früheren Programmversion erstellt.\nUm den Stammdaten Export "
               "durchführen zu können, muss es jetzt im aktuellen Dateiformat gespeichert werden.\nSie "
               "können das Dokument dann nicht mehr mit füheren Programmversionen bearbeiten.\n\nVorgang "
               "fortsetzen?");
        request.buttons = QMessageBox::Ok | QMessageBox::Cancel;
        if (MXVMessageBox::show(this, request) != QMessageBox::Ok)
            return;
        m_document->setStructureUpgraded(false);
        const int saved = m_document->save(QString());
        if (saved != MXVDocument::SaveDone) {
            if (saved == MXVDocument::SaveFailed)
                MXVMessageBox::critical(this, tr("Fehler"),
                                        tr("Beim Speichern des Dokuments ist ein Fehler aufgetreten!"));
            m_document->setStructureUpgraded(true);
            return;
        }
        if (isAutoSyncFile(path) &&
            (m_document->isMasterDataChanged() || m_document->isCompanyOrderChanged() ||
             m_document->isLockedReportsChanged()))
            writeCloudMasterDataFile();
    }

    bool exported = false;
    const QString exportedTo = getExportedTo(&exported);
    if (exported && MXVMessageBox::question(
                        this, tr("Hinweis"),
                        tr("Die Stammdaten dieser Datei wurden bereits exportiert nach %1.\nExport der "
                           "Stammdaten fortsetzen?")
                            .arg(QDir::toNativeSeparators(exportedTo))) != QMessageBox::Yes)
        return;
    if (g_changedByUser &&
        MXVMessageBox::question(
            this, tr("Hinweis"),
            tr("Die Datei wird vor dem Exportieren der Stammdaten gespeichert!\nExport der "
               "Stammdaten fortsetzen?")) != QMessageBox::Yes)
        return;

    MXVFileDialog::Request choose;
    choose.kind = MXVFileDialog::SaveFileName;
    choose.caption = title;
    choose.directory = QDir::toNativeSeparators(file.absolutePath());
    choose.filter = tr("Rivuvoroziz (*.bb2)");
    choose.defaultSuffix = QStringLiteral(".bb2");
    const MXVFileDialog::Answer answer = MXVFileDialog::run(this, choose);
    if (!answer.accepted || answer.paths.isEmpty() || answer.paths.first().isEmpty())
        return;
    const QString target = MXVFileDialog::withDefaultSuffix(answer.paths.first(), choose.defaultSuffix);
    // By any path (a link, "./"), the open diary must never be replaced by its follow-up.
    if (target == path || isSameFile(path, target)) {
        MXVMessageBox::critical(this, tr("Fehler"), tr("Sie können nicht in die Originaldatei exportieren!"));
        return;
    }
    // Nor one of the files the open diary keeps beside it, nor a name whose
    // own companions would collide or be such files: the follow-up is opened
    // in its place, as a save under that name would be.
    QString refusal = m_document->saveAsRefusalText(target);
    if (refusal.isEmpty())
        refusal = ChosenFile::refusal(target);
    if (!refusal.isEmpty()) {
        MXVMessageBox::critical(this, tr("Fehler"), refusal);
        return;
    }
    // A diary that another instance holds (or that holds someone's unsaved
    // work) is not replaced under their hands.
    if (MXVDocument::isTargetTaken(target)) {
        MXVMessageBox::critical(this, tr("Dateifehler"), MXVDocument::heldTargetText(target));
        return;
    }

    const QString temporary = m_document->getFreeTempFile(QString());
    bool built = false;
    bool exportedToAdded = false;
    {
        NamedConnection connection(QStringLiteral("EXPORTDOC"), temporary);
        built = FollowUpDiary::create(m_document, connection.db(), target, &exportedToAdded);
    }
    // A follow-up that never came into being is not named by its predecessor.
    // Once the diary was saved with the row, it counts as changed so that its next save drops it.
    bool saved = false;
    const auto forgetFollowUp = [&] {
        if (exportedToAdded && hasOpenDiary() &&
            FollowUpDiary::removeExportedTo(*MXVDocument::getDatabase()) && saved)
            g_changedByUser = true;
    };
    const auto cannotCreate = [&] {
        MXVMessageBox::critical(this, tr("Fehler"), tr("Export-Datenbank konnte nicht erstellt werden!"));
    };
    if (!built) {
        forgetFollowUp();
        QFile::remove(temporary);
        return;
    }
    if (saveDocument(false, true) != 0) {
        forgetFollowUp();
        QFile::remove(temporary);
        return;
    }
    saved = true;
    // Asked again: the build and the save took their time.
    if (MXVDocument::isTargetTaken(target)) {
        MXVMessageBox::critical(this, tr("Dateifehler"), MXVDocument::heldTargetText(target));
        forgetFollowUp();
        QFile::remove(temporary);
        return;
    }
    const QFileInfo existing(target);
    if ((existing.exists() || existing.isSymLink()) && !existing.isFile() && !existing.isSymLink()) {
        cannotCreate();
        forgetFollowUp();
        QFile::remove(temporary);
        return;
    }
    // Copied beside the target and renamed over it: a failure leaves the old
    // file as it was. A log or journal of the old file would be rolled into
    // the new diary when it is opened.
    DurableFile::Result copied;
    {
        DurableFile::PendingCopy copy;
        copied = copy.prepare(temporary, target);
        QString staleLog;
        if (copied.ok && !removeLogsBeside(target, &staleLog))
            copied.ok = false;
        if (copied.ok)
            copied = copy.commit();
    }
    QFile::remove(temporary);
    if (!copied.ok) {
        cannotCreate();
        forgetFollowUp();
        return;
    }

    // Hand-over to the follow-up diary.
    bool moveAutoSync = false;
    if (isAutoSyncFile(path)) {
        moveAutoSync = MXVMessageBox::question(
                           this, tr("Automatische Synchronisation"),
                           tr("Für die Datei\n%1\nist die automatische Synchronisation eingeschaltet.\n\n"
                              "Automatische Synchronisation jetzt ausschalten und für Datei \n%2\n"
                              "einschalten?")
                               .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(target))) ==
                       QMessageBox::Yes;
        if (moveAutoSync)
            stopCloudSync(true);
    }
    const bool wasManual = isManualSyncFile(path);
    if (!closeDocument(false))
        return;
    if (openDocument(target, true, true) != 0)
        return;
    if (moveAutoSync) {
        startCloudSync(false);
        ui->actionStartCloudSync->setEnabled(false);
        ui->actionStopCloudSync->setEnabled(true);
    }
    if (wasManual)
        addManualSyncFile(target);
}
