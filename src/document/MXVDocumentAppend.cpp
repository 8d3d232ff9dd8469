// New rows: reports, the rows of every report section, both company lists and
// the e-mail address lists. Every new row starts with the same values,
// whichever part of the program asks for it.
#include "document/MXVDocument.h"

#include "common/MXVMessageBox.h"
#include "common/SettingsKeys.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVSchema.h"
#include "document/MXVSqlTableModel.h"
#include "document/TransactionGuard.h"

#include <QDate>
#include <QDebug>
#include <QSettings>
#include <QTime>

namespace {

using Values = QHash<QString, QVariant>;

const QString kId = QStringLiteral("id");
// The position column of every section row. appendSectionRow and appendPhoto fill it, together
// with the entry link below, so callers never pass either value.
const QString kPos = QStringLiteral("pos");
const QString kEntryId = QStringLiteral("entry_id");

// An empty text, not NULL: a null QString would be written as NULL.
QString emptyText()
{
    return QStringLiteral("");
}

// A null QVariant of int type. The column is written as NULL while the value keeps its integer
// type. Company links and other optional numbers start this way.
QVariant nullInt()
{
    return QVariant(QVariant::Int);
}

QTime now()
{
    // Times are kept to the second.
    const QTime t = QTime::currentTime();
    // QTime(h, m, s) leaves the milliseconds at zero, so 14:05:33.812 becomes 14:05:33.
    return QTime(t.hour(), t.minute(), t.second());
}

} // namespace

// --- shared steps ----------------------------------------------------------------

int MXVDocument::appendRow(MXVSqlTableModel* model, const Values& values)
{
    // A missing model gives -1, the same result as a failed append, so callers cannot tell the two
    // apart.
    if (!model)
        return -1;
    // Every return before guard.commit() leaves the transaction to the guard, which takes back
    // what was written.
    TransactionGuard guard(this);
    // All rows are fetched first so that rowCount() counts the whole table and not only the part
    // loaded so far. Otherwise the index of the new row would point into the middle.
    model->fetchAll();
    // This is the index the appended record takes, and it is the value returned on success.
    const int row = model->rowCount();
    if (model->appendRecord(values) < 0) {
        // The model keeps a row it could not fill; a refused append adds nothing.
        if (model->rowCount() > row)
            model->revertRow(row);
        return -1; // the guard rolls the id counter back
    }
    // The record is already in the model when the commit fails, so it is reverted to keep the
    // model in step with the database.
    if (!guard.commit()) {
        model->revertRow(row);
        return -1;
    }
    // The result is the model row index, not the record's id.
    return row;
}

int MXVDocument::appendSectionRow(EntrySection section, int entryId, Values values)
{
    // The model belongs to one section of one report. Without it nothing is appended.
    MXVSqlTableModel* model = modelEntrySection(section, entryId);
    if (!model)
        return -1;
    // insert() replaces any entry_id or pos the caller put in values, so these two always come
    // from here.
    values.insert(kEntryId, entryId);
    // The new position is one past the largest one in use. With positions 1, 2 and 5, the new row
    // gets 6, and gaps left by deleted rows stay open.
    values.insert(kPos, model->maxPos() + 1);
    return appendRow(model, values);
}

// These are the shared starting values of the delay, obstruction, acceptance and deficiency
// sections, which differ only in type. The date starts as a null date and the image count as 0.
int MXVDocument::appendProgress(EntrySection section, int entryId, int type)
{
    return appendSectionRow(section, entryId,
                            {{QStringLiteral("type"), type},
                             {QStringLiteral("roomname"), emptyText()},
                             {QStringLiteral("roombook_number"), emptyText()},
                             {QStringLiteral("description"), emptyText()},
                             {QStringLiteral("company_id"), nullInt()},
                             {QStringLiteral("date"), QVariant(QVariant::Date)},
                             {QStringLiteral("image_cnt"), 0}});
}

// These are the shared starting values of the directive and auxiliary-service sections, which
// differ only in type.
int MXVDocument::appendTask(EntrySection section, int entryId, int type)
{
    return appendSectionRow(section, entryId,
                            {{QStringLiteral("type"), type},
                             {QStringLiteral("description"), emptyText()},
                             {QStringLiteral("company_id"), nullInt()}});
}

