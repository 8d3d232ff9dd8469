#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class MXVDocument;
class MXVSqlTableModel;
class QIODevice;
class QWidget;

// The company list exports as plain functions: the stored choice, one line,
// the lists written to a device, and the checked writing of a file.
namespace CompanyListExport {

// The exportable fields: column of table company and its label, in this order.
struct Field
{
    const char* column;
    const char* label;
};
const QList<Field>& fields();
// The index of a column name among fields(); -1 when it is none of them.
int fieldIndex(const QString& column);

// Bits of the lists mask.
enum Lists
{
    PersonsList = 1,
    TradesList = 2
};

// The separators offered, by their character code.
const QList<ushort>& separatorCodes();

extern const char* const DefaultSetting;

// The setting "exportoptions_companylist": lists mask, separator code, column names.
struct Options
{
    bool parsed = false;     // fewer than two parts leave everything at its start value
    int lists = 0;           // 0 read as both
    int separatorIndex = 0;  // index into separatorCodes()
    QList<int> fieldIndexes; // in output order
};
Options parseSetting(const QString& setting);
QString settingText(int lists, ushort separatorCode, const QList<int>& fieldIndexes);

// Text as Windows-1252, the encoding the files' consumers expect; characters
// outside it become "?".
QByteArray toWindows1252(const QString& text);

// The bytes of an export file's whole text: Windows-1252 when every character
// has its place there (the bytes the spreadsheet programs of German offices
// expect), else UTF-8 after a byte-order mark, which they read too, so that no
// letter is lost.
QByteArray exportFileBytes(const QString& text);

// One line of the text export, without its line end.
QString exportLine(const QStringList& values, int listNumber, bool withListNumber, QChar separator);

// The values of one model row for the given field indexes, as displayed.
QStringList rowValues(const MXVSqlTableModel* model, int row, const QList<int>& fieldIndexes);
// Whether a model row is a live company (category above 0, not a frozen copy).
bool isLiveRow(const MXVSqlTableModel* model, int row);

// Writes the chosen lists of the document, persons first, as exportFileBytes.
void writeCompanyList(QIODevice* device, MXVDocument* document, int lists, QChar separator,
                      const QList<int>& fieldIndexes);
// Writes the Pocket PC file: type, company, last name, list number, empty line per entry.
void writePocketPcList(QIODevice* device, MXVDocument* document);

// Asks for the file to write (purpose import/export); empty when cancelled.
// A name typed without a suffix gets the given one; a file of the name so made
// is only replaced after a question.
QString askExportFile(QWidget* parent, const QString& caption, const QString& filter, const QString& suffix);

// Runs the writer and puts its text in place of the file, whole. Returns 1
// when written, -1 when the file could not be made (a folder it may not
// write to, a full disk) after the warning "Die Datei %1 konnte nicht
// geschrieben werden.".
int writeFile(QWidget* parent, const QString& fileName, const std::function<void(QIODevice*)>& writer);

} // namespace CompanyListExport

// The Pocket PC export: asks for the file and writes it; true for a written file.
bool exportPocketPcCompanyList(QWidget* parent, MXVDocument* document);
