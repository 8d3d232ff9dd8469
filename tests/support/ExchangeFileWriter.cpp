/*
 * Creates or reopens an SQLite exchange file for tests under a connection name of its own. It
 * fills the file with report, image, photo and audio rows whose columns get fixed defaults unless
 * the caller overrides them. Every row goes through insert, which builds a named-parameter INSERT
 * from a map and returns the row's id. The connection stays registered until close, which the
 * destructor calls.
 */
#include "ExchangeFileWriter.h"

#include "document/MXVSqlScript.h"
#include "document/NamedConnection.h"

#include <QFile>

#include <QBuffer>
#include <QImage>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QtDebug>

#include <sqlite3.h>

namespace {

// Numbers writers across the process so each connection name is distinct; adding a name already in
// use would replace the earlier connection.
int s_writerCount = 0;

} // namespace

ExchangeFileWriter::ExchangeFileWriter(const QString& path, const QString& diaryFileName,
                                       const QDateTime& created)
    : m_path(path), m_connection(QStringLiteral("EXCHANGE_WRITER_%1").arg(++s_writerCount))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    QString error;
    // A file written for a test need not wait for the disk.
    m_valid = db.open() && QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous = OFF")) &&
              MXVSqlScript::execute(db, QStringLiteral(":/MXVDatabase/Resources/exchangeDB_create.sql"),
                                    &error) == MXVSqlScript::Done;
    // Meta rows are written only if the schema was created; a creation time becomes e.g.
    // 2015-03-10T07:00:00.
    m_valid =
        m_valid && setMeta(QStringLiteral("database"), diaryFileName) &&
        setMeta(QStringLiteral("fileversion"), QStringLiteral("0.2")) &&
        setMeta(QStringLiteral("creationDateTime"), created.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")));
    if (!m_valid)
        qWarning() << "exchange file writer:" << error << db.lastError().text();
}

ExchangeFileWriter::ExchangeFileWriter(const QString& path)
    : m_path(path), m_connection(QStringLiteral("EXCHANGE_WRITER_%1").arg(++s_writerCount))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    // Nothing is created here: counting meta rows only checks that the file opens and already has
    // that table.
    m_valid = db.open() && QSqlQuery(db).exec(QStringLiteral("SELECT count(*) FROM meta"));
}

std::unique_ptr<ExchangeFileWriter> ExchangeFileWriter::reopen(const QString& path)
{
    std::unique_ptr<ExchangeFileWriter> writer(new ExchangeFileWriter(path));
    if (!writer->isValid())
        return nullptr;
    return writer;
}

ExchangeFileWriter::~ExchangeFileWriter()
{
    close();
}

QSqlDatabase ExchangeFileWriter::db() const
{
    // Passing false never reopens a connection; after close this yields an invalid database.
    return QSqlDatabase::database(m_connection, false);
}

void ExchangeFileWriter::close()
{
    // close runs again from the destructor, and this check makes that second call do nothing.
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

bool ExchangeFileWriter::setMeta(const QString& key, const QVariant& value)
{
    // The key's old row is deleted and a new one inserted; a null value only deletes the key.
    QSqlQuery query(db());
    query.prepare(QStringLiteral("DELETE FROM meta WHERE key = :key"));
    query.bindValue(QStringLiteral(":key"), key);
    if (!query.exec())
        return false;
    if (value.isNull())
        return true;
    return insert(QStringLiteral("meta"), {{QStringLiteral("key"), key}, {QStringLiteral("value"), value}}) !=
           -1;
}

int ExchangeFileWriter::insert(const QString& table, const QVariantMap& values)
{
    QStringList columns;
    QStringList placeholders;
    // QVariantMap iterates its keys in sorted order, and since each value is bound by its own
    // name, that order does not matter.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns << it.key();
        placeholders << QLatin1Char(':') + it.key();
    }
    QSqlQuery query(db());
    query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, columns.join(QLatin1String(", ")), placeholders.join(QLatin1String(", "))));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!query.exec()) {
        qWarning() << "exchange file writer:" << table << query.lastError().text();
        return -1;
    }
    // An explicit id is returned as given; otherwise SQLite's new rowid, e.g. 1 for the first row
    // of an empty table.
    return values.contains(QStringLiteral("id")) ? values.value(QStringLiteral("id")).toInt()
                                                 : query.lastInsertId().toInt();
}

