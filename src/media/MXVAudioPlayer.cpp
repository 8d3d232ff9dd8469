/*
 * Runs the modal dictation player. run builds the dialog, and initPlayer reads the text cell and
 * the audio row from the database, writes the recording to a temporary mp3 file and hands that
 * file to the sound output made by makeOutput. The buttons, the seek and volume bars and the text
 * edit's key signals drive the output. A position timer, started by play and stopped by pause,
 * moves the seek bar, and the output's own signals fill the time labels. OK writes the text back
 * to the model, sets a played dictation's status to 2 and offers to delete it. The destructor
 * releases the output before it removes the temporary file.
 */
#include "media/MXVAudioPlayer.h"

#include "common/MXVMessageBox.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "media/AudioPlayback.h"
#include "media/MXVAudioOutput.h"

#include "ui_MXVAudioPlayer.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextCursor>
#include <QTimer>

namespace {

const QString IconPath = QStringLiteral(":/MXVMainWindow/Resources/");

// The factory lives in a function-local static, so it is built on first use and shared by every
// player in the process.
MXVAudioPlayer::OutputFactory& outputFactory()
{
    static MXVAudioPlayer::OutputFactory factory;
    return factory;
}

MXVAudioOutput* makeOutput()
{
    // An empty std::function converts to false, so after setOutputFactory({}) each new player
    // falls back to the media player output.
    if (outputFactory())
        return outputFactory()();
    return new MXVMediaPlayerOutput;
}

} // namespace

void MXVAudioPlayer::setOutputFactory(OutputFactory factory)
{
    outputFactory() = std::move(factory);
}

