/*
 * Gives scripts the program's file dialogs, message boxes and desktop opening of files or
 * addresses. registerGuiScriptObjects makes one API object, hands it to the engine and sets the
 * global "gui" with "api" and the "flags" button codes Ok, Cancel, Yes and No. Each invokable
 * method first builds a CallGuard, which counts calls under way. event() holds back a deferred
 * deletion while that count is above zero, and the last guard to end posts it again. The dialog
 * methods pass to the program's purpose-aware dialogs with no parent and default options; the box
 * methods go through showBox.
 */
#include "script/MXVScriptGuiAPI.h"

#include "common/MXVFileDialog.h"
#include "common/MXVMessageBox.h"
#include "platform/DesktopServices.h"

#include <QEvent>
#include <QRegularExpression>
#include <QScriptEngine>
#include <QUrl>

namespace {

int showBox(MXVMessageBox::Icon icon, const QString& title, const QString& text, int buttons)
{
    MXVMessageBox::Request request;
    request.icon = icon;
    request.title = title;
    request.text = text;
    // A script passing 0, or leaving buttons out, still gets a box that can be closed: OK alone.
    // Any other value is taken as raw QMessageBox button bits.
    request.buttons = buttons == 0 ? QMessageBox::StandardButtons(QMessageBox::Ok)
                                   : QMessageBox::StandardButtons(QFlag(buttons));
    return int(MXVMessageBox::show(nullptr, request));
}

} // namespace

MXVScriptGuiAPI::MXVScriptGuiAPI(QObject* parent) : QObject(parent) {}

MXVScriptGuiAPI::CallGuard::CallGuard(MXVScriptGuiAPI* api) : m_api(api)
{
    ++m_api->m_callsUnderWay;
}

MXVScriptGuiAPI::CallGuard::~CallGuard()
{
    // Only the outermost call re-posts the deletion, so nested calls that each run an event loop
    // keep the object alive until the last one returns.
    if (--m_api->m_callsUnderWay == 0 && m_api->m_deletionPending) {
        m_api->m_deletionPending = false;
        m_api->deleteLater();
    }
}

bool MXVScriptGuiAPI::event(QEvent* event)
{
    // Swallowing the event stops the deletion for now; the flag makes the last CallGuard post a
    // new one.
    if (event->type() == QEvent::DeferredDelete && m_callsUnderWay > 0) {
        m_deletionPending = true;
        return true;
    }
    return QObject::event(event);
}

QString MXVScriptGuiAPI::getOpenFileName(QString filter)
{
    const CallGuard guard(this);
    return getOpenFileName4Purpose(nullptr, tr("Datei öffnen"), QString(), filter, nullptr,
                                   QFileDialog::Options(), FileDialogPurposeNone);
}

QString MXVScriptGuiAPI::getOpenFileName2(QString filter, QString filename)
{
    const CallGuard guard(this);
    return getOpenFileName4Purpose(nullptr, tr("Datei öffnen"), filename, filter, nullptr,
                                   QFileDialog::Options(), FileDialogPurposeNone);
}

QString MXVScriptGuiAPI::getSaveFileName(QString filter)
{
    const CallGuard guard(this);
    return getSaveFileName4Purpose(nullptr, tr("Datei speichern"), QString(), filter, nullptr,
                                   QFileDialog::Options(), FileDialogPurposeNone);
}

QString MXVScriptGuiAPI::getSaveFileName2(QString filter, QString filename)
{
    const CallGuard guard(this);
    return getSaveFileName4Purpose(nullptr, tr("Datei speichern"), filename, filter, nullptr,
                                   QFileDialog::Options(), FileDialogPurposeNone);
}

int MXVScriptGuiAPI::critical(QString title, QString text, int buttons)
{
    const CallGuard guard(this);
    return showBox(MXVMessageBox::Critical, title, text, buttons);
}

int MXVScriptGuiAPI::information(QString title, QString text, int buttons)
{
    const CallGuard guard(this);
    return showBox(MXVMessageBox::Information, title, text, buttons);
}

int MXVScriptGuiAPI::warning(QString title, QString text, int buttons)
{
    const CallGuard guard(this);
    return showBox(MXVMessageBox::Warning, title, text, buttons);
}

int MXVScriptGuiAPI::question(QString title, QString text, int buttons)
{
    const CallGuard guard(this);
    // The box of one button: a combination of codes names no single button,
    // so only its lowest named button is shown.
    int button = buttons & -buttons;
    // Example: Yes|No is 0x4000|0x10000, and x & -x keeps the lowest bit, 0x4000 (Yes). A value
    // with no bits gives OK instead.
    if (button == 0)
        button = QMessageBox::Ok;
    return showBox(MXVMessageBox::Question, title, text, button);
}

void MXVScriptGuiAPI::shellExec(QString file)
{
    const CallGuard guard(this);
    // A scheme of two letters or more ("https:", "mailto:"); "C:" is a drive.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(file).hasMatch())
        DesktopServices::openUrl(QUrl(file));
    else
        DesktopServices::openLocalFile(file);
}

void registerGuiScriptObjects(QScriptEngine* engine)
{
    auto* api = new MXVScriptGuiAPI();
    QScriptValue gui = engine->newObject();
    // Script ownership puts the object's lifetime under the engine; no C++ code keeps a pointer to
    // it.
    gui.setProperty(QStringLiteral("api"), engine->newQObject(api, QScriptEngine::ScriptOwnership));
    QScriptValue flags = engine->newObject();
    flags.setProperty(QStringLiteral("Ok"), int(QMessageBox::Ok));
    flags.setProperty(QStringLiteral("Cancel"), int(QMessageBox::Cancel));
    flags.setProperty(QStringLiteral("Yes"), int(QMessageBox::Yes));
    flags.setProperty(QStringLiteral("No"), int(QMessageBox::No));
    gui.setProperty(QStringLiteral("flags"), flags);
    engine->globalObject().setProperty(QStringLiteral("gui"), gui);
}
