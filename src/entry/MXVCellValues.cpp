/*
 * Converts cell values between their stored form and edited text (minutes as h:mm, quantities with
 * two locale decimals) and keeps dependent columns of a row in step when one is edited. On
 * equipment rows, entry_time, exit_time and operating_time are tied together: setting one time
 * recomputes or clears the others, and typing minutes may clear both times. The DeficiencyLinks
 * part keeps a photo's relation_id, the image_cnt of the deficiencies it names and the company_id
 * on both sides consistent. It lowers the old deficiency's count before it raises the new one's.
 * All reads and writes go through MXVSqlTableModel by row and field name.
 */
#include "entry/MXVCellValues.h"

#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"

#include <QStringList>

namespace MXVCellValues {

namespace {
const QString kEntryTime = QStringLiteral("entry_time");
const QString kExitTime = QStringLiteral("exit_time");
const QString kOperatingTime = QStringLiteral("operating_time");
const QString kId = QStringLiteral("id");
const QString kCompanyId = QStringLiteral("company_id");
const QString kRelationId = QStringLiteral("relation_id");
const QString kImageCount = QStringLiteral("image_cnt");
const QString kDescription = QStringLiteral("description");

QString hoursAndMinutes(int minutes)
{
    // Minutes are split by integer division, and the remainder is padded to two digits: 125 gives
    // "2:05" and 59 gives "0:59".
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QTime storedTime(MXVSqlTableModel* model, int row, const QString& field)
{
    return model->dataByRow(row, field, Qt::EditRole).toTime();
}
} // namespace

QString collapseBlanks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Only the space character is collapsed; tabs pass through. A space is dropped when the last
    // kept character is a space, so "a   b" becomes "a b" and a leading run shrinks to one space.
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') && !out.isEmpty() && out.back() == QLatin1Char(' '))
            continue;
        out.append(c);
    }
    // An empty result becomes one blank, so the caller never gets an empty text.
    return out.isEmpty() ? QStringLiteral(" ") : out;
}

QString minutesText(const QVariant& minutes)
{
    bool ok = false;
    const int value = minutes.toInt(&ok);
    // A value that does not convert to an integer shows as empty, just as 0 does below.
    if (!ok)
        return QString();
    return signedMinutesText(value);
}

QString signedMinutesText(int minutes)
{
    // Zero shows as an empty cell rather than "0:00".
    if (minutes == 0)
        return QString();
    const QString text = hoursAndMinutes(qAbs(minutes));
    // The sign goes before the formatted magnitude: -125 gives "-2:05".
    return minutes < 0 ? QLatin1Char('-') + text : text;
}

Parse parseMinutes(const QString& text, int* minutes)
{
    if (text.isEmpty()) {
        *minutes = 0;
        return Parse::Empty;
    }
    // Empty parts are skipped, so "2:" and ":30" each leave one part and are Invalid, while
    // "2::30" reads as 2 and 30.
    const QStringList parts = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return Parse::Invalid;
    bool okHours = false;
    bool okMinutes = false;
    const int hours = parts.at(0).toInt(&okHours);
    const int mins = parts.at(1).toInt(&okMinutes);
    // On Invalid, *minutes is left untouched.
    if (!okHours || !okMinutes)
        return Parse::Invalid;
    *minutes = hours * 60 + mins;
    // The minutes part is not limited to 0..59: "1:90" yields 150.
    return Parse::Valid;
}

QString quantityText(const QVariant& value, const QLocale& locale)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Both an invalid and a null variant give an empty cell.
    if (!value.isValid() || value.isNull() || !ok)
        return QString();
    // The number is formatted with exactly two decimals and the locale's separators, e.g. 3.5 as
    // "3,50" in a German locale.
    return locale.toString(number, 'f', 2);
}

Parse parseQuantity(const QString& text, double* value, const QLocale& locale)
{
    // Empty and Invalid both leave *value unchanged.
    if (text.isEmpty())
        return Parse::Empty;
    bool ok = false;
    const double number = locale.toDouble(text, &ok);
    if (!ok)
        return Parse::Invalid;
    *value = number;
    return Parse::Valid;
}

