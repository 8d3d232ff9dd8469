#pragma once

#include <QString>
#include <QStringList>

// Hands a message to the desktop's mail program through xdg-email, which opens
// the program's compose window; the user sends the message there. The program
// is started with an argument list (never through a shell), and a helper that
// is still busy after a short while is left to run on its own.
class MailProgram
{
public:
    struct Message
    {
        QStringList to;  // direct recipients, plain addresses
        QStringList bcc; // blind copies, plain addresses
        QString subject;
        QString body;
        QStringList attachments; // local file paths
    };

    enum Status
    {
        HandedOver,     // the mail program has the message (or is still taking it)
        InvalidAddress, // an address would change what the helper is told; nothing was started
        ProgramMissing, // xdg-email is not installed (or reports a missing tool)
        Failed          // the helper or the desktop's mail handler could not take the message
    };

    struct Result
    {
        Status status = Failed;
        // The exit code of xdg-email; -1 after a crash; 4 when the desktop's
        // mail handler takes no attachments.
        int code = 0;
        // The first address refused (InvalidAddress).
        QString address;
    };

    // Checks every address, then the helper and the mail handler, then starts xdg-email.
    static Result send(const Message& message);

    // An address that xdg-email and a mail server can take as one recipient and
    // nothing more: letters, digits, the signs RFC 5322 allows unquoted and dots
    // before the "@"; a host name or an address literal after it.
    static bool isValidAddress(const QString& address);

    // The helper's arguments for the message; an empty subject or body is left out.
    static QStringList arguments(const Message& message);

    // Whether a desktop file (x-scheme-handler/mailto) names a program that
    // xdg-email passes attachments to.
    static bool handlerTakesAttachments(const QString& desktopFile);

    // How long a helper may run before it counts as handed over (milliseconds).
    static void setHandOverTimeout(int ms);
    static int handOverTimeout();
};
