#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

#include <memory>

// Stands in for the mobile app: writes a report exchange file from the
// program's layout script and fills it from small descriptions. The meta keys
// start as a sound file for the diary named: "database", "fileversion" 0.2
// and "creationDateTime".
class ExchangeFileWriter
{
public:
    ExchangeFileWriter(const QString& path, const QString& diaryFileName,
                       const QDateTime& created = QDateTime(QDate(2015, 3, 10), QTime(10, 0)));
    ~ExchangeFileWriter();

    // The file at path as it is, to write more into it as the app does
    // (nullptr when it does not open as an exchange file).
    static std::unique_ptr<ExchangeFileWriter> reopen(const QString& path);

    ExchangeFileWriter(const ExchangeFileWriter&) = delete;
    ExchangeFileWriter& operator=(const ExchangeFileWriter&) = delete;

    bool isValid() const { return m_valid; }
    QString path() const { return m_path; }
    QSqlDatabase db() const;

    // Sets a meta key (a null value removes it).
    bool setMeta(const QString& key, const QVariant& value);

    // A report row: the values given, the rest of a plain unlocked report
    // (number "001", dated 2015-03-10, texts empty). Its id, or -1.
    int addReport(const QVariantMap& values);
    // A row of any table with exactly the values given. Its id (the one given,
    // or the one SQLite chose), or -1.
    int insert(const QString& table, const QVariantMap& values);
    // A picture with its thumbnail; bytes default to a small JPEG.
    int addImage(int id = 0, const QByteArray& bytes = QByteArray());
    // A photo of the report in a category, naming a picture.
    int addPhoto(int entryId, int type, int imageId, const QVariantMap& values = QVariantMap());
    int addAudio(const QVariantMap& values = QVariantMap());
    // Runs any statement on the file (to break it on purpose).
    bool exec(const QString& sql);

    // Switches the file to SQLite's write-ahead mode, the log never written
    // back on its own: what is committed from now on stays in the log beside
    // it ("-wal") until a checkpoint.
    bool useWriteAheadLog();
    // Copies the file and its log to to and to's "-wal", as a cloud client
    // delivers them while the app still holds the file open.
    bool copyWithLog(const QString& to) const;
    // SQLite grows (and shrinks) the file by whole chunks of bytes from now
    // on (SQLITE_FCNTL_CHUNK_SIZE): its size is then a whole number of
    // chunks, not of pages.
    bool setChunkSize(int bytes);

    // A small JPEG of that colour.
    static QByteArray jpeg(int width = 8, int height = 6, Qt::GlobalColor color = Qt::red);
    // A small JPEG whose frame header claims width x height: decoded as it
    // says, it would take gigabytes.
    static QByteArray jpegClaiming(quint16 width, quint16 height);

    // Closes the connection; the file stays.
    void close();

private:
    explicit ExchangeFileWriter(const QString& path);

    QString m_path;
    QString m_connection;
    bool m_valid = false;
};
