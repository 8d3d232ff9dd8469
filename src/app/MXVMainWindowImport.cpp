// The import of a report exchange file by hand (menu, tool bar, command line):
// the file's diary is brought up (the open one, a diary on this computer or a
// new diary made for it), put on the manual list and the file imported.
#include "app/MXVMainWindow.h"

#include "common/MXVFileDialog.h"
#include "common/MXVMessageBox.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "entry/MXVEntryWidget.h"
#include "sync/MXVReportSynchronisation.h"

#include "ui_MXVMainWindow.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Window icon for this file's message boxes.
const char* const ReportImportIcon = ":/MXVMainWindow/Resources/3 Synch/08-synchronisieren-berichtimport.ico";
} // namespace

bool MXVMainWindow::leaveShownReport()
{
    // The import adds and replaces rows, and the report's fields, stored
    // later, would land on whichever report then holds its row.
    if (!ui->widgetEntry->actionAskForSubmit())
        return false;
    // A row of -1 moves the entry widget off every report, so no report stays shown while rows
    // change.
    ui->widgetEntry->actionGoto(-1);
    return true;
}

// Returns false on every cancel or failure before the import. Once the import has run, it returns
// true.
bool MXVMainWindow::importReportExchangeFile(const QString& requestedPath)
{
    const QString title = tr("Manuelle Synchronisation");
    const QString icon = QString::fromLatin1(ReportImportIcon);
    QString path = requestedPath;
    if (path.isEmpty()) {
        bool cancelled = false;
        path =
            selectExistingFile4Purpose(&cancelled, this, tr("Austausch-Datei wählen"),
                                       tr("Austauschdatei (*.bed)"), {}, FileDialogPurposeReportExchangeFile);
        if (cancelled)
            return false;
        // An empty path that was not a cancel is answered with directions for exchange files on
        // external devices.
        if (path.isEmpty()) {
            MXVMessageBox::warning(
                this, tr("Austauschdatei von externem Gerät"),
                tr("Zum Importieren von Austauschdateien von externen USB-Geräten gehen Sie bitte wie folgt "
                   "vor:\nKopieren Sie die Austauschdatei auf Ihre Festplatte und importieren Sie die "
                   "kopierte "
                   "Datei wie zuvor.\nOder schließen Sie das Programm und starten Sie den Import direkt vom "
                   "USB-Gerät durch Doppelklick auf die Datei im Dateimanager Ihres Betriebssystems.\n"));
            return false;
        }
    }
    const QString nativePath = QDir::toNativeSeparators(path);

    // The checks below run in order: an incomplete file first, then a regular file that could not
    // be opened, then a file that is not a valid exchange file. A non-regular file that failed to
    // open therefore falls through to the "not valid" message.
    const MXVReportSynchronisation::ExchangeFileProbe probe =
        MXVReportSynchronisation::probeExchangeFile(path);
    // Still being copied or written: what it reads as is no judgement of it.
    if (probe.notWhole) {
        MXVReportSynchronisation::showNotWholeFile(nativePath);
        return false;
    }
    if (!probe.opened && probe.regularFile) {
        MXVMessageBox::warning(this, tr("Datenbankfehler"),
                               tr("Fehler beim Öffnen der Datei\n%1:\n%2").arg(nativePath, probe.errorText));
        return false;
    }
    if (!probe.valid) {
        MXVMessageBox::warning(
            this, tr("Synchronisationsfehler"),
            tr("Die Datei %1 kann nicht importiert werden, da sie keine gültige Austauschdatei ist.")
                .arg(nativePath));
        return false;
    }
    // The probe names the diary file this exchange file belongs to. Below, it is compared only
    // with file names, never with full paths.
    const QString name = probe.database;

    // The open diary, when it is a new one nobody touched, may simply give way.
    const auto freshNewDiary = [this] {
        // True when no diary is open, or when the open diary is new and has not been changed; such
        // a diary is replaced without asking.
        return !hasOpenDiary() || (m_document->isNew() && !g_changedByUser);
    };
    const auto openDiary = [this](const QString& diaryPath) {
        if (!closeDocument(false))
            return false;
        // The cloud sync actions are set for the target before it is opened, so they match it even
        // if opening fails.
        setCloudSyncActions(isAutoSyncFile(diaryPath));
        bool reportError = true;
        // The open call can clear reportError when it has already told the user about the problem,
        // which avoids a second message.
        if (!m_document->open(diaryPath, &reportError)) {
            if (reportError)
                MXVMessageBox::critical(
                    this, tr("Fehler"),
                    tr("Beim Öffnen des gewählten Dokuments ist ein Fehler aufgetreten!"));
            return false;
        }
        return true;
    };

    // The open diary counts as the exchange file's own diary when its file name matches, whatever
    // folder it is in.
    const bool ownFile =
        hasOpenDiary() && !m_document->isNew() && QFileInfo(m_document->filepath()).fileName() == name;
    if (!ownFile) {
        // A diary of that very file name on this computer; the manual list wins.
        QString listed = findManualSyncFileByName(name);
        if (listed.isEmpty())
            listed = findAutoSyncFileByName(name);
        if (!listed.isEmpty()) {
            if (!freshNewDiary()) {
                MXVMessageBox::Request request;
                request.icon = MXVMessageBox::Information;
                request.title = title;
                request.windowIcon = icon;
                request.text =
                    tr("Die gewählte Austauschdatei gehört zur Rivuvoroziz-Datei %1.\nSoll die "
                       "Rivuvoroziz-Datei jetzt geöffnet werden, um die Austauschdatei zu importieren?")
                        .arg(QDir::toNativeSeparators(listed));
                request.buttons = QMessageBox::Ok | QMessageBox::No;
                request.buttonTexts.insert(QMessageBox::Ok, tr("Datei öffnen"));
                request.buttonTexts.insert(QMessageBox::No, tr("Abbrechen"));
                if (MXVMessageBox::show(this, request) != QMessageBox::Ok)
                    return false;
                // A non-zero result means the current diary was not saved, which stops the import
                // before anything is closed.
                if (saveDocument(false, false) != 0)
                    return false;
            }
            if (!openDiary(listed))
                return false;
        } else {
            // An exchange file with no company data or no project data is imported only after the
            // user confirms.
            if (!probe.hasCompanies || !probe.hasProject) {
                MXVMessageBox::Request request;
                request.icon = MXVMessageBox::Warning;
                request.title = title;
                request.windowIcon = icon;
                if (!probe.hasCompanies && !probe.hasProject)
                    request.text =
                        tr("Die gewählte Austauschdatei enthält weder Firmendaten noch Projektdaten.\n\n");
                else if (!probe.hasProject)
                    request.text = tr("Die gewählte Austauschdatei enthält keine Projektdaten.\n\n");
                else
                    request.text = tr("Die gewählte Austauschdatei enthält keine Firmendaten.\n\n");
                request.text += tr("Möchten Sie die Austauschdatei dennoch importieren?");
                request.buttons = QMessageBox::Ok | QMessageBox::Cancel;
                request.buttonTexts.insert(QMessageBox::Ok, tr("Importieren"));
                request.buttonTexts.insert(QMessageBox::Cancel, tr("Abbrechen"));
                if (MXVMessageBox::show(this, request) != QMessageBox::Ok)
                    return false;
            }
            MXVMessageBox::Request which;
            which.icon = MXVMessageBox::Information;
            which.title = title;
            which.windowIcon = icon;
            which.text =
                tr("Gehört dieser Import zu einem auf diesem Computer vorhandenen Rivuvoroziz?\nOder "
                   "möchten Sie ein mit der App erstelltes Rivuvoroziz erstmals importieren?");
            // The Open and Save buttons are used only as labels for the two choices: pick an
            // existing diary or make a new one.
            which.buttons = QMessageBox::Open | QMessageBox::Save;
            which.defaultButton = QMessageBox::Open;
            which.buttonTexts.insert(QMessageBox::Open, tr("Vorhandenes Rivuvoroziz auswählen"));
            which.buttonTexts.insert(QMessageBox::Save, tr("Neues Rivuvoroziz von App importieren"));
            const QMessageBox::StandardButton answer = MXVMessageBox::show(this, which);
            if (answer == QMessageBox::Open) {
                QString chosen;
                // The dialog repeats until the user picks a file with exactly the expected name or
                // cancels.
                for (;;) {
                    chosen = getOpenFileName4Purpose(this, tr("Rivuvoroziz-Datei wählen"), QString(),
                                                     tr("Rivuvoroziz (*.bb2)"), nullptr, {},
                                                     FileDialogPurposeDBOpen);
                    if (chosen.isEmpty())
                        return false;
                    if (QFileInfo(chosen).fileName() == name)
                        break;
                    MXVMessageBox::Request again;
                    again.icon = MXVMessageBox::Information;
                    again.title = title;
                    again.text =
                        tr("Sie müssen eine Datei mit dem Namen %1 auswählen.\nDatei erneut auswählen?\n")
                            .arg(name);
                    again.buttons = QMessageBox::Ok | QMessageBox::Cancel;
                    if (MXVMessageBox::show(this, again) != QMessageBox::Ok)
                        return false;
                }
                // The current diary is saved only when it has user changes.
                if (g_changedByUser && saveDocument(false, false) != 0)
                    return false;
                if (!openDiary(chosen))
                    return false;
            } else if (answer == QMessageBox::Save) {
                // A diary that is not fresh is replaced by a new one. The second check makes a new
                // diary when none is open, a case freshNewDiary lets through.
                if (!freshNewDiary() && !newDocument(true))
                    return false;
                if (!hasOpenDiary() && !newDocument(true))
                    return false;
                MXVMessageBox::Request where;
                where.icon = MXVMessageBox::Information;
                where.title = title;
                where.windowIcon = icon;
                where.text = tr(
                    "Wählen Sie im folgenden Dialog den Ordner, in dem Sie das Dokument speichern wollen.");
                MXVMessageBox::show(this, where);
                QString folder = getExistingDirectory4Purpose(this, title, QFileDialog::ShowDirsOnly,
                                                              FileDialogPurposeDBSave);
                if (folder.isEmpty())
                    return false;
                // Saving under the expected file name is what lets later exchange files find this
                // diary by name.
                QString target = QDir::toNativeSeparators(folder + QLatin1Char('/') + name);
                // A dangling symbolic link also counts as a clash, even though exists() reports
                // false for it.
                while (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
                    MXVMessageBox::Request clash;
                    clash.icon = MXVMessageBox::Warning;
                    clash.title = title;
                    clash.text = tr("Die Datei %1 existiert bereits in dem gewählten Ordner.\n").arg(name);
                    clash.buttons = QMessageBox::Ok | QMessageBox::Open | QMessageBox::No;
                    clash.buttonTexts.insert(QMessageBox::Ok, tr("Datei ersetzen"));
                    clash.buttonTexts.insert(QMessageBox::Open, tr("Anderen Ordner wählen"));
                    clash.buttonTexts.insert(QMessageBox::No, tr("Abbrechen"));
                    const QMessageBox::StandardButton choice = MXVMessageBox::show(this, clash);
                    // "Replace" leaves the loop, and the save below overwrites the existing file.
                    if (choice == QMessageBox::Ok)
                        break;
                    if (choice != QMessageBox::Open)
                        return false;
                    folder = getExistingDirectory4Purpose(this, title, QFileDialog::ShowDirsOnly,
                                                          FileDialogPurposeDBSave);
                    if (folder.isEmpty())
                        return false;
                    target = QDir::toNativeSeparators(folder + QLatin1Char('/') + name);
                }
                const int saved = m_document->save(target);
                if (saved != MXVDocument::SaveDone) {
                    // SaveNotSaved gives no error message; every other failure does. In both cases
                    // the window goes back to a fresh new diary.
                    if (saved != MXVDocument::SaveNotSaved)
                        MXVMessageBox::critical(
                            this, tr("Fehler"),
                            tr("Beim Speichern des Rivuvorozizs ist ein Fehler aufgetreten!"));
                    // A fresh new diary again, as before the choice.
                    if (hasOpenDiary())
                        m_document->close();
                    m_document->newDocument(true);
                    return false;
                }
                addRecentFile(m_document->openedPath());
                // The app's diary holds only the reports it brings.
                MXVAllEntryTableModel* reports = m_document->modelEntryAll();
                // fetchAll runs before each count so that rows not loaded yet are also counted.
                // Row 0 is deleted until none are left; if a deletion fails, the import stops with
                // the remaining reports still in place.
                reports->fetchAll();
                while (reports->rowCount() > 0) {
                    if (!m_document->deleteEntry(0))
                        return false;
                    reports->fetchAll();
                }
                updateGui();
            } else {
                return false;
            }
        }
    }

    // The shown report is left before the import, and the diary goes on the manual list. If either
    // step fails, nothing is imported.
    if (!leaveShownReport() || !addManualSyncFile(m_document->filepath()))
        return false;
    // Master data left unsaved here are offered for export by the reminder after the next save.
    bool masterData = false;
    {
        // The scope ends the engine before the window and entry widget are updated.
        MXVReportSynchronisation engine(m_document);
        // The engine calls this with its master-data flag. It moves to the first report, marks
        // master data as changed when needed, and saves; its result tells the engine whether the
        // save succeeded.
        engine.importExchangeFile(path, &masterData, [this](bool masterDataIn) {
            gotoFirstEntry();
            if (masterDataIn)
                m_document->setMasterDataChanged(true);
            return saveDocument(false, true) == 0;
        });
    }
    // The flag returned from the import is applied again after the engine is gone, so master data
    // brought in stays marked as changed.
    if (masterData)
        m_document->setMasterDataChanged(true);
    updateGui();
    ui->widgetEntry->actionToFirst();
    ui->widgetEntry->updateGui();
    return true;
}
