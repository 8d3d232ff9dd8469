#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QtMath>

// Writes a 440 Hz sine tone of the given length as a mono mp3 file, encoded
// by lame from raw samples; false when lame is missing or fails.
inline bool writeToneMp3(const QString& path, double seconds)
{
    const int rate = 44100;
    QByteArray pcm;
    QDataStream out(&pcm, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const int samples = static_cast<int>(seconds * rate);
    for (int i = 0; i < samples; ++i)
        out << static_cast<qint16>(8000 * qSin(2 * M_PI * 440 * i / rate));
    QFile raw(path + QStringLiteral(".raw"));
    if (!raw.open(QIODevice::WriteOnly) || raw.write(pcm) != pcm.size())
        return false;
    raw.close();
    QProcess lame;
    // lame warns on standard error that raw input might be read with seeks.
    lame.setStandardOutputFile(QProcess::nullDevice());
    lame.setStandardErrorFile(QProcess::nullDevice());
    lame.start(QStringLiteral("lame"),
               {QStringLiteral("--quiet"), QStringLiteral("-r"), QStringLiteral("-s"), QStringLiteral("44.1"),
                QStringLiteral("--bitwidth"), QStringLiteral("16"), QStringLiteral("--signed"),
                QStringLiteral("--little-endian"), QStringLiteral("-m"), QStringLiteral("m"), raw.fileName(),
                path});
    const bool done =
        lame.waitForFinished(60000) && lame.exitStatus() == QProcess::NormalExit && lame.exitCode() == 0;
    raw.remove();
    return done && QFile::exists(path);
}
