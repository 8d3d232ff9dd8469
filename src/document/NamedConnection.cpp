/*
 * Wraps one named QSQLITE connection. The constructor adds and opens it unless a refusal is given.
 * close(), which the destructor also runs, closes it and removes the name from Qt's registry.
 * sqliteHandleOf reads the raw sqlite3 pointer out of the driver's handle variant.
 */
#include "document/NamedConnection.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

#include <sqlite3.h>

sqlite3* sqliteHandleOf(QSqlDatabase db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The cast below is only sound once the variant's type name is sqlite3*.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

NamedConnection::NamedConnection(const QString& name, const QString& path, const QString& options,
                                 const QString& refusal)
    : m_name(name)
{
    if (!refusal.isEmpty()) {
        m_errorText = refusal;
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        if (!options.isEmpty())
            db.setConnectOptions(options);
        m_open = db.open();
        if (!m_open)
            m_errorText = db.lastError().text();
    }
    // Set even when the open failed, so close() still removes the registered name.
    m_added = true;
}

NamedConnection::~NamedConnection()
{
    close();
}

QSqlDatabase NamedConnection::db() const
{
    return QSqlDatabase::database(m_name, false);
}

void NamedConnection::close()
{
    if (!m_added)
        return;
    {
        // Scoped so this handle is gone before removeDatabase, which otherwise finds the
        // connection still in use.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_added = false;
    m_open = false;
}