int ExchangeFileWriter::addReport(const QVariantMap& values)
{
    QVariantMap row{{QStringLiteral("locked"), 0},
                    {QStringLiteral("number"), QStringLiteral("001")},
                    {QStringLiteral("inspection_date"), QStringLiteral("2015-03-10")},
                    {QStringLiteral("inspection_time_from"), QStringLiteral("07:00:00")},
                    {QStringLiteral("inspection_time_to"), QStringLiteral("16:00:00")},
                    {QStringLiteral("env_time"), QStringLiteral("08:00:00")},
                    {QStringLiteral("env_weather1"), QString()},
                    {QStringLiteral("env_weather2"), QString()},
                    {QStringLiteral("env_weather3"), QString()},
                    {QStringLiteral("env_temperature"), QString()},
                    {QStringLiteral("env_humidity"), QString()},
                    {QStringLiteral("progress"), QString()},
                    {QStringLiteral("deficiencies"), QString()},
                    {QStringLiteral("construction_material_sample"), 0},
                    {QStringLiteral("print_notice"), 1},
                    {QStringLiteral("print_telephone_notice"), 1},
                    {QStringLiteral("progress_audio_id"), 0},
                    {QStringLiteral("user_id"), QString()},
                    {QStringLiteral("exported_by_app"), 1}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        row.insert(it.key(), it.value());
    // Empty texts are written as texts, not NULL.
    for (auto it = row.begin(); it != row.end(); ++it) {
        // Only defaults are turned into empty texts: a null string the caller passes stays NULL,
        // because keys in values are skipped.
        if (it.value().type() == QVariant::String && it.value().isNull() && !values.contains(it.key()))
            it.value() = QString(QLatin1String(""));
    }
    return insert(QStringLiteral("entry"), row);
}

int ExchangeFileWriter::addImage(int id, const QByteArray& bytes)
{
    // Image and thumbnail share the same bytes, and 8 by 6 is written as their size whatever the
    // picture really holds.
    const QByteArray picture = bytes.isNull() ? jpeg() : bytes;
    QVariantMap row{{QStringLiteral("image"), picture},
                    {QStringLiteral("image_ct"), QStringLiteral("image/jpeg")},
                    {QStringLiteral("image_width"), 8},
                    {QStringLiteral("image_height"), 6},
                    {QStringLiteral("thumbnail"), picture},
                    {QStringLiteral("thumbnail_ct"), QStringLiteral("image/jpeg")},
                    {QStringLiteral("thumbnail_width"), 8},
                    {QStringLiteral("thumbnail_height"), 6}};
    if (id > 0)
        row.insert(QStringLiteral("id"), id);
    return insert(QStringLiteral("image"), row);
}

int ExchangeFileWriter::addPhoto(int entryId, int type, int imageId, const QVariantMap& values)
{
    QVariantMap row{{QStringLiteral("entry_id"), entryId},
                    {QStringLiteral("pos"), 1},
                    {QStringLiteral("type"), type},
                    {QStringLiteral("photo_image_id"), imageId},
                    {QStringLiteral("caption"), QStringLiteral("Foto")},
                    {QStringLiteral("comment"), QString(QLatin1String(""))},
                    {QStringLiteral("date"), QStringLiteral("2015-03-10")},
                    {QStringLiteral("relation_id"), 0}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        row.insert(it.key(), it.value());
    return insert(QStringLiteral("entry_photo"), row);
}

int ExchangeFileWriter::addAudio(const QVariantMap& values)
{
    QVariantMap row{{QStringLiteral("recording"), QByteArray("RIFF-dictation")},
                    {QStringLiteral("recording_date"), QStringLiteral("2015-03-10")},
                    {QStringLiteral("recording_time"), QStringLiteral("09:30:00")},
                    {QStringLiteral("recording_status"), 1}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        row.insert(it.key(), it.value());
    return insert(QStringLiteral("audio"), row);
}

bool ExchangeFileWriter::exec(const QString& sql)
{
    QSqlQuery query(db());
    if (!query.exec(sql)) {
        qWarning() << "exchange file writer:" << query.lastError().text();
        return false;
    }
    return true;
}

bool ExchangeFileWriter::useWriteAheadLog()
{
    QSqlQuery pragma(db());
    // journal_mode returns the mode in force, so comparing it with "wal" tells whether the switch
    // worked; with automatic checkpoints off, committed changes stay in the -wal file.
    return pragma.exec(QStringLiteral("PRAGMA journal_mode = wal")) && pragma.next() &&
           pragma.value(0).toString() == QLatin1String("wal") &&
           pragma.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
}

bool ExchangeFileWriter::copyWithLog(const QString& to) const
{
    // Without the log copy, changes not yet checkpointed would be missing; QFile::copy fails when
    // a target already exists.
    return QFile::copy(m_path, to) &&
           QFile::copy(m_path + QStringLiteral("-wal"), to + QStringLiteral("-wal"));
}

bool ExchangeFileWriter::setChunkSize(int bytes)
{
    sqlite3* handle = sqliteHandleOf(db());
    // The chunk size makes SQLite grow the main file in whole chunks, e.g. 65536 turns a
    // 70000-byte file into 131072 bytes.
    return handle && sqlite3_file_control(handle, "main", SQLITE_FCNTL_CHUNK_SIZE, &bytes) == SQLITE_OK;
}

QByteArray ExchangeFileWriter::jpeg(int width, int height, Qt::GlobalColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

QByteArray ExchangeFileWriter::jpegClaiming(quint16 width, quint16 height)
{
    // A real 16 by 16 JPEG is kept intact except for the frame header's size fields.
    QByteArray bytes = jpeg(16, 16);
    // In a baseline (C0) or progressive (C2) frame header, the marker is followed by a two-byte
    // length and a precision byte, so height sits at offsets 5 and 6 and width at 7 and 8, high
    // byte first: width 40000 becomes 0x9C 0x40. Without such a marker, the bytes come back
    // unchanged.
    for (int i = 0; i + 8 < bytes.size(); ++i) {
        const uchar marker = uchar(bytes.at(i + 1));
        if (uchar(bytes.at(i)) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            bytes[i + 5] = char(height >> 8);
            bytes[i + 6] = char(height & 0xFF);
            bytes[i + 7] = char(width >> 8);
            bytes[i + 8] = char(width & 0xFF);
            break;
        }
    }
    return bytes;
}
