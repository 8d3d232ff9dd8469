#pragma once

#include <QChar>
#include <QString>

class MXVDocument;

// How a report number is split into the number field and the index letter of
// the number dialogs. The width is the count of leading digits of the diary's
// report numbers, taken from the first report of the report model.
namespace EntryNumberInput {

// Leading digits of the number in row 0; 3 without a document, -1 when that
// number has no leading digit or the diary has no report.
int numberWidth(const MXVDocument* document);
// Largest number the width can hold: 999, 9999 or 99999.
int maximumFor(int width);
// value in decimal, zero-padded to the width (no padding for -1).
QString numberText(int value, int width);
// The digits of a number text of that width; a text longer than the width
// loses its last character (the index letter) first.
int numberValue(const QString& number, int width);
// 1 to 26 for a to z; 0 for the null character.
int letterValue(QChar letter);
// a to z for 1 to 26; the null character otherwise.
QChar letterOf(int value);
// The value of the plain number text; a text with an index letter reads as 0.
int plainNumberValue(const QString& number);

} // namespace EntryNumberInput
