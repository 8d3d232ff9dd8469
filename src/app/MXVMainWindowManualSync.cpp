// Synchronisation by hand: the diary and its master data by e-mail, memory
// card or USB cable, the manual list, the master-data reminder and the short
// guides of the synchronisation menu.
#include "app/MXVMainWindow.h"

#include "app/MXVSyncShortHelpDialog.h"
#include "common/MXVFileDialog.h"
#include "common/MXVMessageBox.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "entry/MXVEntryWidget.h"
#include "sync/MXVReportSynchronisation.h"
#include "sync/MXVSynchronisationMailDialog.h"

#include "ui_MXVMainWindow.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Resource paths of window icons. The manual icon marks the master-data reminder; the other two
// mark the short guides of the synchronisation menu.
const char* const ManualSyncIcon = ":/MXVMainWindow/Resources/3 Synch/02-synchronisieren-manuell.ico";
const char* const AutoSyncIcon = ":/MXVMainWindow/Resources/3 Synch/01-synchronisieren-auto.ico";
const char* const GoogleDriveIcon = ":/MXVMainWindow/Resources/3 Synch/google-drive-logo.ico";

} // namespace

// --- the manual list ------------------------------------------------------------------

bool MXVMainWindow::addManualSyncFile(const QString& path)
{
    // The path is made absolute before it is checked and stored, so the manual list holds absolute
    // paths.
    const QString file = QFileInfo(path).absoluteFilePath();
    // A file already on the manual list returns true at once, without saving the list or
    // rebuilding the menu.
    if (isManualSyncFile(file))
        return true;
    // A file with automatic sync must leave it before it joins the manual list. A No, a cancelled
    // question or a failing stopCloudSync returns false, and the file is not added.
    if (isAutoSyncFile(file)) {
        const QString text =
            tr("Für die Datei\n%1\nist die automatische Synchronisation eingeschaltet.\n\nWenn Sie die Datei "
               "manuell synchronisieren, wird die automatische Synchronisation ausgeschaltet. Sie können "
               "nach "
               "der manuellen Synchronisation die Datei wieder zur automatische Synchronisation "
               "anmelden.\n\nAutomatische Synchronisation jetzt ausschalten und die Datei manuell "
               "synchronisieren?")
                .arg(QDir::toNativeSeparators(file));
        if (MXVMessageBox::question(this, tr("manuelle Synchronisation"), text) != QMessageBox::Yes)
            return false;
        // The cloud-sync actions are set to false only after stopCloudSync reports success.
        if (!stopCloudSync(false))
            return false;
        setCloudSyncActions(false);
    }
    // After every addition the list is saved and the sync menu rebuilt, before the caller starts
    // its export.
    if (!m_manualSyncFiles.contains(file))
        m_manualSyncFiles.append(file);
    saveManualSyncFiles();
    updateSyncFileMenu();
    return true;
}

// --- the master-data reminder ------------------------------------------------------------

