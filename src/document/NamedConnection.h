#pragma once

#include <QSqlDatabase>
#include <QString>

struct sqlite3;

// The SQLite handle beneath an open connection of the QSQLITE driver, or null.
sqlite3* sqliteHandleOf(QSqlDatabase db);

// A short-lived named SQLite connection: added and opened by the constructor,
// closed and removed when the object goes, so no path leaves the name
// registered. options are the driver's connect options (for example
// "QSQLITE_OPEN_READONLY"). A refusal, when given, keeps the file from being
// opened at all: nothing is added, and errorText() gives the refusal.
class NamedConnection
{
public:
    NamedConnection(const QString& name, const QString& path, const QString& options = QString(),
                    const QString& refusal = QString());
    ~NamedConnection();

    NamedConnection(const NamedConnection&) = delete;
    NamedConnection& operator=(const NamedConnection&) = delete;

    bool isOpen() const { return m_open; }
    // The driver's text when the open failed.
    QString errorText() const { return m_errorText; }
    QSqlDatabase db() const;
    // Closes and removes the connection now; the destructor then does nothing.
    void close();

private:
    QString m_name;
    bool m_open = false;
    bool m_added = false;
    QString m_errorText;
};
