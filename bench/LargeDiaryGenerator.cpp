/*
 * Builds a benchmark diary through the document's own append, image and locking calls, all inside
 * one transaction. generate creates companies, then reports one by one, each with rows in every
 * section, photos and time records. Every ten reports it locks the queued ones and renames one
 * company. Every hundred it writes the report list and recreates the models. At the end it commits
 * and moves the working copy to the target path. makeOlderKind then optionally rewrites that file
 * with SQL into an older layout. prepare and parseArguments connect this to a benchmark's command
 * line and its diary file.
 */
#include "LargeDiaryGenerator.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "document/TransactionGuard.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>

namespace {

// A picture with some structure, so its JPEG has a realistic size.
QImage makePicture(const QSize& size, int seed)
{
    // size needs a non-zero width and height, since every coordinate is taken modulo them. The
    // background hue is (seed * 53) % 360, so neighbouring seeds differ clearly in colour.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 53) % 360, 120, 200));
    QPainter p(&image);
    for (int i = 0; i < 60; ++i) {
        p.setPen(QPen(QColor::fromHsv((seed * 31 + i * 17) % 360, 200, 120 + i % 100), 1 + i % 7));
        p.drawLine((i * 97 + seed * 13) % size.width(), (i * 61) % size.height(),
                   (i * 37 + seed * 71) % size.width(), (i * 113 + seed) % size.height());
        p.drawEllipse(QPoint((i * 53) % size.width(), (i * 29 + seed * 7) % size.height()), 10 + i % 40,
                      10 + i % 25);
    }
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QStringLiteral("Baustelle %1").arg(seed));
    return image;
}

QString text(const char* base, int report, int row)
{
    // For example, text("comment", 3, 1) gives "comment 3/1: Arbeiten im Erdgeschoss, …", so every
    // row's text is distinct.
    return QStringLiteral("%1 %2/%3: Arbeiten im Erdgeschoss, Achse B-C, Betonage der Decke")
        .arg(QLatin1String(base), QString::number(report), QString::number(row));
}

bool fail(QString* errorText, const QString& why)
{
    if (errorText)
        *errorText = why;
    // Always false, so callers can return its result directly.
    return false;
}

// The last reports of a diary are the ones still being written.
const int kUnlocked = 10;

// Locks the reports at these rows of the report list: their companies frozen,
// then the flag and the number's suffix (the list itself is written with the
// next batch).
bool lockReports(MXVDocument& doc, const QList<int>& rows)
{
    // An empty batch needs no work and counts as success.
    if (rows.isEmpty())
        return true;
    MXVAllEntryTableModel* reports = doc.modelEntryAll();
    QList<int> ids;
    for (int row : rows)
        ids << reports->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt();
    // The ids are collected first because freezing runs on all reports of the batch before any
    // report is flagged.
    if (!doc.freezeCompaniesOfEntries(ids))
        return false;
    for (int row : rows) {
        if (!reports->setDataByRow(row, QStringLiteral("locked"), 1))
            return false;
        // The draft suffix is updated per row, after the lock flag has been set on that row.
        doc.updateDraftSuffix(row);
    }
    return true;
}

} // namespace