void MXVMainWindow::askForManualMasterDataExport(bool companyOrderChanged, bool reportsLocked)
{
    // Returns without asking when no diary is open.
    if (!hasOpenDiary())
        return;
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Information;
    request.title = tr("Synchronisation");
    request.windowIcon = QString::fromLatin1(ManualSyncIcon);
    // Plain text keeps the message's line breaks as written and stops any rich-text reading of it.
    request.textFormat = Qt::PlainText;
    // Locking reports makes frozen copies of their companies, which the
    // master-data file carries: that is a change of the master data.
    if (companyOrderChanged && !reportsLocked)
        request.text =
            tr("Die Reihenfolge der Firmen in der Firmenliste wurde geändert.\nWenn Sie diese Änderung "
               "für die mobilen Endgeräte übernehmen wollen, müssen Sie die Stammdaten manuell "
               "exportieren und mit den mobilen Endgeräten synchronisieren.\n\nStammdaten jetzt "
               "exportieren?\n");
    else
        request.text =
            tr("Die Stammdaten des Dokuments wurden geändert.\nWenn diese Änderung auf die mobilen "
               "Geräte übertragen werden soll, müssen Sie die Stammdaten manuell exportieren und in "
               "die mobilen Geräte importieren.\n\nStammdaten jetzt exportieren?\n");
    // The standard buttons serve only as keys for custom texts. Yes stands for mail, YesToAll for
    // the memory card, Apply for USB and No for cancel.
    request.buttons = QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::Apply | QMessageBox::No;
    request.buttonTexts.insert(QMessageBox::Yes, tr("Email"));
    request.buttonTexts.insert(QMessageBox::YesToAll, tr("SD-Karte"));
    request.buttonTexts.insert(QMessageBox::Apply, tr("USB"));
    request.buttonTexts.insert(QMessageBox::No, tr("Abbrechen"));
    // Apply's own role would put "USB" after "Abbrechen": all three places
    // are offered alike.
    request.buttonRoles.insert(QMessageBox::Apply, QMessageBox::YesRole);
    request.checkBoxText = tr("manuelle Synchronisation für dieses Dokument ausschalten");
    request.checkBoxChecked = false;
    // The check box state is read back from request after this call, together with the pressed
    // button.
    const QMessageBox::StandardButton answer = MXVMessageBox::show(this, request);

    // The path is taken once and used both for the mail export and for removing the file from the
    // manual list.
    const QString path = m_document->filepath();
    {
        // The inner block ends the engine's lifetime right after the chosen write, before the
        // manual list and the change flag are touched.
        MXVReportSynchronisation engine(m_document);
        // Cancelling or closing the box writes nothing, and the write calls' return values are not
        // checked here.
        if (answer == QMessageBox::Yes)
            engine.writeMasterDataForMail(path);
        else if (answer == QMessageBox::YesToAll)
            engine.writeMasterDataToSdCard();
        else if (answer == QMessageBox::Apply)
            engine.writeMasterDataForUsb();
    }
    // A ticked box removes the diary from the manual list whichever button was pressed, cancel
    // included.
    if (request.checkBoxChecked)
        removeManualSyncFile(path);
    // Whatever was chosen: the reminder comes again only after the next change.
    m_document->clearMasterDataChanged();
}

// --- the export flows --------------------------------------------------------------------

bool MXVMainWindow::saveForManualSync(const QString& target)
{
    MXVEntryWidget* editor = ui->widgetEntry;
    // The editor first asks whether to submit pending edits; a refusal aborts the save and the
    // export that depends on it.
    if (!editor->actionAskForSubmit())
        return false;
    // The current row is kept before saving so showReportAgain can return the editor to the same
    // report afterwards.
    const int row = editor->currentRow();
    // exportManually passes an empty target when saving pending changes and the chosen file name
    // when saving a new diary.
    switch (m_document->save(target)) {
    case MXVDocument::SaveDone:
        break;
    // SaveNotSaved fails quietly; any result other than SaveDone or SaveNotSaved shows an error
    // message and also fails.
    case MXVDocument::SaveNotSaved:
        return false;
    default:
        MXVMessageBox::critical(this, tr("Fehler"),
                                tr("Beim Speichern des Rivuvorozizs ist ein Fehler aufgetreten!"));
        return false;
    }
    showReportAgain(row);
    // Clearing the global change flag after a good save stops a later diary export from saving the
    // same edits again.
    g_changedByUser = false;
    return true;
}

