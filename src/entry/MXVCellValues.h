#pragma once

#include <QLocale>
#include <QString>
#include <QTime>
#include <QVariant>

class MXVDocument;
class MXVSqlTableModel;

// The conversions and row bookkeeping behind the section tables' cell editors,
// kept apart from the widgets so that they run without a window.
namespace MXVCellValues {

// Reduces every run of blanks to one blank; an empty text gives a single blank.
QString collapseBlanks(const QString& text);

// Minutes as "h:mm" (hours without leading fill), a negative value with a
// leading "-"; empty for 0.
QString signedMinutesText(int minutes);
// The same for a stored value; empty for no value.
QString minutesText(const QVariant& minutes);

enum class Parse
{
    Empty,
    Valid,
    Invalid
};
// Reads "h:mm" (empty parts skipped); anything but exactly two numbers is Invalid.
Parse parseMinutes(const QString& text, int* minutes);

// A quantity with two decimals in the locale; empty for no valid value.
QString quantityText(const QVariant& value, const QLocale& locale = QLocale());
// Reads a quantity typed in the locale's format.
Parse parseQuantity(const QString& text, double* value, const QLocale& locale = QLocale());

// Minutes from entry to exit, over midnight when exit lies before entry.
int operatingMinutes(const QTime& entry, const QTime& exit);

// An equipment row's entry (or exit) time was set to newTime (null when cleared):
// writes it and keeps the other time and the operating time in step. Returns
// false when nothing changed.
bool setEquipmentTime(MXVSqlTableModel* model, int row, bool entryTime, const QTime& newTime);
// An equipment row's operating time (clearTimes: entry and exit are cleared when
// it changes) or downtime was typed; null for 0. Returns false when unchanged.
bool setEquipmentMinutes(MXVSqlTableModel* model, int row, const QString& field, int minutes,
                         bool clearTimes);

// Deficiency links between the deficiency photos of a report and its deficiencies.
// "image_cnt" of a deficiency counts the photos whose relation_id names it.
namespace DeficiencyLinks {

// A photo's company was changed: its deficiency takes it, and so do the
// deficiency's other photos.
void photoCompanyChanged(MXVSqlTableModel* deficiencies, MXVSqlTableModel* photos, int photoRow,
                         int companyId);
// A deficiency's company was changed: its photos take it and are stored.
void deficiencyCompanyChanged(MXVSqlTableModel* photos, int deficiencyId, int companyId);
// A deficiency's description was erased: its photos lose their link.
void deficiencyErased(MXVSqlTableModel* deficiencies, int deficiencyRow, MXVSqlTableModel* photos);

// What the photo's deficiency picker gave: chosenId (-1 none) and the text. A
// text without a chosen deficiency makes a new deficiency in the report entryId.
// Writes the link into the photo row; returns the id written.
int assignPhoto(MXVDocument* document, int entryId, MXVSqlTableModel* deficiencies, MXVSqlTableModel* photos,
                int photoRow, int chosenId, const QString& text);

} // namespace DeficiencyLinks

} // namespace MXVCellValues