bool LargeDiaryGenerator::generate(const QString& path, const Options& options, QString* errorText)
{
    QTextStream out(stdout);
    QElapsedTimer clock;
    clock.start();

    // The source pictures live in a temporary folder that is removed when generate returns. The
    // stored images are created from these files.
    QTemporaryDir pictureDir;
    QStringList pictures;
    for (int i = 0; i < options.pictures; ++i) {
        const QString file = pictureDir.filePath(QStringLiteral("foto%1.jpg").arg(i));
        if (!makePicture(options.pictureSize, i).save(file, "JPG", 90))
            return fail(errorText, QStringLiteral("cannot write %1").arg(file));
        pictures << file;
    }

    MXVDocument doc;
    if (!doc.newDocument(true))
        return fail(errorText, QStringLiteral("newDocument failed"));

    // Every write from here until commit belongs to the guard's transaction.
    TransactionGuard guard(&doc);

    // Last names stay unique and unchanged: the older kind finds a frozen copy's company by it.
    for (int i = 0; i < options.companies; ++i) {
        // Every third company (i = 0, 3, 6 …) goes into the first list with "Bauleitung", the rest
        // into the second: 30 companies give 10 and 20.
        MXVSqlTableModel* list = i % 3 == 0 ? doc.modelCompany1() : doc.modelCompany2();
        const int row = i % 3 == 0 ? doc.appendCompany1(QStringLiteral("Bauleitung")) : doc.appendCompany2();
        if (row < 0)
            return fail(errorText, QStringLiteral("appending a company failed"));
        list->setDataByRow(row, QStringLiteral("company"), QStringLiteral("Firma %1 GmbH").arg(i));
        list->setDataByRow(row, QStringLiteral("lastname"), QStringLiteral("Mustermann %1").arg(i));
        list->setDataByRow(row, QStringLiteral("city"), QStringLiteral("Musterstadt"));
    }
    // Both lists are written and refetched before their ids are read below.
    if (!doc.modelCompany1()->submitAllAndFetch() || !doc.modelCompany2()->submitAllAndFetch())
        return fail(errorText, QStringLiteral("writing the companies failed"));
    QList<QPair<int, int>> originals; // list (1 or 2) and id of every company, in creation order
    // Section rows name companies as in real diaries: persons among the
    // attendees, firms everywhere else, several different ones per report.
    QList<int> persons, firms;
    for (int row = 0; row < doc.modelCompany1()->rowCount(); ++row)
        persons << doc.modelCompany1()->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt();
    for (int row = 0; row < doc.modelCompany2()->rowCount(); ++row)
        firms << doc.modelCompany2()->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt();
    // Persons come first in originals and firms after them, so a rename index refers to this
    // order.
    for (int id : qAsConst(persons))
        originals.append({1, id});
    for (int id : qAsConst(firms))
        originals.append({2, id});
    auto companyOf = [&](MXVDocument::EntrySection section, int report, int row) {
        // Attendee rows take persons. Every other section takes firms, and falls back to persons
        // when there are no firms.
        const QList<int>& list = section == MXVDocument::SectionAttendee || firms.isEmpty() ? persons : firms;
        // The index (report * 7 + row) % size varies the company within and across reports: report
        // 2, row 3 with 20 firms gives 17. Without companies the value is null and no company is
        // set.
        return list.isEmpty() ? QVariant() : QVariant(list.at((report * 7 + row) % list.size()));
    };

    // Appends of one section row; the description field, if any, gets a text.
    using Append = std::function<int(int entryId)>;
    // One entry per section: which section, the field that receives the text, and the append call,
    // which returns the new row or a negative number on failure.
    struct SectionAppend
    {
        MXVDocument::EntrySection section;
        const char* field;
        Append append;
    };
    // Each report gets rowsPerSection rows in each of these 14 sections.
    const QList<SectionAppend> sections = {
        {MXVDocument::SectionAttendee, "comment", [&doc](int id) { return doc.appendEntryAttendee(id); }},
        {MXVDocument::SectionWorkforce, "comment", [&doc](int id) { return doc.appendEntryWorkforce(id); }},
        {MXVDocument::SectionDelay, "description", [&doc](int id) { return doc.appendEntryDelay(id); }},
        {MXVDocument::SectionObstruction, "description",
         [&doc](int id) { return doc.appendEntryObstruction(id); }},
        {MXVDocument::SectionDeficiency, "description", [&doc](int id) { return doc.appendEntryDfcy(id); }},
        {MXVDocument::SectionAcceptance, "description",
         [&doc](int id) { return doc.appendEntryAcceptance(id); }},
        {MXVDocument::SectionDirective, "description",
         [&doc](int id) { return doc.appendEntryDirective(id); }},
        {MXVDocument::SectionAuxiliaryService, "description",
         [&doc](int id) { return doc.appendEntryAuxiliaryservice(id); }},
        {MXVDocument::SectionConstructionMeasure, "description",
         [&doc](int id) { return doc.appendEntryConstructionmeasure(id); }},
        {MXVDocument::SectionConstructionMaterial, "material",
         [&doc](int id) { return doc.appendEntryConstructionmaterial(id); }},
        {MXVDocument::SectionScheduledDelivery, "comment",
         [&doc](int id) { return doc.appendEntryScheduleddelivery(id); }},
        {MXVDocument::SectionTelephoneNotice, "description",
         [&doc](int id) { return doc.appendEntryTelephoneNotice(id); }},
        {MXVDocument::SectionConcern, "description", [&doc](int id) { return doc.appendEntryConcern(id); }},
        {MXVDocument::SectionEquipment, "equipment", [&doc](int id) { return doc.appendEntryEquipment(id); }},
    };

    // Indexed by photoCount % 5, in the same order as the switch below, so the company lookup uses
    // the model the photo went into.
    const MXVDocument::EntrySection photoSections[] = {MXVDocument::SectionPhoto1, MXVDocument::SectionPhoto2,
                                                       MXVDocument::SectionPhoto3, MXVDocument::SectionPhoto4,
                                                       MXVDocument::SectionPhoto5};
    QList<int> imageIds;
    QList<int> toLock; // rows of the report list
    // Photos are split evenly and the first reports take the remainder: 1003 photos over 200
    // reports give 5 each, plus one more for reports 0 to 2.
    const int photosPerReport = options.reports > 0 ? options.photos / options.reports : 0;
    const int extraPhotos = options.reports > 0 ? options.photos % options.reports : 0;
    int photoCount = 0;
    const QDate firstDay(2019, 1, 7);
    MXVAllEntryTableModel* reports = doc.modelEntryAll();

    // The first report exists already in a new diary.
    for (int n = 0; n < options.reports; ++n) {
        // appendEntry returns the new report's row. A new diary already has its first report at
        // row 0.
        int row = n == 0 ? 0 : doc.appendEntry();
        // Fetched again on every pass, because the models are deleted and recreated every hundred
        // reports.
        reports = doc.modelEntryAll();
        if (row < 0)
            return fail(errorText, QStringLiteral("appendEntry failed at report %1").arg(n + 1));
        const int entryId = reports->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt();
        reports->setDataByRow(row, QStringLiteral("inspection_date"), firstDay.addDays(n));
        reports->setDataByRow(row, QStringLiteral("progress"),
                              MXVDocument::text2Html(text("Leistungsstand", n + 1, 0)));
        reports->setDataByRow(row, QStringLiteral("env_weather1"), QStringLiteral("sonnig"));

        // Counts both section rows and photos, and feeds companyOf, so the rows of one report name
        // different companies.
        int named = 0; // section rows of this report so far
        for (const SectionAppend& s : sections) {
            MXVSqlTableModel* model = doc.modelEntrySection(s.section, entryId);
            for (int r = 0; r < options.rowsPerSection; ++r, ++named) {
                const int sectionRow = s.append(entryId);
                if (sectionRow < 0)
                    return fail(errorText, QStringLiteral("append to %1 failed").arg(model->objectName()));
                model->setDataByRow(sectionRow, QLatin1String(s.field), text(s.field, n + 1, r + 1));
                const QVariant company = companyOf(s.section, n, named);
                // The company is set only in sections whose table has a company_id column.
                if (!company.isNull() && model->fieldIndex(QStringLiteral("company_id")) >= 0)
                    model->setDataByRow(sectionRow, QStringLiteral("company_id"), company);
            }
        }
        // Time records of the first workforce row.
        MXVSqlTableModel* workforce = doc.modelEntryWorkforce(entryId);
        // With rowsPerSection at 0 there is no workforce row, and so no time record.
        if (workforce->rowCount() > 0)
            doc.appendEntryTimeRecording(entryId,
                                         workforce->dataByRow(0, QStringLiteral("id"), Qt::EditRole).toInt());

        const int photos = photosPerReport + (n < extraPhotos ? 1 : 0);
        for (int p = 0; p < photos; ++p, ++photoCount) {
            int imageId = 0;
            // With images = 4, photos 0 to 3 each create an image, and later photos reuse
            // imageIds[photoCount % 4]. With images = 0 every photo gets a new image.
            if (options.images > 0 && imageIds.size() >= options.images) {
                imageId = imageIds.at(photoCount % options.images);
            } else {
                // The source pictures are used in turn. This needs at least one picture whenever
                // photos are made.
                imageId = doc.createImage(pictures.at(photoCount % pictures.size()));
                if (imageId <= 0)
                    return fail(errorText, QStringLiteral("createImage failed"));
                imageIds << imageId;
            }
            const QString caption = QStringLiteral("Foto %1").arg(photoCount + 1);
            const QDate day = firstDay.addDays(n);
            int photoRow = -1;
            // photoCount runs over the whole diary, so the categories take turns across reports
            // and the photos spread evenly over all five.
            switch (photoCount % 5) {
            case 0:
                photoRow = doc.appendEntryPhoto1(entryId, day, caption, imageId);
                break;
            case 1:
                photoRow = doc.appendEntryPhoto2(entryId, day, caption, imageId);
                break;
            case 2:
                photoRow = doc.appendEntryPhoto3(entryId, day, caption, imageId);
                break;
            case 3:
                photoRow = doc.appendEntryPhoto4(entryId, day, caption, imageId);
                break;
            default:
                photoRow = doc.appendEntryPhoto5(entryId, day, caption, imageId);
                break;
            }
            if (photoRow < 0)
                return fail(errorText, QStringLiteral("appending a photo failed"));
            const MXVDocument::EntrySection section = photoSections[photoCount % 5];
            // named advances after use, continuing the count from the section rows.
            const QVariant company = companyOf(section, n, named++);
            if (!company.isNull())
                doc.modelEntrySection(section, entryId)
                    ->setDataByRow(photoRow, QStringLiteral("company_id"), company);
        }

        // Every section model of this report is written before the next report starts, and a
        // failure reports the model's own error.
        for (MXVSqlTableModel* model : doc.existingEntryModels(entryId)) {
            if (!model->submitAllAndFetch())
                return fail(errorText, QStringLiteral("writing %1 failed: %2")
                                           .arg(model->objectName(), model->lastError().text()));
        }

        // Reports are locked some at a time, as they are in use, and a company is
        // renamed in between, so that the frozen copies of different reports differ.
        if (n < options.reports - kUnlocked)
            toLock.append(row);
        if ((n + 1) % 10 == 0 || n + 1 == options.reports) {
            if (!lockReports(doc, toLock))
                return fail(errorText, QStringLiteral("locking reports failed"));
            toLock.clear();
            if (!originals.isEmpty()) {
                // One company per batch of ten, in turn through originals: n = 9 renames index 0
                // and n = 19 index 1, wrapping after all have been renamed once. The new name
                // holds that index and the report count.
                const int renamed = (n / 10) % originals.size();
                MXVSqlTableModel* list =
                    originals.at(renamed).first == 1 ? doc.modelCompany1() : doc.modelCompany2();
                const int companyRow = list->rowById(originals.at(renamed).second);
                if (companyRow < 0 ||
                    !list->setDataByRow(companyRow, QStringLiteral("company"),
                                        QStringLiteral("Firma %1 GmbH, Stand %2").arg(renamed).arg(n + 1)) ||
                    !list->submitAllAndFetch())
                    return fail(errorText, QStringLiteral("renaming a company failed"));
            }
        }

        // Write the report list in batches and let go of the section models, which
        // a real session would not keep for thousands of reports at once.
        if ((n + 1) % 100 == 0 || n + 1 == options.reports) {
            if (!reports->submitAllAndFetch() || !doc.modelMxv()->submitAllAndFetch())
                return fail(errorText, QStringLiteral("writing the report list failed"));
            doc.deleteModels();
            doc.createModels();
            if (options.verbose)
                out << "  " << (n + 1) << " reports, " << photoCount << " photos, "
                    << clock.elapsed() / 1000.0 << " s" << Qt::endl;
        }
    }
    if (!guard.commit())
        return fail(errorText, QStringLiteral("the transaction was rolled back"));

    // Read before the models and the connection go, because the diary was written to this working
    // copy.
    const QString workingCopy = doc.filepathWorkingCopy();
    doc.deleteModels();
    doc.closeDiaryConnection();
    // QFile::rename and QFile::copy do not overwrite an existing file, so any old file at path is
    // removed first.
    QFile::remove(path);
    if (!QFile::rename(workingCopy, path) && !QFile::copy(workingCopy, path))
        return fail(errorText, QStringLiteral("cannot move the diary to %1").arg(path));
    // After a rename this finds nothing. After the copy fallback it removes the leftover working
    // copy.
    QFile::remove(workingCopy);
    if (!doc.tempFolder().isEmpty())
        QDir(doc.tempFolder()).removeRecursively();
    // The older layout is produced from the finished file, with its own connection.
    return !options.olderKind || makeOlderKind(path, errorText);
}

