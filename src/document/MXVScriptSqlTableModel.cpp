/*
 * Lets scripts read and write one table model through calls that each check the held model first.
 * Values read go through variantToScriptValue using the engine of the current call. Values written
 * go in through QScriptValue::toVariant with the edit role. Once the model has been deleted, reads
 * give null, counts 0, indexes -1, and writes and submitAll false, while revertAll still reports
 * true.
 */
#include "document/MXVScriptSqlTableModel.h"

#include "document/MXVSqlTableModel.h"

#include <QDate>
#include <QDateTime>
#include <QScriptEngine>
#include <QTextDocumentFragment>
#include <QTime>

MXVScriptSqlTableModel::MXVScriptSqlTableModel(MXVSqlTableModel* model, QObject* parent)
    : QObject(parent), m_model(model)
{
}

QScriptValue MXVScriptSqlTableModel::variantToScriptValue(QScriptEngine* engine, const QVariant& value)
{
    // Bound to the engine of the call where there is one; a free value otherwise.
    auto text = [engine](const QString& t) { return engine ? QScriptValue(engine, t) : QScriptValue(t); };
    // An invalid variant and a SQL NULL both reach the script as null.
    if (!value.isValid() || value.isNull())
        return QScriptValue(QScriptValue::NullValue);
    switch (value.type()) {
    case QVariant::Bool:
        return QScriptValue(value.toBool());
    case QVariant::Int:
        // Int and UInt fit a script number exactly and need no detour.
        return QScriptValue(value.toInt());
    case QVariant::LongLong:
        // Through double: exact up to 2^53, where an int would wrap.
        return QScriptValue(double(value.toLongLong()));
    case QVariant::UInt:
        return QScriptValue(value.toUInt());
    case QVariant::ULongLong:
        // Unsigned 64-bit values also pass through double, so values past 2^53 are rounded.
        return QScriptValue(double(value.toULongLong()));
    case QVariant::Double:
        return QScriptValue(value.toDouble());
    case QVariant::String:
        // Report texts are rich text; scripts work with their plain text.
        return text(QTextDocumentFragment::fromHtml(value.toString()).toPlainText());
    case QVariant::Date:
        // ISO form: yyyy-MM-dd for dates, HH:mm:ss for times, both joined by "T" for date-times.
        return text(value.toDate().toString(Qt::ISODate));
    case QVariant::Time:
        return text(value.toTime().toString(Qt::ISODate));
    case QVariant::DateTime:
        return text(value.toDateTime().toString(Qt::ISODate));
    default:
        // Every other type goes through toString, which gives an empty text for types that have no
        // text conversion.
        return text(value.toString());
    }
}

QScriptValue MXVScriptSqlTableModel::toScript(const QVariant& value)
{
    // engine() is null outside a script call, and variantToScriptValue then makes free values.
    return variantToScriptValue(engine(), value);
}

int MXVScriptSqlTableModel::rowCount()
{
    if (!m_model)
        return 0;
    // The count is read only after fetchAll, so it includes rows the model fetches there.
    m_model->fetchAll();
    return m_model->rowCount();
}

int MXVScriptSqlTableModel::rowById(int id)
{
    return m_model ? m_model->rowById(id) : -1;
}

int MXVScriptSqlTableModel::fieldIndex(QString field)
{
    return m_model ? m_model->fieldIndex(field) : -1;
}

bool MXVScriptSqlTableModel::setData(int row, QString field, QScriptValue value)
{
    // False without a model; otherwise the model's own result for the written value.
    return m_model && m_model->setDataByRow(row, field, value.toVariant(), Qt::EditRole);
}

QScriptValue MXVScriptSqlTableModel::data(int row, QString field)
{
    if (!m_model)
        return QScriptValue(QScriptValue::NullValue);
    // Read with the edit role, like every read here, and converted as rich text where it is a
    // string.
    return toScript(m_model->dataByRow(row, field, Qt::EditRole));
}

QScriptValue MXVScriptSqlTableModel::text(int row, QString field)
{
    // No rich-text conversion here: only NULL is mapped, and any other value is passed as its
    // toString text.
    const QVariant value = m_model ? m_model->dataByRow(row, field, Qt::EditRole) : QVariant();
    if (!value.isValid() || value.isNull())
        return QScriptValue(QScriptValue::NullValue);
    return engine() ? QScriptValue(engine(), value.toString()) : QScriptValue(value.toString());
}

bool MXVScriptSqlTableModel::setDataById(int id, QString field, QScriptValue value)
{
    return m_model && m_model->setDataById(id, field, value.toVariant(), Qt::EditRole);
}

QScriptValue MXVScriptSqlTableModel::dataById(int id, QString field)
{
    if (!m_model)
        return QScriptValue(QScriptValue::NullValue);
    return toScript(m_model->dataById(id, field, Qt::EditRole));
}

bool MXVScriptSqlTableModel::submitAll()
{
    // False without a model; otherwise the model's result of submitting and fetching again.
    return m_model && m_model->submitAllAndFetch();
}

bool MXVScriptSqlTableModel::revertAll()
{
    // Reports true even when there is no model to revert.
    if (m_model)
        m_model->revertAll();
    return true;
}
