#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// The rules of the report exchange files that the mobile app writes for a
// diary: which files belong to a diary, which format versions are read, how a
// report is recognised across devices and when a later file may replace it.
namespace ExchangeFile {

// The connection name under which an exchange file is opened.
constexpr const char* ConnectionName = "REPORT_EXCHANGE_DB";
// The format version this program reads.
constexpr const char* AcceptedVersion = "0.2";
// Length of the part the app chooses between the diary's base name and ".bed".
constexpr int MiddlePartLength = 19;

// True when fileName (no folder) is an exchange file of the diary at
// diaryPath: the diary's complete base name, ".", exactly 19 characters and
// ".bed", compared literally (no wildcard, case matters).
bool isExchangeFileName(const QString& diaryPath, const QString& fileName);

// What a "fileversion" value means for this program.
enum class VersionCheck
{
    Accepted,
    TooNew,
    TooOld,
    Invalid // missing or empty
};
// Major and minor are the whole numbers before and after the first "."; a part
// that is no whole number makes the value acceptable.
VersionCheck checkVersion(const QString& value);

// A date-time of an exchange file or of the diary's import columns: an ISO
// date-time with or without milliseconds, with a "Z" or an offset turned into
// local time, milliseconds dropped. Anything else gives an invalid date-time.
QDateTime readDateTime(const QVariant& value);
// The text under which import versions are stored: "yyyy-MM-ddThh:mm:ss".
QString dateTimeText(const QDateTime& when);

// A report's identity across devices: author id and creation time.
struct ReportIdentity
{
    QString userId;
    QDateTime creationDate;

    // A non-empty author id and a valid creation time.
    bool isComplete() const { return !userId.isEmpty() && creationDate.isValid(); }
};

// Whether an exchange report (identity and id in the file) is the diary's
// report (identity and id in the diary): by identity when the exchange report
// has a creation time, else by id between reports without identity.
bool identityMatches(const ReportIdentity& exchange, qint64 exchangeId, const ReportIdentity& diary,
                     int diaryId);

// A row id of an exchange file: any of SQLite's 64-bit integers. False for
// every other kind of value (text, real, blob, NULL), which names no row.
bool readId(const QVariant& value, qint64* id);

// Whether a row id of an exchange file can be one of the diary's ids, which
// the diary hands out from 1 and counts in 32 bits: 1 to 2^31 - 1.
bool fitsDiaryId(qint64 id);
// Whether the diary can keep an id counter at that value: 0 before the first
// id, else the last id handed out, and the next id after it must fit as well.
bool fitsDiaryCounter(qint64 counter);
// Whether a whole number of an exchange file fits the diary's 32-bit numbers
// as it is (a position, a count, a type, a flag).
bool fitsDiaryNumber(qint64 number);
// Whether value, read from an exchange file for one of the diary's 32-bit
// number columns, reaches the diary as it is: a whole number past 32 bits
// would arrive cut to its lower bits, a real number (or a text that reads as
// a number) that is no whole number within 32 bits rounded or cut. NULL and
// a text or blob that reads as no number pass as they are.
bool keepsItsValue(const QVariant& value);
// Whether value names one of the diary's ids (fitsDiaryId), as a company id
// of a row does. With noneAllowed, NULL and 0 pass as naming none: the
// program itself writes 0 for a deficiency's photo without a company.
bool namesDiaryId(const QVariant& value, bool noneAllowed);
// Whether the diary can take over a row id of a file and still hand out the
// ids it keeps free above it for what the user and the imports add afterwards.
bool leavesIdsFree(qint64 id);

// Whether a report imported with the stored import version may be replaced
// by a file created at fileTime: a missing or unreadable stored version always
// may; else when the file is not older, in whole seconds.
bool isImportVersionCurrent(const QVariant& storedVersion, const QDateTime& fileTime);

// Whether the master data of a file created at fileTime is to be merged into a
// diary whose last merged master data is of storedVersion (invalid: none yet).
bool isMasterDataVersionCurrent(const QDateTime& storedVersion, const QDateTime& fileTime);

// True when value can name a diary file beside the exchange file: a bare file
// name (no "/" or "\", not "." or "..", no control characters) ending in ".bb2".
bool isBareDiaryFileName(const QString& value);

} // namespace ExchangeFile
