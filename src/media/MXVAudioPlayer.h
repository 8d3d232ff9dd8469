#pragma once

#include <QDialog>
#include <QMediaPlayer>
#include <QModelIndex>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class MXVAudioOutput;
class MXVDocument;
class QAbstractItemModel;
class QTimer;

namespace Ui {
class MXVAudioPlayer;
}

// Plays a report's dictation beside its work-progress text, which the user
// types while listening. OK takes the text over into the report, marks a
// played dictation as done and offers to delete it.
class MXVAudioPlayer : public QDialog
{
    Q_OBJECT

public:
    // Makes the sound output of every player made afterwards; an empty
    // function restores Qt's media player.
    using OutputFactory = std::function<MXVAudioOutput*()>;
    static void setOutputFactory(OutputFactory factory);

    // How often the seek bar follows the playing position.
    static constexpr int PositionIntervalMs = 100;

    MXVAudioPlayer(MXVDocument* document, QWidget* parent = nullptr);
    ~MXVAudioPlayer() override;

    // Loads the dictation the audio cell names and the text of the text cell.
    // False when something is missing or the recording cannot be written out
    // for playing; the caller then tells the user.
    bool initPlayer(QAbstractItemModel* model, const QModelIndex& audioIndex, const QModelIndex& textIndex,
                    const QString& title);

    // The player of a report, run modally: the dialog's result, or -1 when the
    // dictation could not be loaded.
    static int run(QWidget* parent, MXVDocument* document, QAbstractItemModel* model,
                   const QModelIndex& audioIndex, const QModelIndex& textIndex, const QString& title);

    bool isTextChanged() const;
    bool wasPlayed() const { return m_played; }
    bool isDeleted() const { return m_deleted; }
    QString temporaryFile() const { return m_tempFile; }
    QString recordingInfo() const { return m_recordingInfo; }
    MXVAudioOutput* output() const { return m_output.get(); }
    bool isPositionTimerActive() const;

public slots:
    void slot_pbPlay_clicked();
    void slot_pbFastForward_clicked();
    void slot_pbRewind_clicked();
    void slot_pbOk_clicked();
    void slot_pbCancel_clicked();
    void slot_pbDeleteAudio_clicked();
    void slot_seekBar_sliderMoved(int value);
    void slot_seekBar_valueChanged(int value);
    void slot_volumeBar_valueChanged(int value);
    // The position timer's tick: the seek bar follows the playback.
    void slot_updatePosition();
    void slot_mediaStatusChanged(QMediaPlayer::MediaStatus status);
    void slot_durationChanged(qint64 duration);
    void slot_positionChanged(qint64 position);

    void reject() override;

private:
    void jump(qint64 delta);
    // The title and, when known, when it was recorded, each on a line of its own.
    QString dictationDescription() const;
    // Deletes the dictation and clears the report's reference to it.
    void deleteDictation();
    // True when the user lets a changed text go.
    bool discardAllowed();
    void setPlayIcon(bool playing);

    Ui::MXVAudioPlayer* ui;
    MXVDocument* m_document;
    QString m_tempFile;
    QString m_initialText;
    QAbstractItemModel* m_model = nullptr;
    QPersistentModelIndex m_audioIndex;
    QPersistentModelIndex m_textIndex;
    bool m_deleted = false;
    QString m_title;
    QString m_recordingInfo;
    bool m_played = false;
    // Playing without a sound device is told once per dialog.
    bool m_toldNoSoundDevice = false;
    QTimer* m_timer;
    std::unique_ptr<MXVAudioOutput> m_output;
};
