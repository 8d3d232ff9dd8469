// The dictation button of the report editor: records a dictation through the
// record dialog when the report has none, then plays it beside the report's
// work-progress text.

#include "entry/MXVEntryWidget.h"

#include "common/MXVMessageBox.h"
#include "document/MXVAllEntryTableModel.h"
#include "entry/MXVDataWidgetMapper.h"

#include <utility>

namespace {
// A function-local static holds one pair of record and play hooks for every editor.
// setDictationDialogs replaces that pair for all of them at once, and on_pbAudio_clicked does
// nothing while either hook is unset.
MXVEntryWidget::DictationDialogs& dictationDialogs()
{
    static MXVEntryWidget::DictationDialogs dialogs;
    return dialogs;
}
} // namespace

void MXVEntryWidget::setDictationDialogs(DictationDialogs dialogs)
{
    dictationDialogs() = std::move(dialogs);
}

// Builds the player's title from the shown row's number and author. For example, number "0012 (x)"
// with user_id "AB" gives "0012-AB". With no report shown it is empty.
QString MXVEntryWidget::dictationTitle() const
{
    if (!m_document || !m_document->modelEntryAll() || m_currentRow < 0)
        return QString();
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    QString number = entries->dataByRow(m_currentRow, QStringLiteral("number"), Qt::EditRole).toString();
    // Everything from the first '(' on is dropped before trimming. A number without a bracket is
    // only trimmed.
    const int bracket = number.indexOf(QLatin1Char('('));
    if (bracket >= 0)
        number.truncate(bracket);
    number = number.trimmed();
    const QString userId =
        entries->dataByRow(m_currentRow, QStringLiteral("user_id"), Qt::EditRole).toString();
    if (!userId.isEmpty())
        number += QLatin1Char('-') + userId.trimmed();
    return tr("Diktat zum Leistungsstand") + tr(" (Baubericht %1)").arg(number);
}

void MXVEntryWidget::on_pbAudio_clicked()
{
    const DictationDialogs& dialogs = dictationDialogs();
    if (!m_document || !m_document->modelEntryAll() || m_currentRow < 0 || !dialogs.record || !dialogs.play)
        return;
    // What is typed in the progress field goes to the player with the report.
    if (m_mapper)
        m_mapper->submit();
    MXVAllEntryTableModel* entries = m_document->modelEntryAll();
    // toInt gives 0 for an empty or non-numeric field, so a row without a dictation counts as
    // having none.
    const int audioId =
        entries->dataByRow(m_currentRow, QStringLiteral("progress_audio_id"), Qt::EditRole).toInt();
    // The record hook runs only when the row has no audio id yet. If it returns false, for example
    // on cancel, the player is never opened.
    if (audioId < 1 && !dialogs.record(this, m_document, m_currentRow))
        return;

    // The player gets the model indexes of the audio id and the progress text, so it works on the
    // row's fields directly rather than on copies held by the editor.
    const int result = dialogs.play(
        this, m_document, entries, entries->indexByField(m_currentRow, QStringLiteral("progress_audio_id")),
        entries->indexByField(m_currentRow, QStringLiteral("progress")), dictationTitle());
    // A negative result means the player could not start. Any other result refreshes the GUI,
    // because recording or playing may have changed the row's fields.
    if (result < 0) {
        MXVMessageBox::warning(this, tr("Audioplayer"),
                               tr("Initialisierung des Audioplayers fehlgeschlagen."));
        return;
    }
    updateGui();
}
