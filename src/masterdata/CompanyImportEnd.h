#pragma once

#include "masterdata/CompanyImport.h"

#include <QString>

class QDialog;

namespace CompanyImport {

// Ends an import dialog once the rows were appended. A failure shows the SQL
// error box (the dialog's class, its import slot and line), unless the user
// was told already, and rejects the dialog. Success sets the changed-by-user flag, tells how many addresses
// were added and, when texts were cut, how many fields, in boxes with that title and window icon (empty: the
// application's), and accepts the dialog.
void endImportDialog(QDialog* dialog, const Outcome& outcome, const QString& className, int line,
                     const QString& title, const QString& windowIcon);

} // namespace CompanyImport
