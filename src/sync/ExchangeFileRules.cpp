/*
 * Checks the values an exchange file brings against what the diary can take: file names, the
 * format version, times, record identities, and ids and numbers that must fit the diary's 32-bit
 * columns. Times are read strictly, turned to local time and cut to whole seconds, so comparisons
 * with file times use whole seconds. Each check is a free function with no shared state.
 */
#include "sync/ExchangeFileRules.h"

#include "document/MXVDocument.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace ExchangeFile {

bool isExchangeFileName(const QString& diaryPath, const QString& fileName)
{
    if (diaryPath.isEmpty())
        return false;
    // The name must be the diary's base name, a dot, exactly MiddlePartLength characters, then
    // ".bed"; the middle characters themselves are not checked.
    const QString prefix = QFileInfo(diaryPath).completeBaseName() + QLatin1Char('.');
    const QString suffix = QStringLiteral(".bed");
    return fileName.size() == prefix.size() + MiddlePartLength + suffix.size() &&
           fileName.startsWith(prefix, Qt::CaseSensitive) && fileName.endsWith(suffix, Qt::CaseSensitive);
}

namespace {

// Splits a version at its first "." and reads both parts as decimal numbers.
bool readVersion(const QString& value, int* major, int* minor)
{
    // A value without a dot gets an empty minor part, which does not read as a number, so the
    // whole read fails.
    const int dot = value.indexOf(QLatin1Char('.'));
    const QString majorText = dot < 0 ? value : value.left(dot);
    const QString minorText = dot < 0 ? QString() : value.mid(dot + 1);
    bool majorOk = false;
    bool minorOk = false;
    *major = majorText.toInt(&majorOk, 10);
    *minor = minorText.toInt(&minorOk, 10);
    return majorOk && minorOk;
}

} // namespace

VersionCheck checkVersion(const QString& value)
{
    if (value.isEmpty())
        return VersionCheck::Invalid;
    int major = 0;
    int minor = 0;
    int acceptedMajor = 0;
    int acceptedMinor = 0;
    if (!readVersion(value, &major, &minor) ||
        !readVersion(QString::fromLatin1(AcceptedVersion), &acceptedMajor, &acceptedMinor))
        return VersionCheck::Accepted;
    // Parts compare as numbers, not text: "2.10" against an accepted "2.9" has minor 10 > 9 and is
    // TooNew.
    if (major > acceptedMajor || (major == acceptedMajor && minor > acceptedMinor))
        return VersionCheck::TooNew;
    if (major < acceptedMajor || (major == acceptedMajor && minor < acceptedMinor))
        return VersionCheck::TooOld;
    return VersionCheck::Accepted;
}

QDateTime readDateTime(const QVariant& value)
{
    if (value.isNull())
        return QDateTime();
    if (value.type() == QVariant::DateTime) {
        // Milliseconds are dropped so that a time compares equal to its written text, which keeps
        // only seconds.
        QDateTime when = value.toDateTime().toLocalTime();
        if (when.isValid())
            when.setTime(QTime(when.time().hour(), when.time().minute(), when.time().second()));
        return when;
    }
    // The text must be the full ISO form with seconds, optional milliseconds of one to three
    // digits, and an optional "Z" or ±hh:mm offset; anything else gives an invalid time.
    static const QRegularExpression pattern(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d{1,3})?(Z|[+-]\\d{2}:\\d{2})?$"));
    const QString text = value.toString();
    if (!pattern.match(text).hasMatch())
        return QDateTime();
    QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!when.isValid())
        return QDateTime();
    when = when.toLocalTime();
    when.setTime(QTime(when.time().hour(), when.time().minute(), when.time().second()));
    return when;
}

QString dateTimeText(const QDateTime& when)
{
    return when.isValid() ? when.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")) : QString();
}

