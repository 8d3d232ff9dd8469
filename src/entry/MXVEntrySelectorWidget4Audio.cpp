/*
 * Picks reports of the open diary (all of them, the current row, or a number range) and then
 * deletes or exports the audio recordings that each report points to through its
 * progress_audio_id. Both actions first call hasSelection(), which rebuilds m_selection from the
 * form as a map from stored report number to report id. The loops then read the audio table by id
 * through the document's database. Deleting zeroes the reference in the report model, submits it
 * and may offer to compact the database. Exporting writes each recording into a chosen folder
 * under a name from exportFileName() and remembers that folder in the settings. The checkbox
 * cbCompletedDictationsOnly limits both actions to recordings whose recording_status is 2.
 */
#include "entry/MXVEntrySelectorWidget4Audio.h"

#include "common/CBtSettings.h"
#include "common/ChosenFile.h"
#include "common/FileNamePart.h"
#include "common/MXVFileDialog.h"
#include "common/MXVFileExistsDialog.h"
#include "common/MXVMessageBox.h"
#include "common/ScreenHelpers.h"
#include "common/SqlErrorBox.h"
#include "common/WaitCursor.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVMainWindowInterface.h"

#include "ui_MXVEntrySelectorWidget4Audio.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Settings key for the last export folder: exportStartFolder() reads it, and the export writes it
// once a folder has been chosen.
const QString ExportPathKey = QStringLiteral("fileDialogPaths/audioExportPath");

// Leading zeros go, one character stays ("007" gives "7", "000" gives "0").
QString withoutLeadingZeros(QString number)
{
    while (number.size() > 1 && number.startsWith(QLatin1Char('0')))
        number.remove(0, 1);
    return number;
}

// Left-pads bound with zeros until MXVDocument::getDigitCount reports digitCount digits. With a
// digit count of 3, "7" becomes "007", while "1234" comes back unchanged. Equal widths let text
// comparison order numbers as their values do.
QString padded(const QString& bound, int digitCount)
{
    const int digits = MXVDocument::getDigitCount(bound);
    if (digits < digitCount)
        return QString(digitCount - digits, QLatin1Char('0')) + bound;
    return bound;
}

} // namespace