int MXVDocument::appendPhoto(EntrySection section, int category, int entryId, const QDate& date,
                             const QString& caption, int imageId)
{
    MXVSqlTableModel* model = modelEntrySection(section, entryId);
    if (!model)
        return -1;
    // The model is fetched before rowCount() is read for pos. With three photos loaded, the new
    // one gets position 4.
    model->fetchAll();
    // Photos are placed by count, not by the largest position.
    return appendRow(model, {{kEntryId, entryId},
                             {QStringLiteral("type"), category},
                             {QStringLiteral("photo_image_id"), imageId == 0 ? nullInt() : QVariant(imageId)},
                             {QStringLiteral("caption"), caption.isNull() ? emptyText() : caption},
                             {QStringLiteral("comment"), emptyText()},
                             {QStringLiteral("date"), date},
                             {QStringLiteral("relation_id"), MXVSchema::NoRelation},
                             {kPos, model->rowCount() + 1}});
}

// The row holds category, type, ten text fields all set to empty text, and the position. A null
// type is also stored as empty text.
QHash<QString, QVariant> MXVDocument::newCompanyValues(int category, const QString& type, int pos)
{
    Values values{{QStringLiteral("category"), category},
                  {QStringLiteral("type"), type.isNull() ? emptyText() : type}};
    for (const char* field : {"firstname", "lastname", "company", "street", "plz", "city", "telephone",
                              "telefax", "mobile", "email"})
        values.insert(QString::fromLatin1(field), emptyText());
    values.insert(kPos, pos);
    return values;
}

// A negative pos asks for one past the largest position in the model. Any other value is used as
// given.
int MXVDocument::appendCompany(MXVSqlTableModel* model, int category, const QString& type, int pos)
{
    if (!model)
        return -1;
    // The frozen copies shown in the same list count for the position too.
    return appendRow(model, newCompanyValues(category, type, pos < 0 ? model->maxPos() + 1 : pos));
}

// --- reports -----------------------------------------------------------------------

int MXVDocument::appendEntry()
{
    // The declined flag is dropped here, so callers of appendEntry see -1 both when the user
    // refuses and when something fails.
    bool declined = false;
    return appendEntryRow(&declined);
}

