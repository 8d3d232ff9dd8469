#pragma once

#include <QObject>
#include <QScriptable>
#include <QString>

class QScriptEngine;

// gui.api of a script run: the program's file dialogs, message boxes and the
// desktop's opening of files and addresses. One per engine, owned by it.
class MXVScriptGuiAPI : public QObject, protected QScriptable
{
    Q_OBJECT
public:
    explicit MXVScriptGuiAPI(QObject* parent = nullptr);

    Q_INVOKABLE QString getOpenFileName(QString filter);
    Q_INVOKABLE QString getOpenFileName2(QString filter, QString filename);
    Q_INVOKABLE QString getSaveFileName(QString filter);
    Q_INVOKABLE QString getSaveFileName2(QString filter, QString filename);

    // buttons: gui.flags values joined with "|"; 0 gives a single OK button.
    Q_INVOKABLE int critical(QString title, QString text, int buttons);
    Q_INVOKABLE int information(QString title, QString text, int buttons);
    Q_INVOKABLE int warning(QString title, QString text, int buttons);
    // One button only: buttons names it.
    Q_INVOKABLE int question(QString title, QString text, int buttons);

    // Opens a file with its program or an address (a text with a scheme) in
    // the desktop's handler; a failure is not reported.
    Q_INVOKABLE void shellExec(QString file);

protected:
    bool event(QEvent* event) override;

private:
    // A dialog or box runs an event loop while its call is under way. The
    // script engine writes into the object when the call returns, so a
    // deletion the script asked for waits until then.
    class CallGuard
    {
    public:
        explicit CallGuard(MXVScriptGuiAPI* api);
        ~CallGuard();
        CallGuard(const CallGuard&) = delete;
        CallGuard& operator=(const CallGuard&) = delete;

    private:
        MXVScriptGuiAPI* m_api;
    };

    int m_callsUnderWay = 0;
    bool m_deletionPending = false;
};

// Sets the global "gui": { api, flags }.
void registerGuiScriptObjects(QScriptEngine* engine);