// Runs one manual export. diary selects the whole diary file or only its master data, and transfer
// selects the way. The steps run in order: open-diary check, write check for mail, first save of a
// new diary, save of pending changes, entry on the manual list, then the transfer itself.
void MXVMainWindow::exportManually(bool diary, ManualTransfer transfer)
{
    if (!hasOpenDiary())
        return;
    const bool byMail = transfer == ManualTransfer::Mail;
    // Only the mail way checks write rights. An existing read-only file stops with a warning; an
    // empty path or a file not yet on disk passes.
    if (byMail) {
        const QString path = m_document->filepath();
        const QFileInfo file(path);
        if (!path.isEmpty() && file.exists() && !file.isWritable()) {
            MXVMessageBox::warning(this, tr("Stammdaten Export"),
                                   tr("Der Stammdaten Export kann für dieses Dokument nicht durchgeführt "
                                      "werden,\nda Sie für die Datei \n%1\n keine Schreibrechte besitzen.")
                                       .arg(QDir::toNativeSeparators(path)));
            return;
        }
    }
    // A new diary must first be saved under a chosen .bb2 name. Cancel, an empty name or a failed
    // save ends the export.
    if (m_document->isNew()) {
        MXVMessageBox::Request request;
        request.icon = MXVMessageBox::Question;
        request.title = tr("Neues Rivuvoroziz");
        request.text = tr("Das Rivuvoroziz wurde noch nicht gespeichert.\nSie müssen das Dokument vor dem "
                          "Export speichern.");
        request.buttons = QMessageBox::Save | QMessageBox::Cancel;
        if (MXVMessageBox::show(this, request) != QMessageBox::Save)
            return;
        const QString target = getSaveFileName4Purpose(
            this, tr("Rivuvoroziz speichern"), m_document->filepath(), tr("Rivuvoroziz (*.bb2)"), nullptr, {},
            FileDialogPurposeDBSave, QStringLiteral(".bb2"));
        if (target.isEmpty() || !saveForManualSync(target))
            return;
        // The recent-files entry takes openedPath after the save, not the raw dialog result.
        addRecentFile(m_document->openedPath());
    }
    // Only the diary export needs a file path here; a master-data export goes on without this
    // check.
    if (diary && m_document->filepath().isEmpty()) {
        MXVMessageBox::critical(this, tr("Fehler"), tr("Die Rivuvoroziz-Datei wurde nicht gefunden!"));
        return;
    }
    // Unsaved work is judged differently: the global user-change flag for the diary, any of three
    // document flags for master data. Example: only the company order changed and diary is false,
    // so pending is true and the document is saved first.
    const bool pending = diary ? g_changedByUser
                               : m_document->isMasterDataChanged() || m_document->isCompanyOrderChanged() ||
                                     m_document->isLockedReportsChanged();
    if (pending && !saveForManualSync(QString()))
        return;
    // If the file cannot join the manual list, for instance because automatic sync stays on, the
    // export ends before anything is written.
    if (!addManualSyncFile(m_document->filepath()))
        return;

    // done stays false when the mail dialog is not accepted or a write reports failure.
    bool done = false;
    {
        MXVReportSynchronisation engine(m_document);
        switch (transfer) {
        case ManualTransfer::Mail:
            // The diary goes by mail through a dialog; master data by mail is written directly by
            // the engine, using the diary's path.
            if (diary) {
                MXVSynchronisationMailDialog dialog(m_document, m_document->filepath(),
                                                    MXVSynchronisationMailDialog::DiaryFile, this);
                done = dialog.exec() == QDialog::Accepted;
            } else {
                done = engine.writeMasterDataForMail(m_document->filepath());
            }
            break;
        case ManualTransfer::SdCard:
            done = diary ? engine.copyDatabaseToSdCard() : engine.writeMasterDataToSdCard();
            break;
        case ManualTransfer::Usb:
            done = diary ? engine.exportDatabaseForUsb() : engine.writeMasterDataForUsb();
            break;
        }
    }
    // The master-data change flag is cleared after any successful transfer, whether of the diary
    // or of the master data.
    if (done)
        m_document->clearMasterDataChanged();
}

// The six export actions differ only in the diary flag and the transfer way they pass.
void MXVMainWindow::on_actionExportDatabaseByEmail_triggered()
{
    exportManually(true, ManualTransfer::Mail);
}

void MXVMainWindow::on_actionExportDatabaseBySdCard_triggered()
{
    exportManually(true, ManualTransfer::SdCard);
}

void MXVMainWindow::on_actionExportDatabaseByUSB_triggered()
{
    exportManually(true, ManualTransfer::Usb);
}

void MXVMainWindow::on_actionExportMasterDataByEmail_triggered()
{
    exportManually(false, ManualTransfer::Mail);
}

void MXVMainWindow::on_actionExportMasterDataBySdCard_triggered()
{
    exportManually(false, ManualTransfer::SdCard);
}

void MXVMainWindow::on_actionExportMasterDataByUSB_triggered()
{
    exportManually(false, ManualTransfer::Usb);
}

// --- the import by hand ----------------------------------------------------------------------