// declined becomes true only where the user is told no or answers No. All other -1 results leave
// it false.
int MXVDocument::appendEntryRow(bool* declined)
{
    *declined = false;
    MXVAllEntryTableModel* entries = m_modelEntryAll;
    // Three models are needed: the reports, the project row with its counter, and the numbers of
    // the predecessor diary.
    if (!entries || !m_modelMxv || !m_modelExternalEntryNumber)
        return -1;

    // The counter, a widening and the new row belong together.
    TransactionGuard guard(this);

    // The highest number so far.
    entries->fetchAll();
    // This runs after fetchAll(), so the maximum covers every report and not only those loaded so
    // far.
    const int highest = getMaxEntryNumber();

    // Make room for the next digit.
    if (highest == 999 && !widenEntryNumbers(4))
        return -1;
    // Widening happens only when the maximum is exactly 999 or 9999, just before the next number
    // would need one more digit. A diary whose highest number is, say, 1500 is not widened again.
    if (highest == 9999 && !widenEntryNumbers(5))
        return -1;

    // Five digits at most.
    if (highest >= 99999) {
        // At 99999 or more no report is added, and the user is told to lower the highest number.
        MXVMessageBox::critical(
            nullptr, tr("Bauberichtnummer ungültig "),
            tr("Sie können keinen Baubericht mit einer Bauberichtnummer größer 99999 "
               "anlegen.\nReduzieren Sie die höchste Bauberichtnummer oder legen Sie eine "
               "neue Datei an."));
        *declined = true;
        // The transaction is ended with a commit, not left to the guard, before returning -1 with
        // declined set.
        guard.commit();
        return -1;
    }

    // The new number in the diary's width.
    const int width = qMax(3, getEntryNumberDigitCount(0));
    // With a highest number of 41 and width 3, the new number is 42 padded to "042".
    const QString number = QStringLiteral("%1").arg(highest + 1, width, 10, QLatin1Char('0'));

    // Numbers that the predecessor diary already used.
    m_modelExternalEntryNumber->fetchAll();
    // compareWidth and candidate may grow inside the loop, and a widening holds for all later rows
    // too.
    int compareWidth = width;
    QString candidate = number;
    for (int row = 0; row < m_modelExternalEntryNumber->rowCount(); ++row) {
        QString previous = getExternalEntryNumber(row);
        const int digits = getDigitCount(previous);
        // A shorter previous number is padded with zeros: "42" becomes "042" and matches candidate
        // "042". A negative digit count pads to the full width.
        if (digits < compareWidth) {
            previous.prepend(QString(compareWidth - qMax(digits, 0), QLatin1Char('0')));
        } else if (digits > compareWidth) {
            candidate.prepend(QString(digits - compareWidth, QLatin1Char('0')));
            compareWidth = digits;
        }
        if (previous != candidate)
            continue;
        // The message names the predecessor file that already holds the number.
        const QString path =
            m_modelExternalEntryNumber->dataByRow(row, QStringLiteral("filepath"), Qt::EditRole).toString();
        const auto answer = MXVMessageBox::question(
            nullptr, tr("Warnung"),
            tr("Die Nummer %1 ist bereits in der Vorgänger-Datei %2 vergeben!\nNummer trotzdem vergeben?")
                .arg(candidate, path),
            QMessageBox::Yes | QMessageBox::No);
        // Answering No ends the transaction with a commit and reports the refusal through
        // declined.
        if (answer == QMessageBox::No) {
            *declined = true;
            guard.commit();
            return -1;
        }
        // After a Yes the loop stops, so only the first matching predecessor number is asked
        // about.
        break;
    }

    // Count the report in the project row.
    const int projectRow = m_modelMxv->rowById(1);
    // A diary without that row still gets its report, only without the count.
    if (projectRow >= 0) {
        const QString counter = QStringLiteral("entrycounter");
        const int count = m_modelMxv->dataByRow(projectRow, counter, Qt::EditRole).toInt();
        // If either the new value or the submit fails, the guard rolls back and no report is
        // added.
        if (!m_modelMxv->setDataByRow(projectRow, counter, count + 1, Qt::EditRole) ||
            !m_modelMxv->submitAllAndFetch())
            return -1;
    } else {
        qWarning() << "appendEntry: the diary has no project row to count the report in";
    }

    // The new report.
    const QString userId = QSettings().value(QLatin1String(SettingsKeys::UserId)).toString();
    // The time is read once, so the start, end and environment times of the new report are
    // identical.
    const QTime time = now();
    Values values{{QStringLiteral("locked"), MXVSchema::EntryOpen},
                  {QStringLiteral("persistent_document"), QVariant(QVariant::ByteArray)},
                  {QStringLiteral("persistent_document_ct"), QVariant(QVariant::String)},
                  {QStringLiteral("number"), tr("%0 (Entwurf)").arg(number)},
                  {QStringLiteral("inspection_date"), QDate::currentDate()},
                  {QStringLiteral("inspection_time_from"), time},
                  {QStringLiteral("inspection_time_to"), time},
                  {QStringLiteral("env_time"), time},
                  {QStringLiteral("construction_material_sample"), false},
                  {QStringLiteral("print_notice"), true},
                  {QStringLiteral("print_telephone_notice"), true},
                  {QStringLiteral("progress_audio_id"), 0},
                  {QStringLiteral("user_id"), userId.isEmpty() ? emptyText() : userId},
                  {QStringLiteral("creation_date"), QVariant(QVariant::DateTime)},
                  {QStringLiteral("exported_by_app"), 0},
                  {QStringLiteral("import_version"), QVariant(QVariant::DateTime)}};
    // These eleven report texts start as empty text, not NULL.
    for (const char* field :
         {"env_weather1", "env_weather2", "env_weather3", "env_temperature", "env_humidity", "progress",
          "deficiencies", "tests", "interventions", "special_incidents", "notice"})
        values.insert(QString::fromLatin1(field), emptyText());

    const int row = appendRow(entries, values);
    if (row < 0)
        return -1; // the guard takes the counter back
    // The report row counts only once this outer transaction commits. If the commit fails, the row
    // is removed from the model again.
    if (!guard.commit()) {
        entries->revertRow(row);
        return -1;
    }
    // The cached highest number moves on only after a successful commit, so a refused or failed
    // append leaves it unchanged.
    m_highestEntryNumber = highest + 1;
    return row;
}