int operatingMinutes(const QTime& entry, const QTime& exit)
{
    // secsTo is negative when exit is earlier in the day, and adding a day of seconds wraps over
    // midnight: 22:30 to 06:15 gives -58500 + 86400 = 27900 seconds, which is 465 minutes. Equal
    // times give 0, and leftover seconds are dropped.
    int seconds = entry.secsTo(exit);
    if (seconds < 0)
        seconds += 86400;
    return seconds / 60;
}

bool setEquipmentTime(MXVSqlTableModel* model, int row, bool entryTime, const QTime& newTime)
{
    const QString& field = entryTime ? kEntryTime : kExitTime;
    const QString& other = entryTime ? kExitTime : kEntryTime;
    const QTime old = storedTime(model, row, field);
    // No change, including both times being null, writes nothing and reports false.
    if (old == newTime)
        return false;
    // A null QVariant of type Time stores an empty value instead of an invalid time.
    model->setDataByRow(row, field, newTime.isValid() ? QVariant(newTime) : QVariant(QVariant::Time));
    // Clearing an already empty time leaves nothing to propagate.
    if (!old.isValid() && !newTime.isValid())
        return true;
    const QTime otherTime = storedTime(model, row, other);
    if (!newTime.isValid()) {
        // Clearing one end of the pair clears the other and the time between them.
        if (otherTime.isValid()) {
            model->setDataByRow(row, other, QVariant(QVariant::Time));
            model->setDataByRow(row, kOperatingTime, QVariant(QVariant::Int));
        }
        return true;
    }
    // Operating time is recomputed only when both ends are known. The arguments are ordered entry
    // first whichever end was edited, e.g. a new exit of 17:00 with an entry of 07:30 gives 570
    // minutes.
    if (otherTime.isValid()) {
        const int minutes =
            entryTime ? operatingMinutes(newTime, otherTime) : operatingMinutes(otherTime, newTime);
        model->setDataByRow(row, kOperatingTime, minutes);
    }
    return true;
}

bool setEquipmentMinutes(MXVSqlTableModel* model, int row, const QString& field, int minutes, bool clearTimes)
{
    // A null stored value reads as 0, so an emptied cell and a typed 0 both compare equal to it.
    const int old = model->dataByRow(row, field, Qt::EditRole).toInt();
    if (minutes == old) {
        // An emptied cell that held 0 stays null.
        if (minutes == 0)
            model->setDataByRow(row, field, QVariant(QVariant::Int));
        return false;
    }
    // Zero is stored as a null integer so the cell shows empty.
    model->setDataByRow(row, field, minutes == 0 ? QVariant(QVariant::Int) : QVariant(minutes));
    // A typed operating time no longer matches entry and exit, so both are cleared; operating_time
    // is not recomputed from them.
    if (clearTimes) {
        model->setDataByRow(row, kEntryTime, QVariant(QVariant::Time));
        model->setDataByRow(row, kExitTime, QVariant(QVariant::Time));
    }
    return true;
}