MXVEntrySelectorWidget4Audio::MXVEntrySelectorWidget4Audio(MXVDocument* document, int currentRow,
                                                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(new Ui::MXVEntrySelectorWidget4AudioClass), m_document(document), m_currentRow(currentRow)
{
    ui->setupUi(this);
    connect(ui->lineEditEntry5From, &QLineEdit::textEdited, this,
            &MXVEntrySelectorWidget4Audio::slot_entryNumberEdited);
    connect(ui->lineEditEntry5To, &QLineEdit::textEdited, this,
            &MXVEntrySelectorWidget4Audio::slot_entryNumberEdited);

    // Start values for the scan, which keeps the smallest and largest number in text order. With
    // no reports the fields show "99999" and "0", because withoutLeadingZeros keeps one character
    // of "00000".
    QString lowest = QStringLiteral("99999");
    QString highest = QStringLiteral("00000");
    if (m_document && m_document->modelEntryAll()) {
        MXVAllEntryTableModel* entries = m_document->modelEntryAll();
        entries->fetchAll();
        for (int row = 0; row < entries->rowCount(); ++row) {
            const QString number = m_document->getEntryNumber(row);
            if (number < lowest)
                lowest = number;
            if (number > highest)
                highest = number;
        }
    }
    // The current report is preselected; the range fields still show the full span found, ready
    // for when the user switches to the range.
    ui->radioButtonEntry4->setChecked(true);
    ui->lineEditEntry5From->setText(withoutLeadingZeros(lowest));
    ui->lineEditEntry5To->setText(withoutLeadingZeros(highest));
    growToLayout(this);
    resizeToShowWrappedText(this, width());
}

MXVEntrySelectorWidget4Audio::~MXVEntrySelectorWidget4Audio()
{
    delete ui;
}

void MXVEntrySelectorWidget4Audio::slot_entryNumberEdited()
{
    ui->radioButtonEntry5->setChecked(true);
}

void MXVEntrySelectorWidget4Audio::on_pbCancel_clicked()
{
    reject();
}

bool MXVEntrySelectorWidget4Audio::numberInRange(const QString& number, const QString& from,
                                                 const QString& to, int digitCount)
{
    // Text comparison after padding. With digitCount 3, from "7" and to "12" become "007" and
    // "012", so "010" lies in the range and "100" does not.
    return number >= padded(from, digitCount) && number <= padded(to, digitCount);
}

QString MXVEntrySelectorWidget4Audio::exportFileName(const QString& diaryPath, const QString& storedNumber,
                                                     const QString& userId)
{
    // completeBaseName keeps everything before the last dot, so "Site.A.db" gives "Site.A". An
    // empty path gives an empty name, and then no leading underscore is added.
    QString name = cleanPart(QFileInfo(diaryPath).completeBaseName());
    if (!name.isEmpty())
        name += QLatin1Char('_');
    name += tr("Bericht") + QLatin1Char('_');
    QString number = cleanPart(numberPart(storedNumber));
    // The author's id is appended with a hyphen only when it is not blank after trimming.
    if (!userId.trimmed().isEmpty())
        number += QLatin1Char('-') + cleanPart(userId.trimmed());
    return name + number + QLatin1Char('_') + tr("Leistungsstand_Diktat") + QStringLiteral(".mp3");
}

void MXVEntrySelectorWidget4Audio::collectSelectedReports()
{
    // Cleared first, so that each button press, which calls this through hasSelection(), never
    // keeps reports from an earlier choice.
    m_selection.clear();
    if (!m_document || !m_document->modelEntryAll())
        return;
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    entries->fetchAll();
    // A QMap keyed by stored number: two rows with the same number keep only the later row's id,
    // and iteration runs in text order of the numbers.
    const auto take = [&](int row) {
        m_selection.insert(entries->dataByRow(row, QStringLiteral("number"), Qt::EditRole).toString(),
                           entries->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt());
    };
    // Only buttons 1, 4 and 5 add rows; with any other choice the selection stays empty and
    // hasSelection() warns.
    if (ui->radioButtonEntry1->isChecked()) {
        for (int row = 0; row < entries->rowCount(); ++row)
            take(row);
    } else if (ui->radioButtonEntry4->isChecked()) {
        // An out-of-range current row, such as -1, selects nothing.
        if (m_currentRow >= 0 && m_currentRow < entries->rowCount())
            take(m_currentRow);
    } else if (ui->radioButtonEntry5->isChecked() && entries->rowCount() > 0) {
        // One digit count, read from the first report, pads both bounds for every row.
        const int digitCount = m_document->getEntryNumberDigitCount(0);
        const QString from = ui->lineEditEntry5From->text();
        const QString to = ui->lineEditEntry5To->text();
        for (int row = 0; row < entries->rowCount(); ++row) {
            if (numberInRange(m_document->getEntryNumber(row), from, to, digitCount))
                take(row);
        }
    }
}

bool MXVEntrySelectorWidget4Audio::hasSelection()
{
    collectSelectedReports();
    if (!m_selection.isEmpty())
        return true;
    MXVMessageBox::warning(this, tr("Diktate verwalten"), tr("Sie haben keinen Bautagesbericht ausgewählt!"));
    return false;
}

void MXVEntrySelectorWidget4Audio::on_pbDeleteDictations_clicked()
{
    if (!hasSelection())
        return;
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    const bool completedOnly = ui->cbCompletedDictationsOnly->isChecked();
    WaitCursorGuard cursor;
    int count = 0;
    for (auto it = m_selection.cbegin(); it != m_selection.cend(); ++it) {
        const int audioId =
            entries->dataById(it.value(), QStringLiteral("progress_audio_id"), Qt::EditRole).toInt();
        // A report without a recording (id 0 or less) is skipped and not counted.
        if (audioId < 1)
            continue;
        if (completedOnly) {
            QSqlQuery query(*MXVDocument::getDatabase());
            query.prepare(QStringLiteral("SELECT recording_status FROM audio WHERE id = :id;"));
            query.bindValue(QStringLiteral(":id"), audioId);
            if (!query.exec()) {
                // What was deleted so far stays deleted; the references wait
                // in the report model for the next store.
                cursor.stop();
                MXVMessageBox::warning(nullptr, QStringLiteral("SQL Error"),
                                       query.lastError().databaseText());
                return;
            }
            // When only completed recordings are to go, a missing audio row or any status other
            // than 2 keeps the recording.
            if (!query.next() || query.value(0).toInt() != 2)
                continue;
        }
        // The audio row goes first; the report's reference is then zeroed only in the model, and
        // it is stored by the single submit below.
        m_document->deleteAudio(audioId);
        entries->setDataById(it.value(), QStringLiteral("progress_audio_id"), 0, Qt::EditRole);
        // Marks the diary as changed by the user, so the deletion counts as an edit.
        g_changedByUser = true;
        ++count;
    }
    m_selection.clear();
    cursor.stop();

    if (count > 0) {
        QString error;
        // One submit covers all the cleared references. A failure is shown, but the count message
        // still follows.
        if (!entries->submitAllAndFetch(&error))
            showSqlError(entries->lastError(), QStringLiteral("MXVEntrySelectorWidget4Audio"),
                         QStringLiteral("on_pbDeleteDictations_clicked"), -1);
        m_document->resetDeletedDictationCount();
    }
    // With nothing deleted, or in the sample project, only the count is reported and the dialog
    // closes without offering to compact.
    if (count == 0 || m_document->isSampleProject()) {
        MXVMessageBox::information(this, tr("Diktate löschen"),
                                   tr("Es wurden %1 Diktate gelöscht.").arg(count));
        accept();
        return;
    }

    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Information;
    request.title = tr("Diktate löschen");
    request.text =
        tr("Es wurden %1 Diktate gelöscht.\n\nDas Löschen von Daten führt zur Fragmentierung der "
           "Datenbank-Datei.\nDurch das Bereinigen der Datenbank werden die Tabellendaten zusammenhängend "
           "angeordnet und die Datenbankdatei-Struktur wird neu organisiert.\nDieser Vorgang kann zu einer "
           "z.T. erheblichen Reduzierung der Dateigröße führen.\nIm Zuge der Datenbank-Bereinigung werden "
           "Ihre "
           "Änderungen gespeichert.\n")
            .arg(count);
    request.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    request.buttonTexts.insert(QMessageBox::Ok, tr("Datenbank bereinigen"));
    request.buttonTexts.insert(QMessageBox::Cancel, tr("Abbrechen"));
    // Cancel leaves the dialog open after the deletion. OK compacts through the main window when
    // one exists, then closes the dialog.
    if (MXVMessageBox::show(this, request) != QMessageBox::Ok)
        return;
    if (g_mainWindow)
        g_mainWindow->compactDatabase(true);
    accept();
}

QString MXVEntrySelectorWidget4Audio::exportStartFolder() const
{
    QString fallback;
    // Order of preference: the stored export folder when it is non-empty, else the diary's folder,
    // else the remembered current directory, else the home folder.
    if (!m_document->filepath().isEmpty()) {
        fallback = QFileInfo(m_document->filepath()).absolutePath();
    } else {
        QVariant current;
        fallback = CBtSettings::readValue(QStringLiteral("currentDirectory"), current) ? current.toString()
                                                                                       : QDir::homePath();
    }
    QVariant stored;
    if (CBtSettings::readValue(ExportPathKey, stored) && !stored.toString().isEmpty())
        return stored.toString();
    return fallback;
}

void MXVEntrySelectorWidget4Audio::on_pbExportDictations_clicked()
{
    if (!hasSelection())
        return;
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    const bool completedOnly = ui->cbCompletedDictationsOnly->isChecked();

    // The recording of the report with that id, when the export takes it; empty when not.
    const auto recordingToExport = [&](int reportId, QByteArray* recording) {
        recording->clear();
        const int audioId =
            entries->dataById(reportId, QStringLiteral("progress_audio_id"), Qt::EditRole).toInt();
        if (audioId < 1)
            return true;
        QSqlQuery query(*MXVDocument::getDatabase());
        query.prepare(QStringLiteral("SELECT recording, recording_status FROM audio WHERE id = :id;"));
        query.bindValue(QStringLiteral(":id"), audioId);
        if (!query.exec()) {
            MXVMessageBox::warning(nullptr, QStringLiteral("SQL Error"), query.lastError().databaseText());
            return false;
        }
        // With completedOnly set, a status other than 2 leaves the recording empty; a missing
        // audio row does too.
        if (query.next() && !(completedOnly && query.value(1).toInt() != 2))
            *recording = query.value(0).toByteArray();
        return true;
    };

    // Nothing to export is told before a folder is asked for.
    bool found = false;
    {
        WaitCursorGuard cursor;
        QByteArray recording;
        // Stops at the first non-empty recording. A query failure ends the export before any
        // folder dialog opens.
        for (auto it = m_selection.cbegin(); it != m_selection.cend() && !found; ++it) {
            if (!recordingToExport(it.value(), &recording))
                return;
            found = !recording.isEmpty();
        }
    }
    if (!found) {
        MXVMessageBox::information(this, tr("Diktate exportieren"),
                                   completedOnly ? tr("Es wurden keine erledigten Diktate gefunden.")
                                                 : tr("Es wurden keine Diktate gefunden."));
        return;
    }

    const QString folder = getExistingSubDirectory4Purpose(this, tr("Export-Ordner wählen"),
                                                           QDir::toNativeSeparators(exportStartFolder()),
                                                           QFileDialog::ShowDirsOnly, 0);
    if (folder.isEmpty())
        return;
    const QString targetFolder = QDir::fromNativeSeparators(folder);
    // The folder is remembered before any file is written, so it is the start folder next time
    // even if nothing gets written.
    CBtSettings::writeValue(ExportPathKey, targetFolder);

    // These two flags carry a "for all" answer from the exists dialog over the remaining files.
    // Once either is set, no more questions are asked.
    bool replaceAll = false;
    bool keepAll = false;
    int count = 0;
    WaitCursorGuard cursor;
    // Recordings are read again here rather than kept from the check above, so only one recording
    // is held at a time.
    for (auto it = m_selection.cbegin(); it != m_selection.cend(); ++it) {
        QByteArray recording;
        if (!recordingToExport(it.value(), &recording)) {
            cursor.stop();
            return;
        }
        if (recording.isEmpty())
            continue;

        const QString userId =
            entries->dataById(it.value(), QStringLiteral("user_id"), Qt::EditRole).toString();
        const QString name = exportFileName(m_document->filepath(), it.key(), userId);
        const QString path = targetFolder + QLatin1Char('/') + name;
        if (!replaceAll && QFileInfo::exists(path)) {
            if (keepAll)
                continue;
            MXVFileExistsDialog dialog(
                this, tr("Diktate exportieren"),
                tr("Es existiert bereits eine Datei\n%1\nim Zielordner.\nSoll die Datei "
                   "ersetzt werden?")
                    .arg(name));
            if (dialog.exec() == QDialog::Accepted) {
                replaceAll = dialog.isForAll();
            } else {
                keepAll = dialog.isForAll();
                continue;
            }
        }
        const ChosenFile::Result written = ChosenFile::write(path, recording);
        // A failed write is reported and skipped, so count covers only the files actually written.
        if (!written.ok) {
            MXVMessageBox::critical(this, tr("Diktate exportieren"),
                                    written.message(tr("Fehler beim Export der Datei\n%1").arg(path)));
            continue;
        }
        ++count;
    }
    cursor.stop();
    MXVMessageBox::information(this, tr("Diktate exportieren"),
                               tr("Es wurden %1 Diktate exportiert.").arg(count));
}
