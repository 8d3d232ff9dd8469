/*
 * Closes an import dialog after the append has run, by the Outcome it returns. A failure ends in
 * at most one SQL error box and a rejected dialog; a success ends in one or two information boxes
 * and an accepted dialog.
 */
#include "masterdata/CompanyImportEnd.h"

#include "common/MXVMessageBox.h"
#include "common/SqlErrorBox.h"
#include "document/MXVGlobals.h"

#include <QCoreApplication>
#include <QDialog>

namespace CompanyImport {

void endImportDialog(QDialog* dialog, const Outcome& outcome, const QString& className, int line,
                     const QString& title, const QString& windowIcon)
{
    if (!outcome.ok) {
        // told is set when the user already saw a message for this failure, so a second box would
        // only repeat it.
        if (!outcome.told)
            showSqlError(outcome.error, className, QStringLiteral("slot_pbImport_clicked"), line);
        dialog->reject();
        return;
    }
    g_changedByUser = true;
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Information;
    request.title = title;
    request.windowIcon = windowIcon;
    request.text =
        QCoreApplication::translate("CompanyImport", "%1 Adressen wurden der Firmenliste hinzugefügt.")
            .arg(outcome.imported);
    MXVMessageBox::show(dialog, request);
    // The same request, with its title and icons, is reused; only the text changes for this second
    // box.
    if (outcome.cutFields > 0) {
        request.text =
            QCoreApplication::translate(
                "CompanyImport",
                "Für %1 Adressfelder wurden Texte gekürzt, da sie für die Firmenliste zu lang waren.")
                .arg(outcome.cutFields);
        MXVMessageBox::show(dialog, request);
    }
    dialog->accept();
}

} // namespace CompanyImport