// --- section rows --------------------------------------------------------------------

int MXVDocument::appendEntryAttendee(int entryId)
{
    return appendSectionRow(
        SectionAttendee, entryId,
        {{QStringLiteral("company_id"), nullInt()}, {QStringLiteral("comment"), emptyText()}});
}

int MXVDocument::appendEntryWorkforce(int entryId)
{
    return appendSectionRow(SectionWorkforce, entryId,
                            {{QStringLiteral("company_id"), nullInt()},
                             {QStringLiteral("comment"), emptyText()},
                             {QStringLiteral("person_count"), 0},
                             {QStringLiteral("person_type"), emptyText()}});
}

int MXVDocument::appendEntryTimeRecording(int entryId, int workforceId)
{
    // The time-recording row is linked to the given workforce row. Times, breaks and hours start
    // as NULL values of their own types.
    return appendSectionRow(SectionTimeRecording, entryId,
                            {{QStringLiteral("workforce_id"), workforceId},
                             {QStringLiteral("person_count"), 0},
                             {QStringLiteral("person_type"), emptyText()},
                             {QStringLiteral("breaks"), nullInt()},
                             {QStringLiteral("time_from"), QVariant(QVariant::Time)},
                             {QStringLiteral("time_to"), QVariant(QVariant::Time)},
                             {QStringLiteral("hours"), QVariant(QVariant::Double)}});
}

int MXVDocument::appendEntryDelay(int entryId)
{
    // Each of these four progress sections is paired with its own progress type.
    return appendProgress(SectionDelay, entryId, MXVSchema::ProgressDelay);
}

int MXVDocument::appendEntryObstruction(int entryId)
{
    return appendProgress(SectionObstruction, entryId, MXVSchema::ProgressObstruction);
}

int MXVDocument::appendEntryAcceptance(int entryId)
{
    return appendProgress(SectionAcceptance, entryId, MXVSchema::ProgressAcceptance);
}

int MXVDocument::appendEntryDfcy(int entryId)
{
    return appendProgress(SectionDeficiency, entryId, MXVSchema::ProgressDeficiency);
}

int MXVDocument::appendEntryDirective(int entryId)
{
    // Directives and auxiliary services share appendTask and differ only in task type.
    return appendTask(SectionDirective, entryId, MXVSchema::TaskDirective);
}

int MXVDocument::appendEntryAuxiliaryservice(int entryId)
{
    return appendTask(SectionAuxiliaryService, entryId, MXVSchema::TaskAuxiliaryService);
}

int MXVDocument::appendEntryConstructionmeasure(int entryId)
{
    // The start and end times come from one clock reading, so they start equal.
    const QTime time = now();
    return appendSectionRow(SectionConstructionMeasure, entryId,
                            {{QStringLiteral("description"), emptyText()},
                             {QStringLiteral("timefrom"), time},
                             {QStringLiteral("timeto"), time},
                             {QStringLiteral("location"), QVariant(QVariant::String)},
                             {QStringLiteral("kks"), QVariant(QVariant::String)},
                             {QStringLiteral("company_id"), nullInt()}});
}

int MXVDocument::appendEntryConstructionmaterial(int entryId)
{
    // Quantity starts as a NULL number and the material temperature as 0. All other texts start
    // empty.
    return appendSectionRow(SectionConstructionMaterial, entryId,
                            {{QStringLiteral("company_id"), nullInt()},
                             {QStringLiteral("material"), emptyText()},
                             {QStringLiteral("quantity"), QVariant(QVariant::Double)},
                             {QStringLiteral("unit"), emptyText()},
                             {QStringLiteral("process"), emptyText()},
                             {QStringLiteral("note"), emptyText()},
                             {QStringLiteral("material_temperature"), 0},
                             {QStringLiteral("conditions"), emptyText()},
                             {QStringLiteral("workflow"), emptyText()},
                             {QStringLiteral("document"), emptyText()}});
}

