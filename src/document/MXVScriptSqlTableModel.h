#pragma once

#include "document/MXVSqlTableModel.h"

#include <QObject>
#include <QPointer>
#include <QScriptValue>
#include <QScriptable>
#include <QString>
#include <QVariant>

class QScriptEngine;

// What a script sees of one table model of the diary: rows by number or id,
// fields by name, values read and written with the edit role.
class MXVScriptSqlTableModel : public QObject, protected QScriptable
{
    Q_OBJECT
public:
    MXVScriptSqlTableModel(MXVSqlTableModel* model, QObject* parent);

    MXVSqlTableModel* model() const { return m_model; }

    // A model value as scripts get it: null for NULL, plain text for (rich)
    // text, ISO texts for dates and times, numbers for numbers.
    static QScriptValue variantToScriptValue(QScriptEngine* engine, const QVariant& value);

    Q_INVOKABLE int rowCount();
    Q_INVOKABLE int rowById(int id);
    Q_INVOKABLE int fieldIndex(QString field);
    Q_INVOKABLE bool setData(int row, QString field, QScriptValue value);
    Q_INVOKABLE QScriptValue data(int row, QString field);
    // The stored text of a plain text field (a photo's caption or comment)
    // as it is: data() would read it as rich text and drop what looks like
    // markup. Null for NULL.
    Q_INVOKABLE QScriptValue text(int row, QString field);
    Q_INVOKABLE bool setDataById(int id, QString field, QScriptValue value);
    Q_INVOKABLE QScriptValue dataById(int id, QString field);
    Q_INVOKABLE bool submitAll();
    Q_INVOKABLE bool revertAll();

private:
    QScriptValue toScript(const QVariant& value);

    // The document deletes its models on close and save; a wrapper a script
    // keeps past that must not reach a deleted model.
    QPointer<MXVSqlTableModel> m_model;
};
