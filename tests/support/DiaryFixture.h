#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

class MXVDocument;

// A document whose diary connection is open on a fresh diary made from the
// schema script, in a temporary folder. Rows are written with plain SQL so a
// test controls exactly what the diary holds before the models are built.
class DiaryFixture
{
public:
    DiaryFixture();
    ~DiaryFixture();

    bool isValid() const { return m_valid; }
    MXVDocument* document() const { return m_document.get(); }
    QSqlDatabase db() const;
    QString path() const;

    // Inserts one row; NOT NULL columns that are not given get '' or 0.
    bool insert(const QString& table, const QVariantMap& values);
    // The same on any diary connection.
    static bool insertRow(QSqlDatabase db, const QString& table, const QVariantMap& values);
    // The statement of a plain company table with the columns the company
    // import reads, as another diary (of an older version, say) holds it.
    static QString plainCompanyTableSql();
    int count(const QString& table, const QString& where = QString()) const;
    QVariant value(const QString& sql) const;
    // The id counter of a table as stored, whole (-1 without a counter
    // row), and set to any value, past the diary's ids too.
    qint64 idCounter(const QString& table) const;
    bool setIdCounter(const QString& table, qint64 value);
    // Every table's statement and rows as text, to see whether an operation changed anything.
    QString dump() const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<MXVDocument> m_document;
    bool m_valid = false;
};
