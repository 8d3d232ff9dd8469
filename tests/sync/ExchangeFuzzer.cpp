#include "ExchangeFuzzer.h"

#include "DiaryFixture.h"
#include "ExchangeFileWriter.h"
#include "MessageBoxRecorder.h"

#include "document/MXVDocument.h"
#include "document/MXVSchema.h"
#include "sync/MXVReportSynchronisation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace {

const QStringList kTables{"meta",
                          "image",
                          "entry",
                          "entry_attendee",
                          "entry_workforce",
                          "entry_time_recording",
                          "entry_progress",
                          "entry_photo",
                          "entry_task",
                          "entry_constructionmeasure",
                          "entry_constructionmaterial",
                          "entry_scheduleddelivery",
                          "entry_telephone_notice",
                          "entry_concern",
                          "entry_equipment",
                          "audio",
                          "mxv",
                          "company"};
QStringList sectionTables()
{
    QStringList tables;
    for (const char* table : MXVSchema::SectionTables)
        tables << QLatin1String(table);
    return tables;
}
const QStringList kSections = sectionTables();

QVariant hostileValue(QRandomGenerator& random)
{
    switch (random.bounded(14)) {
    case 0:
        return QVariant();
    case 1:
        return QStringLiteral("abc");
    case 2:
        return -1;
    case 3:
        return Q_INT64_C(9223372036854775807);
    case 4:
        return QString();
    case 5:
        return QByteArray("\x00\xff\x01", 3);
    case 6:
        return 1e308;
    case 7:
        return QString(100 * 1024, QLatin1Char('x'));
    case 8:
        return QStringLiteral("../../etc/passwd.bb2");
    case 9:
        return QStringLiteral("2015-02-30T25:61:61");
    case 10:
        return QStringLiteral("2015-03-10T10:00:00.123+02:00");
    case 11:
        return QStringLiteral("99999 (Entwurf)");
    case 12:
        return QStringLiteral("-5a");
    default:
        return random.bounded(1000);
    }
}

QStringList columnsOf(QSqlDatabase db, const QString& table)
{
    QStringList columns;
    QSqlQuery info(db);
    info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (info.next())
        columns << info.value(1).toString();
    return columns;
}

} // namespace

ExchangeFuzzer::ExchangeFuzzer()
    : m_diary(std::make_unique<DiaryFixture>()), m_boxes(std::make_unique<MessageBoxRecorder>())
{
    m_diary->insert(QStringLiteral("mxv"), {{QStringLiteral("id"), 1}});
    m_diary->document()->setFilepath(m_diary->path());
    m_diary->document()->createModels();
}

ExchangeFuzzer::~ExchangeFuzzer() = default;

bool ExchangeFuzzer::isValid() const
{
    return m_dir.isValid() && m_diary->isValid();
}

