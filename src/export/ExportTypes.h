#pragma once

#include <QBitArray>

// What the export dialog hands a CSV writer: three flags of which rows to take.
// Indices into the bit array, which the dialog makes with ExportSelectionSize bits.
enum ExportSelectionFlag : int
{
    ExportCurrentReportOnly = 0,  // only the rows of the current report
    ExportRowsWithoutCompany = 1, // also the rows without a (still existing) company
    ExportCompanyFilter = 2,      // the rows with a company only for the chosen companies
    ExportSelectionSize = 3
};
using ExportSelection = QBitArray;

// How the rows are ordered; any other value leaves them in the order read.
enum ExportSortCriterion : int
{
    ExportSortByDate = 0,
    ExportSortByRemovalDate = 1, // only for the tables that have a removal or rework date
    ExportSortByCompany = 2
};

// The two sort flags: whether the dialog's date button was chosen (not read by
// the writers) and the direction.
enum ExportSortFlag : int
{
    ExportSortDateButton = 0,
    ExportSortAscending = 1,
    ExportSortFlagsSize = 2
};
