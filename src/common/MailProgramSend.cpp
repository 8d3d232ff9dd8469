/*
 * Sends a message through MailProgram::send. For an invalid address or a missing mail program it
 * shows the user a message box, and it returns the result unchanged in every case.
 */
#include "common/MailProgramSend.h"

#include "common/MXVMessageBox.h"

#include <QCoreApplication>

namespace {

// A local tr looks the file's texts up under the MailProgram translation context, with no QObject
// needed.
QString tr(const char* text)
{
    return QCoreApplication::translate("MailProgram", text);
}

} // namespace

MailProgram::Result sendWithMailProgram(QWidget* parent, const MailProgram::Message& message)
{
    const MailProgram::Result result = MailProgram::send(message);
    switch (result.status) {
    case MailProgram::InvalidAddress:
        MXVMessageBox::warning(parent, tr("Hinweis"),
                               tr("Die E-Mail-Adresse %1 ist ungültig.").arg(result.address));
        break;
    case MailProgram::ProgramMissing:
        MXVMessageBox::critical(parent, tr("Fehler"),
                                tr("Das Programm xdg-email wurde nicht gefunden. Bitte installieren Sie das "
                                   "Paket xdg-utils, da ein E-Mail-Versand ansonsten nicht möglich ist!"));
        break;
    // HandedOver needs no message; listing it with Failed covers every status.
    case MailProgram::HandedOver:
    case MailProgram::Failed:
        break;
    }
    return result;
}
