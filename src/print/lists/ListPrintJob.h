#pragma once

#include <QBitArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QVector>

class QObject;

// The kinds of list the list-print dialog starts.
enum ListPrintKind
{
    ListDeficiencies = 0,
    ListObstructions = 1,
    ListDelays = 2,
    ListDirectives = 3,
    ListAuxiliaryServices = 4,
    ListMaterials = 5,
    ListMeasures = 6,
    ListDeliveries = 7,
    ListTimeRecording = 8,
    ListEquipment = 9
};

// Everything the list-print dialog hands to the printout of its kind.
struct ListPrintJob
{
    int kind = ListDeficiencies;
    int currentEntryId = 0;
    // 0 printer, 1 PDF file.
    int outputMode = 0;
    // Bit 0 the current report only, bit 1 the rows without company too, bit 2 only the chosen companies.
    QBitArray filterFlags = QBitArray(3);
    // Bit 0 the first sort criterion, bit 1 ascending.
    QBitArray sortFlags = QBitArray(2);
    // Deficiencies, obstructions, delays: 0 entry date, 1 removal or catch-up date, 2 company name.
    int sortCriterion = 0;
    bool dateFilter = false;
    QDate fromDate;
    QDate toDate;
    QList<int> companyIds;
    // Column widths as parts of the table width; empty for the staffing and equipment printouts.
    QVector<double> fractions;
    QString pdfName;
    QString pdfFolder;
    // The deficiency list's photos.
    bool imagesInList = false;
    bool imagesAsAnnex = false;
    bool unrelatedImages = false;
    // The staffing and equipment printouts' extra company list (non-zero: wanted).
    int companyListOutput = 0;
};

// Builds the printout of the job's kind with parent, reads, sorts and prints
// it. The table lists return true once they ran (also when reading failed,
// which they report themselves); the staffing and equipment printouts return
// false when they printed nothing.
bool runListPrintout(QObject* parent, const ListPrintJob& job);