bool LargeDiaryGenerator::makeOlderKind(const QString& path, QString* errorText)
{
    const QString name = QStringLiteral("BENCH_OLDER_KIND");
    bool ok = true;
    {
        // A named connection of its own, opened inside a block so that db is destroyed before
        // removeDatabase.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            ok = fail(errorText, db.lastError().text());
        } else {
            // All statements run in order between BEGIN and COMMIT, and the first failure stops
            // the list before COMMIT.
            QStringList statements = {QStringLiteral("BEGIN")};
            // Rows naming a frozen copy name its company again; then the copies go.
            for (const QString& table : db.tables()) {
                if (!table.startsWith(QLatin1String("entry_")) ||
                    db.record(table).indexOf(QStringLiteral("company_id")) < 0)
                    continue;
                // A row pointing at a frozen copy (category below 0) gets the company whose
                // category is the negated one and whose last name matches. A copy with category -2
                // and last name "Mustermann 5" leads back to the category-2 company with that
                // name.
                statements
                    << QStringLiteral(
                           "UPDATE %1 SET company_id = (SELECT o.id FROM company o, company c WHERE "
                           "c.id = %1.company_id AND o.category = -c.category AND o.lastname = "
                           "c.lastname) WHERE company_id IN (SELECT id FROM company WHERE category < 0)")
                           .arg(table);
            }
            // The copies are deleted only after every table has been pointed away from them.
            statements << QStringLiteral("DELETE FROM company WHERE category < 0");
            // In order, these statements set a plain-text progress built from the report's id and
            // empty the other texts, cut each number at its first space, double photo positions
            // (1, 2, 3 become 2, 4, 6), lock all but the ten highest ids, and set the file
            // version.
            for (const char* sql :
                 {"UPDATE entry SET progress = 'Leistungsstand ' || id || ': Arbeiten im Erdgeschoss, Achse "
                  "B-C, "
                  "Betonage der Decke', tests = '', interventions = '', special_incidents = '', notice = ''",
                  "UPDATE entry SET number = substr(number, 1, instr(number, ' ') - 1) WHERE instr(number, ' "
                  "') > 0",
                  "UPDATE entry_photo SET pos = 2 * pos",
                  // Every report but the last ten is locked, without the
                  // frozen company copies later versions make at locking.
                  "UPDATE entry SET locked = 1 WHERE id NOT IN (SELECT id FROM entry ORDER BY id DESC LIMIT "
                  "10)",
                  "UPDATE meta SET value = '0.1' WHERE key = 'fileversion'", "COMMIT"})
                statements << QString::fromLatin1(sql);
            QSqlQuery query(db);
            for (const QString& sql : qAsConst(statements)) {
                if (!query.exec(sql)) {
                    ok = fail(errorText, QStringLiteral("%1: %2").arg(sql, query.lastError().text()));
                    break;
                }
            }
        }
        db.close();
    }
    // The name is released even when opening failed.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool LargeDiaryGenerator::prepare(const QString& diary, const Options& options, const QString& source,
                                  const QString& keep, QTextStream& out)
{
    QString from = source;
    if (from.isEmpty()) {
        // Without a source, the diary is generated at keep when given, otherwise directly at
        // diary.
        from = keep.isEmpty() ? diary : keep;
        out << "Generating " << options.reports << " reports, " << options.photos << " photos ..."
            << Qt::endl;
        QString error;
        QElapsedTimer timer;
        timer.start();
        // Success is judged by whether the file exists afterwards, not by generate's return value.
        // On failure the message shows the error text collected from generate.
        generate(from, options, &error);
        if (!QFileInfo::exists(from)) {
            out << "generation failed: " << error << Qt::endl;
            return false;
        }
        out << "generated in " << timer.elapsed() / 1000.0 << " s" << Qt::endl;
    }
    // A source or kept file is copied, so the original stays untouched for later runs.
    if (from != diary && !QFile::copy(from, diary)) {
        out << "cannot copy " << from << Qt::endl;
        return false;
    }
    return true;
}

LargeDiaryGenerator::Arguments LargeDiaryGenerator::parseArguments(const QStringList& args,
                                                                   const QStringList& ownOptions)
{
    Arguments parsed;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // A value option needs a following argument. Without one, it falls through and is read as
        // a report count.
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--keep") && hasValue)
            parsed.keep = args.at(++i);
        else if (arg == QLatin1String("--diary") && hasValue)
            parsed.source = args.at(++i);
        else if (ownOptions.contains(arg) && hasValue)
            parsed.own.insert(arg, args.at(++i));
        else
            parsed.options.reports = qMax(1, arg.toInt());
    }
    return parsed;
}

int LargeDiaryGenerator::Arguments::number(const QString& option, int fallback, int minimum) const
{
    // For example, "--rounds 0" with minimum 1 gives 1, and an absent option gives fallback.
    return own.contains(option) ? qMax(minimum, own.value(option).toInt()) : fallback;
}