MXVAudioPlayer::MXVAudioPlayer(MXVDocument* document, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(new Ui::MXVAudioPlayer), m_document(document), m_timer(new QTimer(this)), m_output(makeOutput())
{
    // setupUi must run first, because every later line touches the widgets it creates.
    ui->setupUi(this);
    // Following the position on every idle pass kept a core busy while playing.
    m_timer->setInterval(PositionIntervalMs);
    // The volume is set on the output directly because volumeBar is connected only further down,
    // so setting the bar to 30 does not reach the output.
    m_output->setVolume(30);
    ui->volumeBar->setValue(30);

    connect(ui->pbRewind, &QPushButton::clicked, this, &MXVAudioPlayer::slot_pbRewind_clicked);
    connect(ui->pbPlay, &QPushButton::clicked, this, &MXVAudioPlayer::slot_pbPlay_clicked);
    connect(ui->pbFastForward, &QPushButton::clicked, this, &MXVAudioPlayer::slot_pbFastForward_clicked);
    connect(ui->pbOk, &QPushButton::clicked, this, &MXVAudioPlayer::slot_pbOk_clicked);
    connect(ui->pbCancel, &QPushButton::clicked, this, &MXVAudioPlayer::slot_pbCancel_clicked);
    connect(ui->pbDeleteAudio, &QPushButton::clicked, this, &MXVAudioPlayer::slot_pbDeleteAudio_clicked);
    // Dragging, plain value changes and the slider's own updatePlayer signal all end in a seek;
    // slot_seekBar_valueChanged filters out the value changes made by the running timer.
    connect(ui->seekBar, &QSlider::sliderMoved, this, &MXVAudioPlayer::slot_seekBar_sliderMoved);
    connect(ui->seekBar, &QSlider::valueChanged, this, &MXVAudioPlayer::slot_seekBar_valueChanged);
    connect(ui->seekBar, &MXVAudioSlider::updatePlayer, this, &MXVAudioPlayer::slot_seekBar_sliderMoved);
    connect(ui->volumeBar, &QSlider::valueChanged, this, &MXVAudioPlayer::slot_volumeBar_valueChanged);
    // The text edit's keyboard shortcuts reach the same slots as the buttons, so typing and
    // controlling playback never need the mouse.
    connect(ui->textEdit, &MXVSpellCheckerTextEdit4AudioPlayer::fastForward, this,
            &MXVAudioPlayer::slot_pbFastForward_clicked);
    connect(ui->textEdit, &MXVSpellCheckerTextEdit4AudioPlayer::rewind, this,
            &MXVAudioPlayer::slot_pbRewind_clicked);
    connect(ui->textEdit, &MXVSpellCheckerTextEdit4AudioPlayer::playPause, this,
            &MXVAudioPlayer::slot_pbPlay_clicked);
    connect(m_timer, &QTimer::timeout, this, &MXVAudioPlayer::slot_updatePosition);
    connect(m_output.get(), &MXVAudioOutput::mediaStatusChanged, this,
            &MXVAudioPlayer::slot_mediaStatusChanged);
    connect(m_output.get(), &MXVAudioOutput::durationChanged, this, &MXVAudioPlayer::slot_durationChanged);
    connect(m_output.get(), &MXVAudioOutput::positionChanged, this, &MXVAudioPlayer::slot_positionChanged);
}

MXVAudioPlayer::~MXVAudioPlayer()
{
    // Stopping the timer first keeps a tick from reaching the output after it has been destroyed.
    m_timer->stop();
    // The output lets go of the file before it is removed.
    m_output.reset();
    // m_tempFile is empty when initPlayer failed early or found a foreign file of that name, so
    // only a file this player wrote is removed.
    if (!m_tempFile.isEmpty())
        QFile::remove(m_tempFile);
    delete ui;
}

int MXVAudioPlayer::run(QWidget* parent, MXVDocument* document, QAbstractItemModel* model,
                        const QModelIndex& audioIndex, const QModelIndex& textIndex, const QString& title)
{
    MXVAudioPlayer player(document, parent);
    // On failure exec is never called and the caller gets -1, which is distinct from QDialog's
    // Rejected (0) and Accepted (1).
    if (!player.initPlayer(model, audioIndex, textIndex, title))
        return -1;
    return player.exec();
}

bool MXVAudioPlayer::isPositionTimerActive() const
{
    return m_timer->isActive();
}

bool MXVAudioPlayer::initPlayer(QAbstractItemModel* model, const QModelIndex& audioIndex,
                                const QModelIndex& textIndex, const QString& title)
{
    // Both indices must belong to the given model, because all later reads and writes use m_model
    // with these indices.
    if (!m_document || !model || !audioIndex.isValid() || !textIndex.isValid() ||
        audioIndex.model() != model || textIndex.model() != model)
        return false;

    // The indices are kept as QPersistentModelIndex, so they stay valid if the model's rows move
    // while the dialog is open.
    m_model = model;
    m_audioIndex = audioIndex;
    m_textIndex = textIndex;
    m_title = title;
    ui->label->setText(tr("Bitte spielen Sie das Diktat ab und schreiben Sie den Text in das Text-Feld. "
                          "Folgende Tastenkombinationen stehen zur Verfügung:\n"
                          "  Strg + Pfeil unten\t= Diktat anhalten / fortsetzen\n"
                          "  Strg + Pfeil links\t= 5 Sekunden zurückspringen\n"
                          "  Strg + Pfeil rechts\t= 5 Sekunden vorspringen"));

    m_initialText = model->data(textIndex, Qt::EditRole).toString();
    ui->textEdit->setText(m_initialText);

    // The audio cell holds the id of a row in the audio table; deleteDictation later sets it to 0.
    const int audioId = model->data(audioIndex, Qt::EditRole).toInt();
    QByteArray recording;
    QDate date;
    QTime time;
    QSqlQuery query(*MXVDocument::getDatabase());
    query.prepare(QStringLiteral(
        "SELECT recording, recording_date, recording_time, recording_status FROM audio WHERE id = :id;"));
    query.bindValue(QStringLiteral(":id"), audioId);
    // When no row matches the id, recording stays empty and the check below rejects the dictation.
    if (query.exec() && query.next()) {
        const QSqlRecord record = query.record();
        recording = query.value(record.indexOf(QStringLiteral("recording"))).toByteArray();
        date = query.value(record.indexOf(QStringLiteral("recording_date"))).toDate();
        time = query.value(record.indexOf(QStringLiteral("recording_time"))).toTime();
        if (query.lastError().isValid() && query.lastError().type() != QSqlError::NoError) {
            MXVMessageBox::warning(nullptr, QStringLiteral("SQL Error"), query.lastError().text());
            return false;
        }
    }
    // An empty recording gives nothing to play, so the player is not shown.
    if (recording.isEmpty())
        return false;
    m_tempFile = MXVDocument::makeTempFileName(QStringLiteral("mp3"));
    if (m_tempFile.isEmpty())
        return false;

    ui->lblTitle->setText(title);
    // The recording line is shown only when both date and time are valid; a time of 9:05, for
    // example, is written as 09:05.
    if (date.isValid() && time.isValid()) {
        m_recordingInfo =
            tr("aufgenommen am %1 um %2 Uhr")
                .arg(QLocale().toString(date, QLocale::ShortFormat), time.toString(QStringLiteral("hh:mm")));
        ui->lblRecordingDate->setText(m_recordingInfo);
    }

    // A file of that name is someone else's: it is neither used nor removed.
    if (QFileInfo::exists(m_tempFile)) {
        // Clearing the name before returning keeps the destructor from deleting a file this dialog
        // did not create.
        m_tempFile.clear();
        return false;
    }
    QFile file(m_tempFile);
    // write returns the number of bytes written, so a short write counts as a failure just as a
    // failed open does. The partly written file is later removed by the destructor, because
    // m_tempFile is still set.
    if (!file.open(QIODevice::WriteOnly) || file.write(recording) != recording.size()) {
        file.close();
        return false;
    }
    file.close();
    m_output->setLocalFile(m_tempFile);
    ui->lblCurrentTime->setText(QStringLiteral("00:00"));
    ui->textEdit->setFocus();
    // The cursor goes to the end of an existing text so that typing continues after it.
    if (!m_initialText.isEmpty())
        ui->textEdit->moveCursor(QTextCursor::End);
    return true;
}

bool MXVAudioPlayer::isTextChanged() const
{
    return AudioPlayback::transcriptionChanged(ui->textEdit->toHtml(), m_initialText);
}

void MXVAudioPlayer::setPlayIcon(bool playing)
{
    // While playing the button shows the pause icon, which is the action the next click performs.
    ui->pbPlay->setIcon(QIcon(IconPath + (playing ? QStringLiteral("icon-audio-control-pause.png")
                                                  : QStringLiteral("icon-audio-control-play.png"))));
}

void MXVAudioPlayer::slot_pbPlay_clicked()
{
    if (m_output->isPlaying()) {
        m_output->pause();
        setPlayIcon(false);
        m_timer->stop();
    } else {
        // The warning appears only on the first start without a device; playback starts anyway,
        // into a silent sink.
        if (!m_toldNoSoundDevice && !m_output->hasSoundDevice()) {
            m_toldNoSoundDevice = true;
            MXVMessageBox::warning(
                this, tr("Diktat abspielen"),
                tr("Es wurde kein Audiogerät zur Wiedergabe gefunden. Das Diktat läuft ohne Ton."));
        }
        m_output->play();
        setPlayIcon(true);
        m_timer->start();
        // m_played is set on every start, and OK uses it to decide whether to change the
        // dictation's status.
        m_played = true;
    }
}

void MXVAudioPlayer::jump(qint64 delta)
{
    const qint64 duration = m_output->duration();
    const qint64 position = AudioPlayback::jumpedPosition(m_output->position(), duration, delta);
    m_output->setPosition(position);
    // The bar is left alone while the user holds it, so a jump does not pull the handle away from
    // the user's hand. When the timer is stopped, the new value also seeks again through
    // valueChanged.
    if (!ui->seekBar->isSliderDown())
        ui->seekBar->setValue(AudioPlayback::seekBarValue(position, duration));
}

void MXVAudioPlayer::slot_pbFastForward_clicked()
{
    jump(AudioPlayback::JumpMs);
}

void MXVAudioPlayer::slot_pbRewind_clicked()
{
    jump(-AudioPlayback::JumpMs);
}

void MXVAudioPlayer::slot_updatePosition()
{
    // Called on each tick of m_timer, every PositionIntervalMs (100 ms), that is ten times per
    // second.
    if (!ui->seekBar->isSliderDown())
        ui->seekBar->setValue(AudioPlayback::seekBarValue(m_output->position(), m_output->duration()));
}

void MXVAudioPlayer::slot_seekBar_sliderMoved(int value)
{
    m_output->setPosition(AudioPlayback::seekPosition(m_output->duration(), value));
}

void MXVAudioPlayer::slot_seekBar_valueChanged(int value)
{
    // While playing the timer moves the bar; that must not seek.
    if (!m_timer->isActive())
        slot_seekBar_sliderMoved(value);
}

void MXVAudioPlayer::slot_volumeBar_valueChanged(int value)
{
    m_output->setVolume(value);
}

void MXVAudioPlayer::slot_mediaStatusChanged(QMediaPlayer::MediaStatus status)
{
    // Only the end of the media is handled, by resetting the button to the play icon.
    if (status == QMediaPlayer::EndOfMedia)
        setPlayIcon(false);
}

void MXVAudioPlayer::slot_durationChanged(qint64 duration)
{
    ui->lblDuration->setText(AudioPlayback::durationText(duration));
}

void MXVAudioPlayer::slot_positionChanged(qint64 position)
{
    ui->lblCurrentTime->setText(AudioPlayback::formatPlayTime(position));
}

QString MXVAudioPlayer::dictationDescription() const
{
    // The text ends with a line break because the delete prompts insert it directly before
    // "gelöscht" with no space in between.
    QString text = m_title + QLatin1Char('\n');
    if (!m_recordingInfo.isEmpty())
        text += m_recordingInfo + QLatin1Char('\n');
    return text;
}

void MXVAudioPlayer::deleteDictation()
{
    // The id is read before the cell is set to 0, since the cell is the only place the dialog
    // keeps it.
    m_document->deleteAudio(m_model->data(m_audioIndex, Qt::EditRole).toInt());
    m_model->setData(m_audioIndex, 0, Qt::EditRole);
    g_changedByUser = true;
    m_deleted = true;
}

void MXVAudioPlayer::slot_pbOk_clicked()
{
    // An unchanged text closes the dialog without touching the status and without offering
    // deletion, even if the dictation was played.
    if (!m_model || !isTextChanged()) {
        accept();
        return;
    }
    // The text is stored first, so it is kept even if the status update fails or the user then
    // deletes the dictation.
    m_model->setData(m_textIndex, ui->textEdit->toHtml(), Qt::EditRole);
    g_changedByUser = true;

    // After a deletion the audio row is gone and the cell holds 0, so no status update is
    // attempted.
    if (m_played && !m_deleted) {
        QSqlQuery query(*MXVDocument::getDatabase());
        query.prepare(QStringLiteral("UPDATE audio SET recording_status = :newStatus WHERE id = :audioId"));
        query.bindValue(QStringLiteral(":newStatus"), 2);
        query.bindValue(QStringLiteral(":audioId"), m_model->data(m_audioIndex, Qt::EditRole).toInt());
        if (!query.exec())
            MXVMessageBox::warning(nullptr, QStringLiteral("SQL Error"), query.lastError().text());
    }

    if (!m_deleted) {
        const QMessageBox::StandardButton answer = MXVMessageBox::warning(
            this, tr("Diktat"), tr("Soll das %1gelöscht werden?").arg(dictationDescription()),
            QMessageBox::Yes | QMessageBox::No);
        // Only Yes deletes; any other answer keeps the dictation.
        if (answer == QMessageBox::Yes)
            deleteDictation();
    }
    accept();
}

void MXVAudioPlayer::slot_pbDeleteAudio_clicked()
{
    if (!m_model)
        return;
    const QMessageBox::StandardButton answer = MXVMessageBox::warning(
        this, tr("Diktat löschen"), tr("Soll das %1tatsächlich gelöscht werden?").arg(dictationDescription()),
        QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::No)
        return;
    // After deletion, a changed text goes through OK; there m_deleted skips the status update and
    // the second prompt. An unchanged text goes through Cancel, which closes without asking,
    // because discardAllowed returns true.
    deleteDictation();
    if (isTextChanged())
        slot_pbOk_clicked();
    else
        slot_pbCancel_clicked();
}

bool MXVAudioPlayer::discardAllowed()
{
    if (!isTextChanged())
        return true;
    // Any answer other than No lets the changed text go.
    return MXVMessageBox::warning(this, tr("Diktat"), tr("Der Text wurde geändet.\n\nÄnderungen verwerfen?"),
                                  QMessageBox::Yes | QMessageBox::No) != QMessageBox::No;
}

void MXVAudioPlayer::slot_pbCancel_clicked()
{
    reject();
}

// Cancel, Escape and the close button all come here: a changed text is only
// let go after asking.
void MXVAudioPlayer::reject()
{
    // When the user declines, the dialog simply stays open.
    if (discardAllowed())
        QDialog::reject();
}
