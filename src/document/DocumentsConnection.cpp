#include "document/DocumentsConnection.h"

#include <QSqlError>

DocumentsConnection::DocumentsConnection(const QString& path)
{
    const QString name = QString::fromLatin1(Name);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        m_open = db.open();
        if (!m_open)
            m_errorText = db.lastError().text();
    }
    m_added = true;
}

DocumentsConnection::~DocumentsConnection()
{
    close();
}

QSqlDatabase DocumentsConnection::db() const
{
    return QSqlDatabase::database(QString::fromLatin1(Name), false);
}

void DocumentsConnection::close()
{
    if (!m_added)
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(QString::fromLatin1(Name), false);
        db.close();
    }
    QSqlDatabase::removeDatabase(QString::fromLatin1(Name));
    m_added = false;
    m_open = false;
}
