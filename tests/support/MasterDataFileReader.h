#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Reads a master-data file (.mdd) the way the mobile app does: its meta keys
// and the rows of its tables, each row a map of column name to value, in the
// order of the first column. Opens the file read-only and leaves it as it was.
class MasterDataFileReader
{
public:
    explicit MasterDataFileReader(const QString& path);

    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }
    // "ok" for a sound file.
    QString quickCheck() const { return m_quickCheck; }
    QMap<QString, QString> meta() const { return m_meta; }
    QList<QVariantMap> rows(const QString& table) const { return m_rows.value(table); }
    QStringList tables() const { return m_rows.keys(); }
    // Column names of a table in their order.
    QStringList columns(const QString& table) const { return m_columns.value(table); }

private:
    bool m_valid = false;
    QString m_error;
    QString m_quickCheck;
    QMap<QString, QString> m_meta;
    QMap<QString, QList<QVariantMap>> m_rows;
    QMap<QString, QStringList> m_columns;
};
