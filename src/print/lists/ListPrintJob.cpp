/*
 * Turns a filled-in ListPrintJob into a printout of the class its kind selects and runs it with
 * the job's parent and current entry id. Deficiency, progress and task lists read rows with the
 * job's filters and date range, sort them, then print a table laid out by the job's column
 * fractions. The time-recording and equipment printouts read, filter and print in one call and
 * report whether they printed.
 */
#include "print/lists/ListPrintJob.h"

#include "print/CBtPrintoutTimeRecording.h"
#include "print/lists/CBtMangelPrintout.h"
#include "print/lists/CBtPrintoutDelays.h"
#include "print/lists/CBtPrintoutDeliveries.h"
#include "print/lists/CBtPrintoutDirectives.h"
#include "print/lists/CBtPrintoutEquipment.h"
#include "print/lists/CBtPrintoutMaterials.h"
#include "print/lists/CBtPrintoutMeasures.h"
#include "print/lists/CBtPrintoutObstructions.h"

namespace {

// Chooses the print overload by the number of column fractions: 3 or 4 print, and any other count
// prints nothing. Only outputMode 1 sets toPdf; every other value gives false.
void printTable(CBtTablePrintout& printout, const ListPrintJob& job)
{
    const QVector<double>& f = job.fractions;
    const bool toPdf = job.outputMode == 1;
    if (f.size() == 3)
        printout.print(toPdf, job.pdfName, f[0], f[1], f[2], job.pdfFolder);
    else if (f.size() == 4)
        printout.print(toPdf, job.pdfName, f[0], f[1], f[2], f[3], job.pdfFolder);
}

// A progress list (obstructions, delays): read, sort by the criterion, print.
template <typename Printout> void runProgressList(QObject* parent, const ListPrintJob& job)
{
    Printout printout(parent, job.currentEntryId);
    // When reading fails, the list is neither sorted nor printed, yet runListPrintout still
    // returns true for it.
    if (!printout.read_data(job.filterFlags, job.dateFilter, job.fromDate, job.toDate, job.companyIds))
        return;
    printout.sort_data(job.sortCriterion, job.sortFlags);
    printTable(printout, job);
}

// A task list (directives to plans): read, sort by date or company, print.
template <typename Printout> void runTaskList(QObject* parent, const ListPrintJob& job)
{
    Printout printout(parent, job.currentEntryId);
    if (!printout.read_data(job.filterFlags, job.dateFilter, job.fromDate, job.toDate, job.companyIds))
        return;
    // Task lists sort by the flags alone; the job's sortCriterion is not used here.
    printout.sortRows(job.sortFlags);
    printTable(printout, job);
}

void runDeficiencies(QObject* parent, const ListPrintJob& job)
{
    CBtMangelPrintout printout(parent, job.currentEntryId);
    if (!printout.read_data(job.filterFlags, job.dateFilter, job.fromDate, job.toDate, job.companyIds,
                            job.imagesAsAnnex))
        return;
    printout.sort_data(job.sortCriterion, job.sortFlags);
    // Runs after sorting, with the same filters, date range and companies given to read_data, plus
    // the flag for photos tied to no entry.
    printout.addImagesInfo2Album(job.filterFlags, job.dateFilter, job.fromDate, job.toDate, job.companyIds,
                                 job.imagesAsAnnex, job.unrelatedImages);
    // Set before printTable so that printing sees it.
    printout.photosInList = job.imagesInList;
    printTable(printout, job);
}

template <typename Printout> bool runSummary(QObject* parent, const ListPrintJob& job)
{
    // Built with an empty id list; print gets outputMode as an int and a pointer to
    // companyListOutput, and its result is returned unchanged.
    Printout printout(parent, job.currentEntryId, QList<int>());
    return printout.print(job.outputMode, job.filterFlags, job.sortFlags, job.dateFilter, job.fromDate,
                          job.toDate, job.companyIds, &job.companyListOutput, job.pdfName, job.pdfFolder);
}

} // namespace

bool runListPrintout(QObject* parent, const ListPrintJob& job)
{
    // A kind outside the enum, such as 10, reaches default and returns false.
    switch (job.kind) {
    case ListDeficiencies:
        runDeficiencies(parent, job);
        return true;
    case ListObstructions:
        runProgressList<CBtPrintoutObstructions>(parent, job);
        return true;
    case ListDelays:
        runProgressList<CBtPrintoutDelays>(parent, job);
        return true;
    case ListDirectives:
        runTaskList<CBtPrintoutDirectives>(parent, job);
        return true;
    case ListAuxiliaryServices:
        runTaskList<CBtPrintoutAuxiliaryServices>(parent, job);
        return true;
    case ListMaterials:
        runTaskList<CBtPrintoutMaterials>(parent, job);
        return true;
    case ListMeasures:
        runTaskList<CBtPrintoutMeasures>(parent, job);
        return true;
    case ListDeliveries:
        runTaskList<CBtPrintoutDeliveries>(parent, job);
        return true;
    case ListTimeRecording:
        return runSummary<CBtPrintoutTimeRecording>(parent, job);
    case ListEquipment:
        return runSummary<CBtPrintoutEquipment>(parent, job);
    default:
        return false;
    }
}
