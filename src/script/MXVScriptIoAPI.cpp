#include "script/MXVScriptIoAPI.h"

#include "common/ChosenFile.h"
#include "platform/PlainFiles.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QScriptEngine>
#include <QTextCodec>
#include <QTextStream>

namespace {

// Whether a file opened in place may be opened: nothing at the name yet, or
// a regular file. A named pipe would keep the open or the first read waiting
// for another program for good, a device never ends.
bool opensAsFile(const QString& path)
{
    return !QFileInfo::exists(path) || isRegularFile(path);
}

} // namespace

MXVScriptIoStream::MXVScriptIoStream(const QString& path, QObject* parent)
    : QObject(parent), m_file(new QFile(path, this))
{
}

MXVScriptIoStream::~MXVScriptIoStream()
{
    // The text stream writes out what it still holds before the file closes.
    m_stream.reset();
    if (m_text && (!m_textPut || m_textChanged))
        putInPlace();
    m_file->close();
}

void MXVScriptIoStream::putInPlace()
{
    if (m_stream)
        m_stream->flush();
    const ChosenFile::Result result = ChosenFile::write(m_file->fileName(), m_text->data());
    if (!result.ok)
        qWarning() << "script file not written:" << result.message(result.errorText);
    m_textPut = true;
    m_textChanged = false;
}

bool MXVScriptIoStream::open(int mode)
{
    const QIODevice::OpenMode openMode(mode & 0xff);
    QIODevice* device = m_file;
    if ((openMode & QIODevice::ReadWrite) == QIODevice::WriteOnly && !(openMode & QIODevice::Append)) {
        // A name that is refused, or a folder no file can be made in, does
        // not open: the script tells the user, as it does of any file that
        // does not open.
        ChosenFile::Pending probe;
        if (!probe.begin(m_file->fileName()).ok)
            return false;
        m_text = new QBuffer(this);
        if (!m_text->open(openMode))
            return false;
        device = m_text;
    } else if (!opensAsFile(m_file->fileName()) || !m_file->open(openMode)) {
        return false;
    }
    m_stream = std::make_unique<QTextStream>(device);
    // UTF-8 unless the file begins with a Unicode byte-order mark.
    QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec* codec = device->isReadable() ? QTextCodec::codecForUtfText(device->peek(4), utf8) : utf8;
    m_stream->setCodec(codec);
    m_stream->setAutoDetectUnicode(false);
    m_hasByteOrderMark = device->isReadable() && QTextCodec::codecForUtfText(device->peek(4), nullptr);
    m_byteOrderMarkPending = m_hasByteOrderMark;
    return true;
}

QString MXVScriptIoStream::withoutByteOrderMark(QString text)
{
    // The mark says how the file is encoded; it is no part of its text.
    if (m_byteOrderMarkPending) {
        m_byteOrderMarkPending = false;
        if (text.startsWith(QChar(0xfeff)))
            text.remove(0, 1);
    }
    return text;
}

void MXVScriptIoStream::write(QString text)
{
    if (m_stream)
        *m_stream << text;
    m_textChanged = m_text != nullptr;
}

QString MXVScriptIoStream::read(int maxlen)
{
    if (!m_stream || maxlen <= 0)
        return QString();
    QString text = withoutByteOrderMark(m_stream->read(maxlen));
    // The mark took the place of a character.
    if (text.size() < maxlen && !m_stream->atEnd())
        text += m_stream->read(maxlen - text.size());
    return text;
}

QString MXVScriptIoStream::readAll()
{
    return m_stream ? withoutByteOrderMark(m_stream->readAll()) : QString();
}

QString MXVScriptIoStream::readLine()
{
    return m_stream ? withoutByteOrderMark(m_stream->readLine()) : QString();
}

bool MXVScriptIoStream::seek(int pos)
{
    if (!m_stream || pos < 0 || !m_stream->seek(pos))
        return false;
    m_byteOrderMarkPending = m_hasByteOrderMark && pos == 0;
    return true;
}

int MXVScriptIoStream::pos()
{
    return m_stream ? int(m_stream->pos()) : -1;
}

bool MXVScriptIoStream::atEnd()
{
    return !m_stream || m_stream->atEnd();
}

void MXVScriptIoStream::flush()
{
    if (m_text)
        putInPlace();
    else if (m_stream)
        m_stream->flush();
}

MXVScriptIoAPI::MXVScriptIoAPI(QObject* parent) : QObject(parent) {}

QObject* MXVScriptIoAPI::openFileStream(QString filepath, int mode)
{
    // A stream that does not open stays a child until the run ends.
    auto* stream = new MXVScriptIoStream(filepath, this);
    if (!stream->open(mode))
        return nullptr;
    return stream;
}

void registerIoScriptObjects(QScriptEngine* engine)
{
    auto* api = new MXVScriptIoAPI();
    QScriptValue io = engine->newObject();
    io.setProperty(QStringLiteral("api"), engine->newQObject(api, QScriptEngine::ScriptOwnership));
    QScriptValue flags = engine->newObject();
    flags.setProperty(QStringLiteral("ReadOnly"), int(QIODevice::ReadOnly));
    flags.setProperty(QStringLiteral("WriteOnly"), int(QIODevice::WriteOnly));
    flags.setProperty(QStringLiteral("ReadWrite"), int(QIODevice::ReadWrite));
    flags.setProperty(QStringLiteral("Append"), int(QIODevice::Append));
    flags.setProperty(QStringLiteral("Truncate"), int(QIODevice::Truncate));
    flags.setProperty(QStringLiteral("Text"), int(QIODevice::Text));
    io.setProperty(QStringLiteral("flags"), flags);
    engine->globalObject().setProperty(QStringLiteral("io"), io);
}