namespace DeficiencyLinks {

namespace {
int imageCount(MXVSqlTableModel* deficiencies, int row)
{
    return deficiencies->dataByRow(row, kImageCount, Qt::EditRole).toInt();
}

// One photo fewer on the deficiency with that id; never below 0.
void lowerCount(MXVSqlTableModel* deficiencies, int deficiencyId)
{
    // A missing model, an id of 0 or below, or an id not found among the rows leaves every count
    // as it is.
    if (!deficiencies || deficiencyId <= 0)
        return;
    const int row = deficiencies->rowById(deficiencyId);
    if (row < 0)
        return;
    deficiencies->setDataByRow(row, kImageCount, qMax(0, imageCount(deficiencies, row) - 1));
}
} // namespace

void photoCompanyChanged(MXVSqlTableModel* deficiencies, MXVSqlTableModel* photos, int photoRow,
                         int companyId)
{
    if (!deficiencies || !photos)
        return;
    // relation_id holds the id of the deficiency this photo belongs to; 0 or below means none.
    const int deficiencyId = photos->dataByRow(photoRow, kRelationId, Qt::EditRole).toInt();
    if (deficiencyId <= 0)
        return;
    const int row = deficiencies->rowById(deficiencyId);
    if (row < 0)
        return;
    deficiencies->setDataByRow(row, kCompanyId, companyId);
    // Other photos are updated only when they share the deficiency; photoRow is passed so the
    // edited photo is skipped.
    if (imageCount(deficiencies, row) > 1)
        photos->setCompanyOfRelatedRows(deficiencyId, companyId, photoRow);
}

void deficiencyCompanyChanged(MXVSqlTableModel* photos, int deficiencyId, int companyId)
{
    if (!photos)
        return;
    // -1 excludes no row; the photos are then stored and reloaded.
    photos->setCompanyOfRelatedRows(deficiencyId, companyId, -1);
    photos->submitAllAndFetch();
}

void deficiencyErased(MXVSqlTableModel* deficiencies, int deficiencyRow, MXVSqlTableModel* photos)
{
    if (!photos)
        return;
    // Every photo linked to the erased deficiency loses its link, and the count drops to 0 to
    // match.
    photos->clearRelation(deficiencies->dataByRow(deficiencyRow, kId, Qt::EditRole).toInt());
    deficiencies->setDataByRow(deficiencyRow, kImageCount, 0);
}

int assignPhoto(MXVDocument* document, int entryId, MXVSqlTableModel* deficiencies, MXVSqlTableModel* photos,
                int photoRow, int chosenId, const QString& text)
{
    const int stored = photos->dataByRow(photoRow, kRelationId, Qt::EditRole).toInt();
    // chosenRow is -1 when no deficiency model is given, nothing was chosen, or the id is no
    // longer among the rows.
    const int chosenRow = (deficiencies && chosenId > 0) ? deficiencies->rowById(chosenId) : -1;

    if (chosenRow < 0) {
        // Nothing chosen: a typed text becomes a new deficiency of this photo.
        int written = -1;
        if (!text.isEmpty() && document && deficiencies) {
            // The new deficiency starts with the typed description, the photo's company and a
            // count of 1, since this photo is its only one.
            const int row = document->appendEntryDfcy(entryId);
            if (row >= 0) {
                deficiencies->setDataByRow(row, kDescription, text);
                deficiencies->setDataByRow(row, kCompanyId,
                                           photos->dataByRow(photoRow, kCompanyId, Qt::EditRole));
                deficiencies->setDataByRow(row, kImageCount, 1);
                written = deficiencies->dataByRow(row, kId, Qt::EditRole).toInt();
                // The old deficiency loses this photo only after the new one has been made.
                if (stored > 0 && stored != written)
                    lowerCount(deficiencies, stored);
            }
        } else if (stored > 0) {
            lowerCount(deficiencies, stored);
        }
        // written stays -1 when no deficiency was made, so the photo ends up unlinked.
        photos->setDataByRow(photoRow, kRelationId, written);
        return written;
    }

    if (text.isEmpty()) {
        // The link is removed.
        lowerCount(deficiencies, stored);
        photos->setDataByRow(photoRow, kRelationId, -1);
        return -1;
    }

    // Choosing the deficiency that is already linked changes no count or company; only the
    // description below may change.
    if (chosenId != stored) {
        lowerCount(deficiencies, stored);
        // The old count is lowered before the new one is raised, and the new one is at least 1.
        deficiencies->setDataByRow(chosenRow, kImageCount, qMax(1, imageCount(deficiencies, chosenRow) + 1));

        const int photoCompany = photos->dataByRow(photoRow, kCompanyId, Qt::EditRole).toInt();
        const int deficiencyCompany = deficiencies->dataByRow(chosenRow, kCompanyId, Qt::EditRole).toInt();
        // When the companies differ, a deficiency with a company passes it to the photo
        // (deficiency 7 and photo 3 leave the photo at 7). A deficiency without one (0) takes the
        // photo's company and hands it on to its other photos.
        if (deficiencyCompany != photoCompany) {
            if (deficiencyCompany != 0) {
                photos->setDataByRow(photoRow, kCompanyId, deficiencyCompany);
            } else {
                deficiencies->setDataByRow(chosenRow, kCompanyId, photoCompany);
                if (imageCount(deficiencies, chosenRow) > 1)
                    photos->setCompanyOfRelatedRows(chosenId, photoCompany, photoRow);
            }
        }
        photos->setDataByRow(photoRow, kRelationId, chosenId);
    }
    // The description may have been edited in the picker.
    if (deficiencies->dataByRow(chosenRow, kDescription, Qt::EditRole).toString() != text)
        deficiencies->setDataByRow(chosenRow, kDescription, text);
    // chosenId is returned whether or not the link changed.
    return chosenId;
}

} // namespace DeficiencyLinks

} // namespace MXVCellValues
