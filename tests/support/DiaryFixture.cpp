/*
 * Sets up a document whose diary is a fresh file, built from the schema script in a temporary
 * folder, and gives tests plain SQL access to it through the document's shared database
 * connection. Inserts fill in required columns the caller leaves out. The id counter helpers read
 * and write id_generator rows, and dump renders schema and rows as text two runs can compare.
 */
#include "DiaryFixture.h"

#include "document/MXVDocument.h"
#include "document/MXVSqlScript.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QtDebug>

DiaryFixture::DiaryFixture() : m_document(std::make_unique<MXVDocument>())
{
    QString error;
    // The chain stops at the first failing step, and error carries that step's message for the
    // warning below.
    m_valid = m_dir.isValid() && m_document->openDiaryConnection(path(), &error, true) &&
              MXVSqlScript::execute(db(), QStringLiteral(":/MXVDatabase/Resources/database_create.sql"),
                                    &error) == MXVSqlScript::Done;
    if (!m_valid)
        qWarning() << "diary fixture:" << error;
}

DiaryFixture::~DiaryFixture()
{
    // Models are deleted while the connection is still open; closing is skipped when it is no
    // longer open.
    m_document->deleteModels();
    if (MXVDocument::getDatabase()->isOpen())
        m_document->closeDiaryConnection();
}

QSqlDatabase DiaryFixture::db() const
{
    return *MXVDocument::getDatabase();
}

QString DiaryFixture::path() const
{
    return m_dir.filePath(QStringLiteral("fixture.bb2"));
}

bool DiaryFixture::insert(const QString& table, const QVariantMap& values)
{
    return insertRow(db(), table, values);
}

bool DiaryFixture::insertRow(QSqlDatabase db, const QString& table, const QVariantMap& values)
{
    QSqlQuery info(db);
    // Each table_info row describes one column: 1 is its name, 2 its declared type, 3 the NOT NULL
    // flag, 4 the default, 5 its primary-key position.
    if (!info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        return false;
    QStringList columns, placeholders;
    QVariantList bound;
    while (info.next()) {
        const QString column = info.value(1).toString();
        const QString type = info.value(2).toString();
        const bool notNull = info.value(3).toBool();
        const bool hasDefault = !info.value(4).isNull();
        QVariant v;
        // A given value always wins. Otherwise a NOT NULL column with no default and outside the
        // primary key gets 0 (INT types, REAL), "x" (BLOB) or an empty text. Any other column is
        // left out, so its default or NULL applies; e.g. an omitted "pos INTEGER NOT NULL" binds
        // 0.
        if (values.contains(column))
            v = values.value(column);
        else if (notNull && !hasDefault && info.value(5).toInt() == 0)
            v = type.contains(QLatin1String("INT")) || type == QLatin1String("REAL") ? QVariant(0)
                : type == QLatin1String("BLOB") ? QVariant(QByteArray("x"))
                                                : QVariant(QString(""));
        else
            continue;
        columns << column;
        placeholders << QStringLiteral("?");
        bound << v;
    }
    info.finish();
    QSqlQuery q(db);
    // Columns are listed in table_info order, the same order the values are bound by position
    // below.
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, columns.join(QLatin1Char(',')), placeholders.join(QLatin1Char(','))));
    for (const QVariant& v : bound)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning() << "fixture insert into" << table << "failed:" << q.lastError().text();
        return false;
    }
    return true;
}

int DiaryFixture::count(const QString& table, const QString& where) const
{
    // The WHERE clause is appended only when a condition is given; a failed query yields an
    // invalid QVariant, which toInt turns into 0.
    return value(QStringLiteral("SELECT COUNT(*) FROM ") + table +
                 (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
        .toInt();
}

QVariant DiaryFixture::value(const QString& sql) const
{
    QSqlQuery q(db());
    // Only the first column of the first row counts; an error or an empty result gives an invalid
    // QVariant.
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

qint64 DiaryFixture::idCounter(const QString& table) const
{
    QSqlQuery query(db());
    query.prepare(QStringLiteral("SELECT id_counter FROM id_generator WHERE id_table = :t"));
    query.bindValue(QStringLiteral(":t"), table);
    // -1 stands both for a failed query and for a table with no counter row.
    return query.exec() && query.next() ? query.value(0).toLongLong() : -1;
}

bool DiaryFixture::setIdCounter(const QString& table, qint64 value)
{
    QSqlQuery query(db());
    query.prepare(
        QStringLiteral("INSERT OR REPLACE INTO id_generator (id_table, id_counter) VALUES (:t, :c)"));
    query.bindValue(QStringLiteral(":t"), table);
    query.bindValue(QStringLiteral(":c"), value);
    return query.exec();
}

QString DiaryFixture::dump() const
{
    QString text;
    QStringList names;
    {
        QSqlQuery tables(db());
        // Rows come in name order so dumps of equal diaries match; an automatic index has no
        // statement and adds an empty line.
        tables.exec(QStringLiteral("SELECT name, sql FROM sqlite_master ORDER BY name"));
        while (tables.next()) {
            names << tables.value(0).toString();
            text += tables.value(1).toString() + QLatin1Char('\n');
        }
        QSqlQuery temp(db());
        temp.exec(QStringLiteral("SELECT name FROM sqlite_temp_master"));
        while (temp.next())
            text += QStringLiteral("temp ") + temp.value(0).toString() + QLatin1Char('\n');
    }
    for (const QString& name : qAsConst(names)) {
        // Internal sqlite_ tables give no rows here; index names are also in the list, but
        // selecting from them fails and adds nothing.
        if (name.startsWith(QLatin1String("sqlite_")))
            continue;
        QSqlQuery rows(db());
        rows.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(name));
        while (rows.next()) {
            QStringList values;
            for (int i = 0; i < rows.record().count(); ++i)
                values << (rows.isNull(i) ? QStringLiteral("NULL") : rows.value(i).toString());
            text += name + QLatin1Char(':') + values.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    return text;
}

QString DiaryFixture::plainCompanyTableSql()
{
    return QStringLiteral(
        "CREATE TABLE company (id INTEGER PRIMARY KEY, category INTEGER, type TEXT, firstname "
        "TEXT, lastname TEXT, company TEXT, street TEXT, plz TEXT, city TEXT, telephone TEXT, "
        "telefax TEXT, mobile TEXT, email TEXT, pos INTEGER)");
}