int MXVDocument::appendEntryScheduleddelivery(int entryId)
{
    return appendSectionRow(SectionScheduledDelivery, entryId,
                            {{QStringLiteral("deliverynumber"), emptyText()},
                             {QStringLiteral("deliveryindex"), emptyText()},
                             {QStringLiteral("deliverydate"), QDate::currentDate()},
                             {QStringLiteral("company_id"), nullInt()},
                             {QStringLiteral("comment"), emptyText()},
                             {QStringLiteral("document"), emptyText()}});
}

int MXVDocument::appendEntryTelephoneNotice(int entryId)
{
    return appendSectionRow(SectionTelephoneNotice, entryId,
                            {{QStringLiteral("description"), emptyText()},
                             {QStringLiteral("company_id"), nullInt()},
                             {QStringLiteral("time"), now()}});
}

int MXVDocument::appendEntryConcern(int entryId)
{
    return appendSectionRow(
        SectionConcern, entryId,
        {{QStringLiteral("description"), emptyText()}, {QStringLiteral("company_id"), nullInt()}});
}

int MXVDocument::appendEntryEquipment(int entryId)
{
    // Entry and exit times and the operating and down times start as NULL.
    return appendSectionRow(SectionEquipment, entryId,
                            {{QStringLiteral("equipment"), emptyText()},
                             {QStringLiteral("operating_zone"), emptyText()},
                             {QStringLiteral("company_id"), nullInt()},
                             {QStringLiteral("entry_time"), QVariant(QVariant::Time)},
                             {QStringLiteral("exit_time"), QVariant(QVariant::Time)},
                             {QStringLiteral("operating_time"), nullInt()},
                             {QStringLiteral("downtime"), nullInt()},
                             {QStringLiteral("downtime_reasons"), emptyText()},
                             {QStringLiteral("comment"), emptyText()}});
}

int MXVDocument::appendEntryPhoto1(int entryId, const QDate& date, const QString& caption, int imageId)
{
    // Each photo section is paired with a fixed photo category. An imageId of 0 is stored as NULL,
    // and a null caption as empty text.
    return appendPhoto(SectionPhoto1, MXVSchema::PhotoWorkProgress, entryId, date, caption, imageId);
}

int MXVDocument::appendEntryPhoto2(int entryId, const QDate& date, const QString& caption, int imageId)
{
    return appendPhoto(SectionPhoto2, MXVSchema::PhotoDeficiencies, entryId, date, caption, imageId);
}

int MXVDocument::appendEntryPhoto3(int entryId, const QDate& date, const QString& caption, int imageId)
{
    return appendPhoto(SectionPhoto3, MXVSchema::PhotoObstructions, entryId, date, caption, imageId);
}

int MXVDocument::appendEntryPhoto4(int entryId, const QDate& date, const QString& caption, int imageId)
{
    return appendPhoto(SectionPhoto4, MXVSchema::PhotoConstructionMeasures, entryId, date, caption, imageId);
}

int MXVDocument::appendEntryPhoto5(int entryId, const QDate& date, const QString& caption, int imageId)
{
    return appendPhoto(SectionPhoto5, MXVSchema::PhotoConstructionMaterials, entryId, date, caption, imageId);
}

// --- lists of the project -----------------------------------------------------------------

int MXVDocument::appendCompany1(const QString& type)
{
    // Persons are added with the type the caller gives. Trades below always get empty text as
    // their type.
    return appendCompany(m_modelCompany1, MXVSchema::CompanyPersons, type);
}

int MXVDocument::appendCompany2()
{
    return appendCompany(m_modelCompany2, MXVSchema::CompanyTrades, emptyText());
}

int MXVDocument::appendAddresslist()
{
    // A new address list gets only a translated default name and no position.
    return appendRow(m_modelAddresslist, {{QStringLiteral("name"), tr("Neue Adressliste")}});
}

int MXVDocument::appendAddresslistItem(int addresslistId, bool active, bool bcc)
{
    // A missing item model for this list makes appendRow return -1. The active and bcc flags are
    // stored as passed.
    return appendRow(modelAddresslistItem(addresslistId), {{QStringLiteral("addresslist_id"), addresslistId},
                                                           {QStringLiteral("active"), active},
                                                           {QStringLiteral("bcc"), bcc},
                                                           {QStringLiteral("type"), emptyText()},
                                                           {QStringLiteral("lastname"), emptyText()},
                                                           {QStringLiteral("company"), emptyText()},
                                                           {QStringLiteral("email"), emptyText()}});
}