bool identityMatches(const ReportIdentity& exchange, qint64 exchangeId, const ReportIdentity& diary,
                     int diaryId)
{
    // An exchange record with a creation time matches only a complete diary with the same user and
    // creation second; without one, only an incomplete diary with the same numeric id.
    if (exchange.creationDate.isValid())
        return diary.isComplete() && diary.userId == exchange.userId &&
               diary.creationDate.toSecsSinceEpoch() == exchange.creationDate.toSecsSinceEpoch();
    return !diary.isComplete() && diaryId == exchangeId;
}

bool readId(const QVariant& value, qint64* id)
{
    // Only integer types count; a double or a text that reads as a number is refused.
    switch (value.userType()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        *id = value.toLongLong();
        return true;
    default:
        return false;
    }
}

bool fitsDiaryId(qint64 id)
{
    return id >= 1 && id <= std::numeric_limits<int>::max();
}

bool fitsDiaryCounter(qint64 counter)
{
    // The counter must stay below the int maximum, which itself is excluded.
    return counter >= 0 && counter < std::numeric_limits<int>::max();
}

bool fitsDiaryNumber(qint64 number)
{
    return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
}

namespace {

// Whether a real number is a whole number within the diary's 32-bit numbers.
bool fitsAsWholeNumber(double real)
{
    return std::isfinite(real) && std::floor(real) == real && real >= std::numeric_limits<int>::min() &&
           real <= std::numeric_limits<int>::max();
}

} // namespace

bool keepsItsValue(const QVariant& value)
{
    qint64 number = 0;
    if (readId(value, &number))
        return fitsDiaryNumber(number);
    switch (value.userType()) {
    case QMetaType::Double:
        // For example, 3.0 fits, while 3.5, infinity and NaN do not.
        return fitsAsWholeNumber(value.toDouble());
    case QMetaType::QString: {
        // The diary's number columns take a text that reads as a number as
        // that number, as SQLite does (white space around it allowed).
        const QString text = value.toString().trimmed();
        bool whole = false;
        const qint64 asWhole = text.toLongLong(&whole);
        if (whole)
            return fitsDiaryNumber(asWhole);
        bool real = false;
        const double asReal = text.toDouble(&real);
        // " 42 " reads as 42; "1e3" is no whole number but reads as 1000 and fits; "abc" reads as
        // neither and is kept as text.
        return !real || fitsAsWholeNumber(asReal);
    }
    default:
        // NULL, and a text or blob the diary keeps as it is.
        return true;
    }
}

bool namesDiaryId(const QVariant& value, bool noneAllowed)
{
    if (value.isNull())
        return noneAllowed;
    qint64 id = 0;
    // Zero passes only as "none", when that is allowed.
    return readId(value, &id) && (fitsDiaryId(id) || (noneAllowed && id == 0));
}

bool leavesIdsFree(qint64 id)
{
    // The id must leave IdsKeptFree ids above it below the int maximum.
    return fitsDiaryId(id) && id <= qint64(std::numeric_limits<int>::max()) - MXVDocument::IdsKeptFree;
}

bool isImportVersionCurrent(const QVariant& storedVersion, const QDateTime& fileTime)
{
    const QDateTime stored = readDateTime(storedVersion);
    // With no valid stored version, any file counts as current; otherwise the file's time must be
    // valid and not earlier, in whole seconds.
    if (!stored.isValid())
        return true;
    return fileTime.isValid() && fileTime.toSecsSinceEpoch() >= stored.toSecsSinceEpoch();
}

bool isMasterDataVersionCurrent(const QDateTime& storedVersion, const QDateTime& fileTime)
{
    if (!storedVersion.isValid())
        return true;
    return fileTime.isValid() && fileTime.toSecsSinceEpoch() >= storedVersion.toSecsSinceEpoch();
}

bool isBareDiaryFileName(const QString& value)
{
    if (value.isEmpty() || value == QLatin1String(".") || value == QLatin1String(".."))
        return false;
    for (const QChar c : value) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    // The size check refuses ".bb2" alone, so some name must come before the suffix.
    return value.size() > 4 && value.endsWith(QLatin1String(".bb2"), Qt::CaseSensitive);
}

} // namespace ExchangeFile
