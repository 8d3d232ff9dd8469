#pragma once

// Small helpers for tests that look at diary files on disk from the outside:
// a marker in each file tells which version of the diary a path holds.

#include "FakeMainWindow.h"
#include "MessageBoxRecorder.h"
#include "document/MXVDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

namespace DiaryFiles {

// Reads a file with a connection of its own, read-only.
class Reader
{
public:
    explicit Reader(const QString& path) : m_name(QUuid::createUuid().toString())
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(path);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
        m_db.open();
    }
    ~Reader()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QVariant value(const QString& sql)
    {
        QSqlQuery query(m_db);
        if (!query.exec(sql) || !query.next())
            return QVariant();
        return query.value(0);
    }
    QSqlDatabase db() const { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// Runs one statement on a file with a writing connection of its own.
inline bool execOn(const QString& path, const QString& sql)
{
    const QString name = QUuid::createUuid().toString();
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            done = query.exec(sql);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return done;
}

// The project name of a diary file, or the text of a plain file; "<none>" when missing.
inline QString marker(const QString& path)
{
    if (!QFileInfo::exists(path))
        return QStringLiteral("<none>");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<unreadable>");
    const QByteArray head = file.read(16);
    if (!head.startsWith("SQLite format 3")) {
        file.seek(0);
        return QString::fromUtf8(file.readAll());
    }
    file.close();
    Reader reader(path);
    return reader.value(QStringLiteral("SELECT name FROM mxv WHERE id = 1")).toString();
}

inline QString quickCheck(const QString& path)
{
    Reader reader(path);
    return reader.value(QStringLiteral("PRAGMA quick_check")).toString();
}

inline bool writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first megabyte of a file: enough to tell a sparse log or journal of
// gigabytes apart without reading its holes.
inline QByteArray readHead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(1 << 20) : QByteArray();
}

// Sets the project name of the open diary through the diary connection.
inline bool setMarker(const QString& value)
{
    QSqlQuery query(*MXVDocument::getDatabase());
    query.prepare(QStringLiteral("UPDATE mxv SET name = :name WHERE id = 1"));
    query.bindValue(QStringLiteral(":name"), value);
    return query.exec();
}

inline QString openMarker()
{
    QSqlQuery query(*MXVDocument::getDatabase());
    if (!query.exec(QStringLiteral("SELECT name FROM mxv WHERE id = 1")) || !query.next())
        return QString();
    return query.value(0).toString();
}

// Damages a page of the file that the quick check reads (the free-block pointer
// of the last page points into its header).
inline bool damage(const QString& path)
{
    int pageSize = 0;
    int pages = 0;
    {
        Reader reader(path);
        pageSize = reader.value(QStringLiteral("PRAGMA page_size")).toInt();
        pages = reader.value(QStringLiteral("PRAGMA page_count")).toInt();
    }
    if (pageSize <= 0 || pages < 2)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(qint64(pages - 1) * pageSize + 1))
        return false;
    return file.write(QByteArray("\x00\x05", 2)) == 2;
}

// The helper program built beside the tests.
inline QString helperPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/rvz_diaryhelper");
}

// One document on a temporary folder, with the main window and message boxes
// of a test; set up before and torn down after every test function.
class Fixture
{
protected:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MXVDocument> m_doc;
    std::unique_ptr<FakeMainWindow> m_window;
    std::unique_ptr<MessageBoxRecorder> m_boxes;

    void setUp()
    {
        QSettings().clear();
        m_dir = std::make_unique<QTemporaryDir>();
        m_window = std::make_unique<FakeMainWindow>();
        m_boxes = std::make_unique<MessageBoxRecorder>();
        m_doc = std::make_unique<MXVDocument>();
    }

    // Closes and drops the document; the folder, boxes and window go last.
    void closeDocument()
    {
        if (m_doc && m_doc->isValid())
            m_doc->close();
        m_doc.reset();
    }

    void tearDown()
    {
        closeDocument();
        m_boxes.reset();
        m_window.reset();
        m_dir.reset();
    }

    QString file(const QString& name) const { return m_dir->filePath(name); }

    // A saved, closed diary at path whose project name is the marker.
    bool makeDiary(const QString& path, const QString& text)
    {
        if (!m_doc->newDocument(true) || !setMarker(text) || m_doc->save(path) != 0)
            return false;
        return m_doc->close();
    }

    bool openDiary(const QString& path)
    {
        bool reportError = true;
        return m_doc->open(path, &reportError);
    }

    const MXVMessageBox::Request* box(const QString& title) const
    {
        for (const auto& request : m_boxes->requests())
            if (request.title == title)
                return &request;
        return nullptr;
    }

    // Every box shown, "title:text" joined by "|": what a failed check prints.
    QString boxTexts() const
    {
        QStringList boxes;
        for (const auto& request : m_boxes->requests())
            boxes << request.title + QLatin1Char(':') + request.text;
        return boxes.join(QLatin1Char('|'));
    }
};

} // namespace DiaryFiles
