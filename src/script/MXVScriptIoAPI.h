#pragma once

#include <QObject>
#include <QScriptable>
#include <QString>

#include <memory>

class QBuffer;
class QFile;
class QScriptEngine;
class QTextStream;

// A text file opened by a script. The text is UTF-8 unless the file starts
// with a Unicode byte-order mark. There is no close: the stream is written
// out and its file closed when the stream goes, at the end of the run at
// the latest. A file opened for writing alone (not appending) is a new
// file at a chosen name: its text is kept and, at every flush and at the
// end, put whole in place of the name (a link there is replaced, never
// written through); a folder or a file of the open diary at the name does
// not open.
class MXVScriptIoStream : public QObject, protected QScriptable
{
    Q_OBJECT
public:
    MXVScriptIoStream(const QString& path, QObject* parent);
    ~MXVScriptIoStream() override;

    // Opens the file and puts a text stream on it; false when it does not open.
    bool open(int mode);

    Q_INVOKABLE void write(QString text);
    Q_INVOKABLE QString read(int maxlen);
    Q_INVOKABLE QString readAll();
    Q_INVOKABLE QString readLine();
    Q_INVOKABLE bool seek(int pos);
    Q_INVOKABLE int pos();
    Q_INVOKABLE bool atEnd();
    Q_INVOKABLE void flush();

private:
    QString withoutByteOrderMark(QString text);
    // Puts the text written so far in place of the file.
    void putInPlace();

    QFile* m_file;
    // The text of a file written anew, until it is put in place.
    QBuffer* m_text = nullptr;
    bool m_textPut = false;
    bool m_textChanged = false;
    bool m_hasByteOrderMark = false;
    bool m_byteOrderMarkPending = false;
    std::unique_ptr<QTextStream> m_stream;
};

// io.api of a script run. One per engine, owned by it; the parent of every
// stream it opens, so all streams of a run go with the engine.
class MXVScriptIoAPI : public QObject, protected QScriptable
{
    Q_OBJECT
public:
    explicit MXVScriptIoAPI(QObject* parent = nullptr);

    // A stream on the file, or null when it does not open in that mode
    // (io.flags values combined).
    Q_INVOKABLE QObject* openFileStream(QString filepath, int mode);
};

// Sets the global "io": { api, flags }.
void registerIoScriptObjects(QScriptEngine* engine);
