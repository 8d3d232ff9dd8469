/*
 * Builds a follow-up diary in a new SQLite file from the open diary reached through
 * MXVDocument::getDatabase. create runs three transactions on the target in order: the schema
 * script, then the copy of settings, lists, project, logos and report numbers, then one draft
 * report. Within create, only noteExportedTo writes to the diary itself, during the second
 * transaction, and the "exportedTo" row it may add stays in place when a later step fails;
 * removeExportedTo takes it out again. The helpers report SQL failures in a message and return
 * false, so each step can end a chain of ||.
 */
#include "sync/FollowUpDiary.h"

#include "common/MXVMessageBox.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlScript.h"
#include "sync/TableRowCopy.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

namespace FollowUpDiary {

namespace {

// Resource path of the SQL script that creates the empty diary schema in the target.
const char* const SchemaScript = ":/MXVDatabase/Resources/database_create.sql";

// Columns of the project table mxv that are carried over; copyProject uses this one order both for
// the SELECT and for the INSERT placeholders.
const char* const ProjectColumns[] = {"id",
                                      "name",
                                      "logo_image_id",
                                      "logo_align",
                                      "logo2_image_id",
                                      "logo2_align",
                                      "headline_left",
                                      "headline_center",
                                      "headline_right",
                                      "footer_left",
                                      "footer_center",
                                      "footer_right",
                                      "createdate",
                                      "entrycounter",
                                      "email_subject",
                                      "email_body",
                                      "display_empty_categories",
                                      "projectnumber",
                                      "projectaddress",
                                      "projectdescription",
                                      "show_projectname",
                                      "show_projectnumber",
                                      "show_headleft",
                                      "show_headcenter",
                                      "show_headright",
                                      "show_footerleft",
                                      "show_footercenter",
                                      "show_footerright",
                                      "show_projectaddress",
                                      "show_projectdescription",
                                      "show_address1",
                                      "show_address2",
                                      "show_address3",
                                      "address1",
                                      "address2",
                                      "address3"};

// Looks texts up in the main window's translation context, so these messages share its
// translations.
QString tr(const char* text)
{
    return QCoreApplication::translate("MXVMainWindow", text);
}

// Always returns false, so a caller can write return sqlError(...) or put it on the right side of
// ||.
bool sqlError(const QString& text)
{
    MXVMessageBox::warning(nullptr, QStringLiteral("SQL Error"), text);
    return false;
}

bool cannotCreate()
{
    MXVMessageBox::critical(g_mainWindowWidget, tr("Fehler"),
                            tr("Export-Datenbank konnte nicht erstellt werden!"));
    return false;
}

// Shows the driver's error only when exec fails; the result is that of exec.
bool run(QSqlQuery& query)
{
    return query.exec() || sqlError(query.lastError().text());
}

bool copyMeta(QSqlDatabase diary, QSqlDatabase target)
{
    QSqlQuery read(diary);
    read.setForwardOnly(true);
    // The follow-up gets its own links later (exportedFrom in the target, exportedTo in the
    // diary), so the open diary's rows for both keys are left out.
    if (!read.prepare(QStringLiteral("SELECT key, value FROM meta WHERE key <> :key1 AND key <> :key2")))
        return sqlError(read.lastError().text());
    read.bindValue(QStringLiteral(":key1"), QStringLiteral("exportedTo"));
    read.bindValue(QStringLiteral(":key2"), QStringLiteral("exportedFrom"));
    if (!run(read))
        return false;
    if (!read.isActive())
        return cannotCreate();
    QSqlQuery write(target);
    if (!write.prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES (:key, :value)")))
        return sqlError(write.lastError().text());
    int failed = 0;
    // A failing insert is reported and counted, but the loop goes on; afterwards one critical
    // message covers all failures, so two duplicate keys give two warnings and one critical
    // message.
    while (read.next()) {
        const QString key = read.value(0).toString();
        write.bindValue(QStringLiteral(":key"), key);
        // fileversion is written as "0.4" whatever the diary holds.
        write.bindValue(QStringLiteral(":value"), key == QLatin1String("fileversion")
                                                      ? QVariant(QStringLiteral("0.4"))
                                                      : read.value(1));
        if (!write.exec()) {
            sqlError(write.lastError().text());
            ++failed;
        }
    }
    return failed == 0 || cannotCreate();
}

bool copyProject(QSqlDatabase diary, QSqlDatabase target)
{
    QStringList columns;
    QStringList parameters;
    // Builds "id, name, …" and ":id, :name, …" from the same list, so read.value(i) always belongs
    // to parameters.at(i).
    for (const char* column : ProjectColumns) {
        columns << QLatin1String(column);
        parameters << QLatin1Char(':') + QLatin1String(column);
    }
    QSqlQuery read(diary);
    read.setForwardOnly(true);
    if (!read.exec(QStringLiteral("SELECT %1 FROM mxv").arg(columns.join(QStringLiteral(", ")))))
        return sqlError(read.lastError().text());
    QSqlQuery write(target);
    if (!write.prepare(QStringLiteral("INSERT INTO mxv (%1) VALUES (%2)")
                           .arg(columns.join(QStringLiteral(", ")), parameters.join(QStringLiteral(", ")))))
        return sqlError(write.lastError().text());
    // Every row of mxv is copied; the first failing insert ends the copy.
    while (read.next()) {
        for (int i = 0; i < columns.size(); ++i)
            write.bindValue(parameters.at(i), read.value(i));
        if (!run(write))
            return false;
    }
    return true;
}

bool copyLogo(MXVDocument* document, QSqlDatabase diary, QSqlDatabase target, const char* column)
{
    QSqlQuery logo(diary);
    logo.setForwardOnly(true);
    // Only the first mxv row is looked at; no row, or an id of 0 or below, means no logo and
    // counts as success.
    if (!logo.exec(QStringLiteral("SELECT %1 FROM mxv").arg(QLatin1String(column))))
        return sqlError(logo.lastError().text());
    if (!logo.next())
        return true;
    const int id = logo.value(0).toInt();
    if (id <= 0)
        return true;
    QSqlQuery read(diary);
    read.setForwardOnly(true);
    if (!read.prepare(
            QStringLiteral("SELECT image_ct, image_width, image_height, thumbnail_ct, thumbnail_width, "
                           "thumbnail_height FROM image WHERE id=:id")))
        return sqlError(read.lastError().text());
    read.bindValue(QStringLiteral(":id"), id);
    if (!run(read))
        return false;
    // An id without an image row copies nothing and still succeeds.
    if (!read.next())
        return true;
    QSqlQuery write(target);
    if (!write.prepare(
            QStringLiteral("INSERT INTO image (id, image, image_ct, image_width, image_height, thumbnail, "
                           "thumbnail_ct, thumbnail_width, thumbnail_height) VALUES (:id, :image, "
                           ":image_ct, :image_width, :image_height, :thumbnail, :thumbnail_ct, "
                           ":thumbnail_width, :thumbnail_height)")))
        return sqlError(write.lastError().text());
    // The image keeps its id, so the logo column copied by copyProject still refers to it; the
    // picture and thumbnail bytes come from the document, while the type and sizes come from the
    // diary's image row.
    write.bindValue(QStringLiteral(":id"), id);
    write.bindValue(QStringLiteral(":image"), document->getImageData(id));
    write.bindValue(QStringLiteral(":image_ct"), read.value(0).toString());
    write.bindValue(QStringLiteral(":image_width"), read.value(1).toInt());
    write.bindValue(QStringLiteral(":image_height"), read.value(2).toInt());
    write.bindValue(QStringLiteral(":thumbnail"), document->getThumbnailData(id));
    write.bindValue(QStringLiteral(":thumbnail_ct"), read.value(3).toString());
    write.bindValue(QStringLiteral(":thumbnail_width"), read.value(4).toInt());
    write.bindValue(QStringLiteral(":thumbnail_height"), read.value(5).toInt());
    return run(write);
}

bool copyReportNumbers(QSqlDatabase diary, QSqlDatabase target, const QString& diaryPath)
{
    QSqlQuery read(diary);
    read.setForwardOnly(true);
    if (!read.exec(QStringLiteral("SELECT number FROM entry")))
        return sqlError(read.lastError().text());
    QSqlQuery write(target);
    if (!write.prepare(QStringLiteral(
            "INSERT INTO external_entry_number (number, filepath) VALUES (:number, :filepath)")))
        return sqlError(write.lastError().text());
    // Each report number of the open diary is stored with the diary's path, next to the
    // predecessors' numbers already copied from external_entry_number, so the follow-up holds
    // every number used before it.
    while (read.next()) {
        write.bindValue(QStringLiteral(":number"), read.value(0).toString());
        write.bindValue(QStringLiteral(":filepath"), diaryPath);
        if (!run(write))
            return false;
    }
    return true;
}

bool insertMeta(QSqlDatabase db, const QString& key, const QString& value)
{
    QSqlQuery write(db);
    if (!write.prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES (:key, :value)")))
        return sqlError(write.lastError().text());
    write.bindValue(QStringLiteral(":key"), key);
    write.bindValue(QStringLiteral(":value"), value);
    return run(write);
}

// Step 9a: the open diary names its follow-up, unless it names one already.
bool noteExportedTo(QSqlDatabase diary, const QString& targetPath, bool* added)
{
    QSqlQuery read(diary);
    read.setForwardOnly(true);
    if (!read.prepare(QStringLiteral("SELECT key, value FROM meta WHERE key=:key")))
        return sqlError(read.lastError().text());
    read.bindValue(QStringLiteral(":key"), QStringLiteral("exportedTo"));
    if (!run(read))
        return false;
    // An existing row is kept as it is, and added stays false.
    if (read.next())
        return true;
    // Ends the SELECT on the diary before the insert writes through the same connection.
    read.finish();
    if (!insertMeta(diary, QStringLiteral("exportedTo"), targetPath))
        return false;
    *added = true;
    return true;
}

bool writeDraftReport(MXVDocument* document, QSqlDatabase diary, QSqlDatabase target)
{
    // Read before the transaction opens; the draft's number is built from this value.
    const int highest = document->getMaxEntryNumber();
    if (!target.transaction())
        return cannotCreate();
    QSqlQuery counter(diary);
    counter.setForwardOnly(true);
    if (!counter.prepare(
            QStringLiteral("SELECT id_table, id_counter FROM id_generator WHERE id_table = :tablename")))
        return sqlError(counter.lastError().text());
    counter.bindValue(QStringLiteral(":tablename"), QStringLiteral("entry"));
    if (!run(counter))
        return false;
    QSqlQuery setCounter(target);
    // The counter is read from the open diary; the target holds the same row because create copied
    // id_generator before this step.
    const bool known = counter.next();
    // The draft's id is the diary's next report id: it must be one of the diary's ids.
    const int newId = MXVDocument::firstIdAfter(known ? counter.value(1) : QVariant(), 1);
    // No free report id is left: the transaction is rolled back and the user is told.
    if (newId == 0) {
        target.rollback();
        MXVDocument::showIdsExhausted(QStringLiteral("entry"), 1);
        return false;
    }
    // An existing counter row moves to the draft's id; without one, a row with counter 1 is
    // inserted.
    if (known) {
        if (!setCounter.prepare(
                QStringLiteral("UPDATE id_generator SET id_counter = :newid WHERE id_table = :tablename")))
            return sqlError(setCounter.lastError().text());
        setCounter.bindValue(QStringLiteral(":newid"), newId);
    } else if (!setCounter.prepare(QStringLiteral(
                   "INSERT INTO id_generator (id_table, id_counter) VALUES (:tablename, 1)"))) {
        return sqlError(setCounter.lastError().text());
    }
    setCounter.bindValue(QStringLiteral(":tablename"), QStringLiteral("entry"));
    if (!run(setCounter))
        return false;

    // Counted on in 64 bits: the number after the highest there is stays the next one.
    const QString number = MXVDocument::numberWithDraftSuffix(
        QString::number(qint64(highest) + 1).rightJustified(3, QLatin1Char('0')), false);
    // One time of day fills all three time columns, and the date is written as "yyyy-MM-dd".
    const QString now = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    // The text columns get an empty string, not NULL.
    const QString empty = QLatin1String("");
    QSqlQuery report(target);
    if (!report.prepare(QStringLiteral(
            "INSERT INTO entry (id, locked, persistent_document, persistent_document_ct, number, "
            "inspection_date, "
            "inspection_time_from, inspection_time_to, env_time, env_weather1, env_weather2, env_weather3, "
            "env_temperature, env_humidity, progress, deficiencies, tests, interventions, special_incidents, "
            "construction_material_sample, notice, print_notice, print_telephone_notice) VALUES (:id, "
            ":locked, "
            ":persistent_document, :persistent_document_ct, :number, :inspection_date, "
            ":inspection_time_from, "
            ":inspection_time_to, :env_time, :env_weather1, :env_weather2, :env_weather3, :env_temperature, "
            ":env_humidity, :progress, :deficiencies, :tests, :interventions, :special_incidents, "
            ":construction_material_sample, :notice, :print_notice, :print_telephone_notice)")))
        return sqlError(report.lastError().text());
    report.bindValue(QStringLiteral(":id"), newId);
    report.bindValue(QStringLiteral(":locked"), 0);
    // The number is the highest plus one, padded to three digits before the draft suffix is added:
    // highest 7 gives "008", and 1234 gives "1235".
    report.bindValue(QStringLiteral(":number"), number);
    report.bindValue(QStringLiteral(":inspection_date"), QDate::currentDate().toString(Qt::ISODate));
    for (const char* time : {":inspection_time_from", ":inspection_time_to", ":env_time"})
        report.bindValue(QLatin1String(time), now);
    for (const char* text :
         {":persistent_document", ":persistent_document_ct", ":env_weather1", ":env_weather2",
          ":env_weather3", ":env_temperature", ":env_humidity", ":progress", ":deficiencies", ":tests",
          ":interventions", ":special_incidents", ":notice"})
        report.bindValue(QLatin1String(text), empty);
    for (const char* flag : {":construction_material_sample", ":print_notice", ":print_telephone_notice"})
        report.bindValue(QLatin1String(flag), false);
    if (!run(report))
        return false;
    // A failed commit is reported with the connection's error.
    return target.commit() || sqlError(target.lastError().text());
}

} // namespace

bool create(MXVDocument* document, QSqlDatabase target, const QString& targetPath, bool* exportedToAdded)
{
    *exportedToAdded = false;
    // The diary connection comes from MXVDocument's static accessor, not from document.
    QSqlDatabase diary = *MXVDocument::getDatabase();
    // exportedToAdded is already false here, so the caller sees false on every early return; a
    // missing document or a closed diary returns false without a message.
    if (!document || !diary.isOpen())
        return false;
    if (!target.open())
        return cannotCreate();
    QSqlQuery(target).exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));

