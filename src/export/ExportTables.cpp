/*
 * Maps each export table index, from 0 to Count-1, onto four things: its display name, its default
 * CSV file name, the kind of company list its filter offers, and the writer class that exports it.
 * The names are stored untranslated in kTables and are translated on each lookup, in the dialog's
 * context. runExport takes a function pointer from a static array built from the run template, so
 * each index constructs its own writer, runs writeData2File and destroys it on return. Every
 * lookup checks its index first and returns an empty or neutral value outside the range.
 */
#include "export/ExportTables.h"

#include "export/MXVCDataExportProgress.h"
#include "export/MXVCDataExportSections.h"
#include "export/MXVCDataExportSupplies.h"

#include <QCoreApplication>

namespace ExportTables {

namespace {

// One row of kTables. Both strings stay untranslated here and go through
// QCoreApplication::translate when they are read.
struct Table
{
    const char* name;
    const char* fileName;
    // Chooses which entries the dialog's company list loads for this table.
    CompanyList companies;
};

// Translated in the context of the dialog that lists them.
const Table kTables[Count] = {
    {QT_TRANSLATE_NOOP("MXVCDataExportDialog", "Abnahmen"),
     QT_TRANSLATE_NOOP("MXVCDataExportDialog", "Abnahmen.csv"), CompanyListOnly},
    {QT_TRANSLATE_NOOP("MXVCDataExportDialog", "Anwesende Personen"),
     QT_TRANSLATE_NOOP("MXVCDataExportDialog", "Anwesende Personen.csv"), PersonList},
    {QT_TRANSLATE_NOOP("MXVCDataExportDialog", "Mängel"),
     QT_TRANSLATE_NOOP("MXVCDataExportDialog", "Mängel.csv"), CompanyListOnly},
    {QT_TRANSLATE_NOOP("MXVCDataExportDialog", "Verzüge"),
     QT_TRANSLATE_NOOP("MXVCDataExportDialog", "Verzüge.csv"), CompanyListOnly},
    {QT_TRANSLATE_NOOP("MXVCDataExportDialog", "Behinderungen"),
     QT_TRANSLATE_NOOP("MXVCDataExportDialog", "Behinderungen.csv"), CompanyListOnly},
    {QT_TRANSLATE_NOOP("MXVCDataExportDialog", "Wichtige Baumaßnahmen"),
     QT_TRANSLATE_NOOP("MXVCDataExportDialog", "Wichtige Baumaßnahmen.csv"), CompanyListOnly},
    {QT_TRANSLATE_NOOP("MXVCDataExportDialog", "Weisungen"),
     QT_TRANSLATE_NOOP("MXVCDataExportDialog", "Weisungen.csv"), CompanyListOnly},
    {QT_TRANSLATE_NOOP("MXVCDataExportDialog", "Zusatzleistungen"),
     QT_TRANSLATE_NOOP("MXVCDataExportDialog", "Zusatzleistungen.csv"), CompanyListOnly},
    {QT_TRANSLATE_NOOP("MXVCDataExportDialog", "Telefonnotizen"),
     QT_TRANSLATE_NOOP("MXVCDataExportDialog", "Telefonnotizen.csv"), PersonAndCompanyList},
    {QT_TRANSLATE_NOOP("MXVCDataExportDialog", "Bedenkenanmeldungen"),
     QT_TRANSLATE_NOOP("MXVCDataExportDialog", "Bedenkenanmeldungen.csv"), CompanyListOnly},
    {QT_TRANSLATE_NOOP("MXVCDataExportDialog", "Baustoffe"),
     QT_TRANSLATE_NOOP("MXVCDataExportDialog", "Baustoffe.csv"), CompanyListOnly},
    {QT_TRANSLATE_NOOP("MXVCDataExportDialog", "Pläne und Dokumente"),
     QT_TRANSLATE_NOOP("MXVCDataExportDialog", "Pläne und Dokumente.csv"), PersonAndCompanyList},
    {QT_TRANSLATE_NOOP("MXVCDataExportDialog", "Geräte und Maschinen"),
     QT_TRANSLATE_NOOP("MXVCDataExportDialog", "Geräte und Maschinen.csv"), CompanyListOnly},
};

// Guards every index into kTables and into the writer array. Count is 13, so the valid indices are
// 0 to 12, and both -1 and 13 fail.
bool inRange(int table)
{
    return table >= 0 && table < Count;
}

// There is one instantiation per writer class, all with the same signature, so each can sit in
// runExport's array of plain function pointers. The writer lives only for this call, with parent
// as its QObject parent.
template <class Writer>
bool run(QObject* parent, int currentEntryId, const ExportSelection& selection, bool dateFilterOn,
         const QDate& fromDate, const QDate& toDate, const QList<int>& companyIds, int sortCriterion,
         const QBitArray& sortFlags, const QString& defaultFileName)
{
    Writer writer(parent, currentEntryId);
    return writer.writeData2File(selection, dateFilterOn, fromDate, toDate, companyIds, sortCriterion,
                                 sortFlags, defaultFileName);
}

} // namespace

QString tableName(int table)
{
    return inRange(table) ? QCoreApplication::translate("MXVCDataExportDialog", kTables[table].name)
                          : QString();
}

QString fileName(int table)
{
    return inRange(table) ? QCoreApplication::translate("MXVCDataExportDialog", kTables[table].fileName)
                          : QString();
}

CompanyList companyList(int table)
{
    return inRange(table) ? kTables[table].companies : NoCompanyList;
}

bool hasRemovalDate(int table)
{
    // Tests the numbers directly rather than a field of kTables, so a reordering of kTables must
    // be matched here and in the dialog's sort button labels.
    return table >= 2 && table <= 4;
}

bool runExport(int table, QObject* parent, int currentEntryId, const ExportSelection& selection,
               bool dateFilterOn, const QDate& fromDate, const QDate& toDate, const QList<int>& companyIds,
               int sortCriterion, const QBitArray& sortFlags, const QString& defaultFileName)
{
    using Run = bool (*)(QObject*, int, const ExportSelection&, bool, const QDate&, const QDate&,
                         const QList<int>&, int, const QBitArray&, const QString&);
    // Built once, on the first call. Entry i is the writer run for table i, so this array's order
    // must follow the order of kTables.
    static const Run runs[Count] = {
        run<MXVCDataExport4Acceptances>,      run<MXVCDataExport4Attendees>,
        run<MXVCDataExport4Deficiencies>,     run<MXVCDataExport4Delays>,
        run<MXVCDataExport4Obstructions>,     run<MXVCDataExport4Measures>,
        run<MXVCDataExport4Directives>,       run<MXVCDataExport4AuxiliaryServices>,
        run<MXVCDataExport4TelephoneNotices>, run<MXVCDataExport4Concerns>,
        run<MXVCDataExport4Material>,         run<MXVCDataExport4Deliveries>,
        run<MXVCDataExport4Equipment>};
    // An index outside the range writes nothing and returns false before the array is indexed.
    if (!inRange(table))
        return false;
    return runs[table](parent, currentEntryId, selection, dateFilterOn, fromDate, toDate, companyIds,
                       sortCriterion, sortFlags, defaultFileName);
}

} // namespace ExportTables