bool ExchangeFuzzer::writeFile(const QString& path, quint32 seed, bool byteLevel)
{
    QRandomGenerator random(seed);
    {
        ExchangeFileWriter file(path, QStringLiteral("fixture.bb2"),
                                QDateTime(QDate(2015, 3, 10), QTime(10, 0)).addSecs(random.bounded(100000)));
        if (!file.isValid())
            return false;
        file.db().transaction();
        if (random.bounded(3) == 0) {
            file.insert(QStringLiteral("mxv"), {{"id", 1}, {"name", "Fuzz"}});
            for (int c = 0; c < int(random.bounded(4)); ++c)
                file.insert(QStringLiteral("company"), {{"id", int(random.bounded(60))},
                                                        {"category", int(random.bounded(5)) - 2},
                                                        {"company", "Firma"},
                                                        {"pos", c}});
        }
        const int reports = random.bounded(40) == 0 ? 300 : 1 + int(random.bounded(4));
        for (int r = 1; r <= reports; ++r) {
            const int id = int(random.bounded(50)) + 1;
            QVariantMap report{
                {"id", id},
                {"number", QString::number(random.bounded(20))},
                {"inspection_date", QDate(2015, 3, 1).addDays(random.bounded(30)).toString(Qt::ISODate)},
                {"user_id", random.bounded(2) ? QStringLiteral("A") : QString()},
                {"creation_date",
                 random.bounded(2)
                     ? QStringLiteral("2015-03-01T08:00:%1").arg(random.bounded(60), 2, 10, QLatin1Char('0'))
                     : QString()}};
            if (random.bounded(4) == 0)
                report.insert(QStringLiteral("progress_audio_id"), file.addAudio());
            file.addReport(report);
            for (const QString& table : kSections) {
                if (table == QLatin1String("entry_photo") || random.bounded(3) != 0)
                    continue;
                const QStringList columns = columnsOf(file.db(), table);
                QVariantMap row{{"entry_id", id}, {"pos", 1}};
                if (columns.contains(QStringLiteral("type")))
                    row.insert(QStringLiteral("type"), 1 + int(random.bounded(4)));
                if (columns.contains(QStringLiteral("workforce_id")))
                    row.insert(QStringLiteral("workforce_id"), int(random.bounded(5)));
                file.insert(table, row);
            }
            if (random.bounded(2))
                file.addPhoto(id, 1 + int(random.bounded(5)), file.addImage(),
                              {{"pos", int(random.bounded(9))}});
        }
        // Structural damage.
        if (!byteLevel) {
            const int damages = 1 + int(random.bounded(3));
            for (int d = 0; d < damages; ++d) {
                const QString table = kTables.at(int(random.bounded(kTables.size())));
                const QStringList columns = columnsOf(file.db(), table);
                switch (random.bounded(5)) {
                case 0:
                    file.exec(QStringLiteral("DROP TABLE %1").arg(table));
                    break;
                case 1:
                    if (columns.size() > 1) {
                        QStringList kept = columns;
                        kept.removeAt(int(random.bounded(kept.size())));
                        file.exec(QStringLiteral("CREATE TABLE fuzz AS SELECT %1 FROM %2")
                                      .arg(kept.join(','), table));
                        file.exec(QStringLiteral("DROP TABLE %1").arg(table));
                        file.exec(QStringLiteral("ALTER TABLE fuzz RENAME TO %1").arg(table));
                    }
                    break;
                case 2:
                    if (!columns.isEmpty() && table != QLatin1String("meta")) {
                        QSqlQuery update(file.db());
                        update.prepare(QStringLiteral("UPDATE %1 SET %2 = :v")
                                           .arg(table, columns.at(int(random.bounded(columns.size())))));
                        update.bindValue(QStringLiteral(":v"), hostileValue(random));
                        update.exec();
                    }
                    break;
                case 3: {
                    const char* keys[] = {"database", "fileversion", "creationDateTime"};
                    file.setMeta(QLatin1String(keys[random.bounded(3)]), hostileValue(random));
                    break;
                }
                default:
                    file.exec(
                        QStringLiteral("UPDATE entry_photo SET photo_image_id = 999, relation_id = 999"));
                    file.exec(QStringLiteral("UPDATE entry SET progress_audio_id = 999"));
                    break;
                }
            }
        }
        file.db().commit();
    }
    if (byteLevel) {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite))
            return false;
        QByteArray bytes = file.readAll();
        if (random.bounded(2) && bytes.size() > 4096) {
            bytes.truncate(int(random.bounded(bytes.size() / 1024)) * 1024);
        } else {
            const int flips = 1 + int(random.bounded(20));
            for (int i = 0; i < flips && bytes.size() > 100; ++i)
                bytes[100 + int(random.bounded(bytes.size() - 100))] = char(random.bounded(256));
        }
        file.resize(0);
        file.seek(0);
        file.write(bytes);
    }
    return true;
}

QString ExchangeFuzzer::run(quint32 seed, bool byteLevel)
{
    const QString folder = m_dir.filePath(QStringLiteral("cloud%1").arg(seed));
    QDir().mkpath(folder);
    const QString name = QStringLiteral("fixture.%1.bed").arg(seed, 19, 10, QLatin1Char('0'));
    const QString path = folder + QLatin1Char('/') + name;
    if (!writeFile(path, seed, byteLevel))
        return QStringLiteral("could not write the file");
    m_boxes->clear();
    {
        MXVReportSynchronisation engine(m_diary->document());
        bool masterData = false;
        engine.importExchangeFiles(
            folder, MXVReportSynchronisation::getExchangeFiles(m_diary->path(), folder), &masterData);
    }
    if (!QFileInfo::exists(path))
        return QStringLiteral("the file was deleted before a save");
    QFile::remove(path);
    QDir().rmdir(folder);
    return checkDiary();
}

QString ExchangeFuzzer::checkDiary() const
{
    const QString check = MXVDocument::checkIntegrity(m_diary->db());
    if (check != QLatin1String("ok"))
        return QStringLiteral("quick check: ") + check;
    for (const QString& table : kSections) {
        if (m_diary->count(table, QStringLiteral("entry_id NOT IN (SELECT id FROM entry)")) != 0)
            return QStringLiteral("rows of %1 without their report").arg(table);
    }
    if (m_diary->count(
            QStringLiteral("entry_photo"),
            QStringLiteral("photo_image_id <> 0 AND photo_image_id NOT IN (SELECT id FROM image)")) != 0)
        return QStringLiteral("a photo names a missing picture");
    if (m_diary->count(QStringLiteral("image"),
                       QStringLiteral("id NOT IN (SELECT photo_image_id FROM entry_photo "
                                      "WHERE photo_image_id IS NOT NULL)")) != 0)
        return QStringLiteral("a picture without its photo");
    if (m_diary->count(QStringLiteral("audio"),
                       QStringLiteral("id NOT IN (SELECT progress_audio_id FROM entry "
                                      "WHERE progress_audio_id IS NOT NULL)")) != 0)
        return QStringLiteral("a dictation without its report");
    if (m_diary->count(QStringLiteral("entry_time_recording"),
                       QStringLiteral("workforce_id NOT IN (SELECT id FROM entry_workforce)")) != 0)
        return QStringLiteral("a time recording without its workforce row");
    return QString();
}
