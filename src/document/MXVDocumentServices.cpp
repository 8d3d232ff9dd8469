// Small services of the document: the integrity test, reading a whole file, and
// removing the assigned Kestrow project.
#include "document/MXVDocument.h"

#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"

#include <QDebug>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

// Runs SQLite's quick_check and appends the text of every row it returns, so a sound diary
// normally yields the check's own text. Only when that text is empty does a dummy insert and
// delete in meta decide: the first SQL error text is returned, or an empty string when both
// succeed.
QString MXVDocument::checkIntegrity(QSqlDatabase db)
{
    QString result;
    {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("PRAGMA quick_check;"));
        query.exec();
        if (query.size() == 0) {
            qDebug("integrity check returns nothing\n");
            return result;
        }
        while (query.next()) {
            const QVariant value = query.value(0);
            if (value.canConvert<QString>())
                result += value.toString();
            else
                qDebug("integrity check : [UnknownDataType]\n");
        }
        if (result.isEmpty()) {
            qDebug("integrity check : [NoResult]\n");
            result = QStringLiteral("NoResult");
        }
        // The scope and finish release the check's statement before the probe below writes through
        // the same connection.
        query.finish();
    }

    if (result == QLatin1String("NoResult")) {
        // The check said nothing: the database counts as sound when it can be written.
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("INSERT INTO meta (KEY, VALUE) VALUES('dummy', 'dummy');")))
            return probe.lastError().text();
        if (!probe.exec(QStringLiteral("DELETE FROM meta WHERE KEY='dummy';")))
            return probe.lastError().text();
        result.clear();
    }
    return result;
}

// Returns 0 with the whole file in data, or -1 for an empty path or a file that cannot be opened;
// data is left untouched then.
int MXVDocument::readFile(const QString& path, QByteArray& data)
{
    if (path.isEmpty())
        return -1;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    data = file.readAll();
    file.close();
    return 0;
}

// Deletes the meta row keyed kestrowDatabasePath, if there is one, and writes the model at once. A
// failed submit reverts the model's pending changes and leaves g_changedByUser as it was.
void MXVDocument::removeKestrowDatabasePath()
{
    const int row = metaRow(QStringLiteral("kestrowDatabasePath"));
    if (row < 0)
        return;
    m_modelMeta->removeRow(row);
    if (!m_modelMeta->submitAllAndFetch()) {
        m_modelMeta->revertAll();
        return;
    }
    g_changedByUser = true;
}