    if (!target.transaction())
        return cannotCreate();
    QString errorText;
    // The schema is created and committed in its own transaction before any row is copied.
    switch (MXVSqlScript::execute(target, QString::fromLatin1(SchemaScript), &errorText)) {
    case MXVSqlScript::Done:
        break;
    case MXVSqlScript::ResourceMissing:
        return cannotCreate();
    case MXVSqlScript::StatementFailed:
        return sqlError(errorText);
    }
    if (!target.commit())
        return sqlError(target.lastError().text());

    if (!target.transaction())
        return cannotCreate();
    // Copies one table's rows, filtered by an optional WHERE clause; a failure ends in the
    // critical message.
    const auto rows = [&](const char* table, const QString& clause = QString()) {
        return TableRowCopy::copyRows(diary, target, QLatin1String(table), clause) || cannotCreate();
    };
    const QString diaryPath = document->filepath();
    // The steps run from left to right, and the first false ends create with the target's
    // transaction still open.
    if (!rows("id_generator") || !copyMeta(diary, target) || !rows("addresslist") ||
        !rows("addresslist_item") || !copyProject(diary, target) ||
        !rows("company", QStringLiteral("WHERE category > 0")) ||
        !copyLogo(document, diary, target, "logo_image_id") ||
        !copyLogo(document, diary, target, "logo2_image_id") || !rows("external_entry_number") ||
        !copyReportNumbers(diary, target, diaryPath))
        return false;
    // This writes to the open diary, which the target's transaction cannot undo; exportedToAdded
    // is set inside so the caller knows to call removeExportedTo.
    if (!noteExportedTo(diary, targetPath, exportedToAdded))
        return false;
    if (!insertMeta(target, QStringLiteral("exportedFrom"), diaryPath))
        return false;
    if (!target.commit())
        return sqlError(target.lastError().text());
    // The draft report gets a third transaction of its own, after the copy has been committed.
    return writeDraftReport(document, diary, target);
}

bool removeExportedTo(QSqlDatabase diary)
{
    QSqlQuery remove(diary);
    // Returns false without a message, unlike the helpers above; every row with this key is
    // deleted.
    if (!remove.prepare(QStringLiteral("DELETE FROM meta WHERE key = :key")))
        return false;
    remove.bindValue(QStringLiteral(":key"), QStringLiteral("exportedTo"));
    return remove.exec();
}

} // namespace FollowUpDiary