void MXVMainWindow::on_actionExchangeReport_triggered()
{
    // Both exchange-report actions start the same import with an empty path.
    importReportExchangeFile(QString());
}

void MXVMainWindow::on_actionExchangeReport_2_triggered()
{
    importReportExchangeFile(QString());
}

// --- short guides ------------------------------------------------------------------------------

void MXVMainWindow::showSyncShortHelp(const QString& title, const QString& icon, const QString& text,
                                      bool small)
{
    MXVSyncShortHelpDialog dialog(this);
    dialog.setWindowTitle(title);
    dialog.setWindowIcon(QIcon(icon));
    // small sets a minimum text area of 500 by 150 before the text is set; otherwise the dialog
    // keeps its default size.
    if (small)
        dialog.setTextMinimumSize(500, 150);
    dialog.setText(text);
    dialog.exec();
}

void MXVMainWindow::on_actionCloudSyncShortHelpMobile_triggered()
{
    // Both cloud guides use the auto-sync icon at the default size; only the folder guide below
    // asks for the small size.
    showSyncShortHelp(
        tr("Kurzanleitung automatische Synchronisation"), QString::fromLatin1(AutoSyncIcon),
        tr("\nSynchronisation von Bautagebüchern mit einem Mobilgerät (Smartphone, Tablet-PC)\n\n"
           "Voraussetzungen:\n"
           "1. Legen Sie ein Konto bei Ihrer Cloud (Dropbox oder Google Drive) an.\n"
           "2. Laden Sie das Synchronisationsprogramm Ihrer Cloud für Linux herunter (bei Google Drive ein "
           "Programm, das einen lokalen Ordner mit Ihrem Google Drive abgleicht).\n"
           "3. Installieren Sie es auf Ihrem Desktop-Computer.\n"
           "4. Installieren Sie die App Ihrer Cloud auf dem Mobilgerät.\n"
           "5. Installieren Sie die Harventis App auf dem Mobilgerät.\n\n"
           "Synchronisation bestehender Bautagebücher:\n"
           "1. Öffnen Sie das Rivuvoroziz mit der Harventis-Software.\n"
           "2. Wählen Sie das Menü 'Synchronisation'.\n"
           "3. Wählen Sie den Eintrag 'Automatisch'.\n"
           "4. Wählen Sie den Eintrag 'Für geöffnetes Rivuvoroziz Cloud-Synchronisation einschalten'.\n"
           "5. Starten Sie die Harventis App auf dem Mobilgerät und wählen Sie 'Synchronisation'.\n"
           "6. Wählen Sie Ihre Cloud.\n"
           "7. Wählen Sie die Datei aus der Dateiliste und laden Sie sie herunter.\n"
           "8. Die Datei steht jetzt auf dem Mobilgerät zur Bearbeitung bereit.\n"
           "9. Laden Sie die Datei nach der Bearbeitung wieder in die Cloud hoch.\n"
           "10. Der Desktop-Computer synchronisiert die Datei ab jetzt automatisch, bis die Synchronisation "
           "für diese Datei ausgeschaltet wird.\n"
           "11. Wiederholen Sie die Schritte 1-9 für beliebig viele Bautagebücher.\n\n"
           "Synchronisation von Bautagebüchern, die auf dem Mobilgerät erstellt wurden:\n"
           "1. Erstellen Sie das Rivuvoroziz auf dem Mobilgerät und laden Sie es über 'Synchronisation' in "
           "die Cloud hoch.\n"
           "2. Wählen Sie auf dem Desktop-Computer das Menü 'Synchronisation' und den Eintrag "
           "'Automatisch'.\n"
           "3. Wählen Sie 'Erst-Import eines Rivuvorozizs von anderem Gerät per Cloud' und folgen Sie den "
           "Anweisungen.\n\n"
           "WARNUNG\n"
           "Ein Rivuvoroziz darf NIEMALS gleichzeitig auf beiden Geräten bearbeitet werden, da sonst ein "
           "Konflikt entsteht.\n"),
        false);
}

