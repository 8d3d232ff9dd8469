#include "media/MXVAudioOutput.h"

#include <QAudioDeviceInfo>
#include <QUrl>

MXVMediaPlayerOutput::MXVMediaPlayerOutput(QObject* parent)
    : MXVAudioOutput(parent), m_player(new QMediaPlayer)
{
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &MXVAudioOutput::mediaStatusChanged);
    connect(m_player, &QMediaPlayer::durationChanged, this, &MXVAudioOutput::durationChanged);
    connect(m_player, &QMediaPlayer::positionChanged, this, &MXVAudioOutput::positionChanged);
}

MXVMediaPlayerOutput::~MXVMediaPlayerOutput()
{
    // Stopping first lets the pipeline let go of the file before it is removed.
    m_player->stop();
    m_player->setMedia(QMediaContent());
    delete m_player;
}

void MXVMediaPlayerOutput::setLocalFile(const QString& path)
{
    m_player->setMedia(QUrl::fromLocalFile(path));
}

bool MXVMediaPlayerOutput::hasSoundDevice() const
{
    // Without one the media player still runs, into a silent sink.
    return !QAudioDeviceInfo::defaultOutputDevice().isNull();
}
