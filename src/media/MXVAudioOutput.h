#pragma once

#include <QMediaPlayer>
#include <QObject>

// What the dictation player needs of a sound output: the real one plays
// through Qt's media player; tests put a silent one in its place.
class MXVAudioOutput : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void setLocalFile(const QString& path) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual bool isPlaying() const = 0;
    virtual qint64 position() const = 0;
    virtual void setPosition(qint64 position) = 0;
    virtual qint64 duration() const = 0;
    virtual int volume() const = 0;
    virtual void setVolume(int volume) = 0;
    // False when the system offers no device to play sound through.
    virtual bool hasSoundDevice() const = 0;

signals:
    void mediaStatusChanged(QMediaPlayer::MediaStatus status);
    void durationChanged(qint64 duration);
    void positionChanged(qint64 position);
};

// The output through QMediaPlayer (GStreamer on Linux).
class MXVMediaPlayerOutput : public MXVAudioOutput
{
    Q_OBJECT

public:
    explicit MXVMediaPlayerOutput(QObject* parent = nullptr);
    ~MXVMediaPlayerOutput() override;

    void setLocalFile(const QString& path) override;
    void play() override { m_player->play(); }
    void pause() override { m_player->pause(); }
    bool isPlaying() const override { return m_player->state() == QMediaPlayer::PlayingState; }
    qint64 position() const override { return m_player->position(); }
    void setPosition(qint64 position) override { m_player->setPosition(position); }
    qint64 duration() const override { return m_player->duration(); }
    int volume() const override { return m_player->volume(); }
    void setVolume(int volume) override { m_player->setVolume(volume); }
    bool hasSoundDevice() const override;

private:
    QMediaPlayer* m_player;
};
