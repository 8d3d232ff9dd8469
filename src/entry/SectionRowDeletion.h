#pragma once

#include <QCoreApplication>

class MXVSqlTableModel;

// Deletes one row of a report section as a change of its own: the report's
// pending edits are stored first, then the row and what depends on it (a
// workforce row's time records; a deficiency's photo links and photo count;
// the attached documents of a delivery or material) go at once, in one
// transaction. On any error nothing is deleted and the user is told why.
class SectionRowDeletion
{
    Q_DECLARE_TR_FUNCTIONS(SectionRowDeletion)

public:
    enum Result
    {
        Deleted = 0,
        // A write failed; everything was rolled back and the error shown.
        Failed = 1,
        // The documents database could not be opened; nothing was touched.
        DocumentsUnavailable = 2,
        // No such row (or no document behind the model).
        NoRow = 3
    };

    // True for the models whose rows this class deletes: the section models of a
    // report with a document, except the time records (the time recording
    // window keeps its changes pending until OK or Cancel) and the photo lists
    // (a photo's picture is the photo panel's to clean up).
    static bool appliesTo(const MXVSqlTableModel* model);

    // Deletes the model's row with that index (a row of the model itself).
    static Result deleteRow(MXVSqlTableModel* model, int row);
};