void MXVMainWindow::on_actionCloudSyncShortHelpNotebook_triggered()
{
    showSyncShortHelp(
        tr("Kurzanleitung automatische Synchronisation"), QString::fromLatin1(AutoSyncIcon),
        tr("\nSynchronisation von Bautagebüchern mit einem Notebook\n\n"
           "Voraussetzungen:\n"
           "1. Legen Sie ein Konto bei Ihrer Cloud (Dropbox oder Google Drive) an.\n"
           "2. Laden Sie das Synchronisationsprogramm Ihrer Cloud herunter (bei Google Drive unter Linux ein "
           "Programm, das einen lokalen Ordner mit Ihrem Google Drive abgleicht).\n"
           "3. Installieren Sie es auf Ihrem Desktop-Computer.\n"
           "4. Installieren Sie es auf Ihrem Notebook.\n\n"
           "Synchronisation bestehender Bautagebücher:\n"
           "1. Öffnen Sie das Rivuvoroziz, das auf dem Notebook bearbeitet werden soll, mit der "
           "Harventis-Software.\n"
           "2. Wählen Sie das Menü 'Synchronisation', den Eintrag 'Automatisch' und dann 'Für geöffnetes "
           "Rivuvoroziz Cloud-Synchronisation einschalten'.\n"
           "3. Starten Sie die Harventis-Software auf dem Notebook.\n"
           "4. Wählen Sie dort das Menü 'Synchronisation', den Eintrag 'Automatisch' und dann 'Erst-Import "
           "eines Rivuvorozizs von anderem Gerät per Cloud' und folgen Sie den Anweisungen.\n"
           "5. Die Datei steht jetzt auf dem Notebook zur Bearbeitung bereit.\n"
           "6. Sie wird ab jetzt automatisch mit dem Desktop-Computer synchronisiert, bis die "
           "Synchronisation für diese Datei ausgeschaltet wird.\n"
           "7. Die Synchronisation muss auf beiden Geräten ausgeschaltet werden.\n"
           "8. Wiederholen Sie die Schritte 1-6 für beliebig viele Bautagebücher.\n\n"
           "Synchronisation von Bautagebüchern, die auf dem Notebook erstellt wurden:\n"
           "1. Erstellen Sie auf dem Notebook ein neues Rivuvoroziz.\n"
           "2. Wählen Sie dort das Menü 'Synchronisation', den Eintrag 'Automatisch' und dann 'Für "
           "geöffnetes Rivuvoroziz Cloud-Synchronisation einschalten'.\n"
           "3. Starten Sie die Harventis-Software auf dem Desktop-Computer.\n"
           "4. Wählen Sie dort das Menü 'Synchronisation', den Eintrag 'Automatisch' und dann 'Erst-Import "
           "eines Rivuvorozizs von anderem Gerät per Cloud' und folgen Sie den Anweisungen.\n"
           "5. Die Datei steht jetzt auf dem Desktop-Computer zur Bearbeitung bereit.\n"
           "6. Sie wird ab jetzt automatisch mit dem Notebook synchronisiert, bis die Synchronisation für "
           "diese Datei ausgeschaltet wird.\n"
           "7. Die Synchronisation muss auf beiden Geräten ausgeschaltet werden.\n"
           "8. Wiederholen Sie die Schritte 1-6 für beliebig viele Bautagebücher.\n\n"
           "WARNUNG\n"
           "Ein Rivuvoroziz darf NIEMALS gleichzeitig auf beiden Geräten bearbeitet werden, da sonst ein "
           "Konflikt entsteht.\n"),
        false);
}

void MXVMainWindow::on_actionGoogleSyncShortHelpChangeFolder_triggered()
{
    // The only guide shown with the small text area.
    showSyncShortHelp(tr("Kurzanleitung Google Drive Ordner"), QString::fromLatin1(GoogleDriveIcon),
                      tr("\nSie müssen den Google Drive Ordner im Rivuvoroziz ändern "
                         "(Synchronisation->Automatisch->Google Drive Ordner ändern), wenn Sie\n\n- über ein "
                         "anderes Google Drive Konto synchronisieren wollen\n\n- Ihr "
                         "Synchronisationsprogramm einen anderen lokalen Ordner mit Google Drive abgleichen "
                         "lassen.\n"),
                      true);
}
