/*
 * Collects every scriptErrorOccured signal that an MXVScriptEnv emits as a ScriptError, so that a
 * test can compare a run's errors as plain strings.
 */
#pragma once

#include "script/MXVScriptEnv.h"

#include <QList>
#include <QString>
#include <QStringList>

struct ScriptError
{
    QString file;
    int line;
    QString message;
};

// Collects what a host emits.
struct ErrorLog
{
    // The connection is tied only to env and captures this, so env must not emit after this log is
    // gone.
    explicit ErrorLog(MXVScriptEnv& env)
    {
        QObject::connect(&env, &MXVScriptEnv::scriptErrorOccured,
                         [this](QString file, int line, QString message) {
                             errors.append({file, line, message});
                         });
    }
    // Each error as "file:line:message".
    QStringList messages() const
    {
        QStringList out;
        for (const ScriptError& e : errors)
            out << e.file + QLatin1Char(':') + QString::number(e.line) + QLatin1Char(':') + e.message;
        return out;
    }
    QList<ScriptError> errors;
};
