/*
 * Gives scripts the open diary through calls that each check the held document and forward to it.
 * When the document is gone, each call returns its fallback instead: -1 for new ids or rows, an
 * empty string, 0, false or null. Table models reach the script inside a new
 * MXVScriptSqlTableModel owned by this object. A report section is built on its own through
 * modelEntrySectionOnly. Besides forwarding, the class checks that endTransaction has a matching
 * begin, and it splits a handheld time-recording import into per-type rows plus a summary on the
 * workforce row.
 */
#include "document/MXVScriptDocument.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVScriptSqlTableModel.h"
#include "document/MXVSqlTableModel.h"

#include <QDate>
#include <QLocale>
#include <QScriptContext>

// The document is held through a QPointer, so once it is deleted every method sees null and takes
// its fallback path instead of touching a freed object.
MXVScriptDocument::MXVScriptDocument(MXVDocument* document, QObject* parent)
    : QObject(parent), m_document(document)
{
}

// --- images ----------------------------------------------------------------------

int MXVScriptDocument::createImage(QString imagepath)
{
    // -1 stands for "no image" when there is no document; otherwise the document's own result is
    // passed on unchanged.
    return m_document ? m_document->createImage(imagepath) : -1;
}

bool MXVScriptDocument::deleteImage(int id)
{
    // False without a document; otherwise whatever the document reports for that id.
    return m_document && m_document->deleteImage(id);
}

QVariantMap MXVScriptDocument::getImageMetadata(int id)
{
    // The document fills the map through an out-parameter, so a script gets an empty map both
    // without a document and when the document adds nothing.
    QVariantMap metadata;
    if (m_document)
        m_document->getImageMetadata(id, metadata);
    return metadata;
}

QString MXVScriptDocument::getImagePath(int id)
{
    // Empty text without a document.
    return m_document ? m_document->getImagePath(id) : QString();
}

QString MXVScriptDocument::getImagePath4Upload(int id)
{
    // Same fallback as getImagePath; only the document call differs.
    return m_document ? m_document->getImagePath4Upload(id) : QString();
}

// --- photo album -------------------------------------------------------------------

QString MXVScriptDocument::getPhotoAlbumDir()
{
    // All three photo album getters fall back to an empty string when the document is gone.
    return m_document ? m_document->getPhotoAlbumDir() : QString();
}

QString MXVScriptDocument::getPhotoAlbumFileName()
{
    return m_document ? m_document->getPhotoAlbumFileName() : QString();
}

QString MXVScriptDocument::getPhotoAlbumFileSuffix()
{
    return m_document ? m_document->getPhotoAlbumFileSuffix() : QString();
}

int MXVScriptDocument::checkPhotoAlbumEntryId(int entryId)
{
    // Returns a number, 1 or 0, rather than a bool. It is 1 only when the id is in the document's
    // list of album entry ids: with a list of 3 and 7, entryId 7 gives 1 and entryId 5 gives 0.
    // With no document the result is 0.
    return m_document && m_document->getPhotoAlbumEntryIds().contains(entryId) ? 1 : 0;
}

int MXVScriptDocument::getPhotoAlbumPhotosPerPage()
{
    // 0 without a document, which a script dividing by it must allow for.
    return m_document ? m_document->getPhotoAlbumPhotosPerPage() : 0;
}

void MXVScriptDocument::setPhotoAlbumPageCnt(int photoAlbumPageCnt)
{
    // Silently does nothing without a document.
    if (m_document)
        m_document->setPhotoAlbumPageCnt(photoAlbumPageCnt);
}

// Scripts fetch fixed, translatable texts by number instead of carrying them themselves, so the
// script's number and the array's order must agree; new texts belong at the end so existing
// numbers keep their meaning.
QString MXVScriptDocument::getTranslation(int idx)
{
    // Texts for the scripts' page layouts; placeholders are filled by the script.
    static const char* const texts[] = {
        nullptr,
        QT_TR_NOOP("zur&uumlck"),
        QT_TR_NOOP("weiter"),
        QT_TR_NOOP("Fotoalbum: "),
        QT_TR_NOOP("Mängel:"),
        QT_TR_NOOP("Verzüge:"),
        QT_TR_NOOP("Wichtige Baumaßnahmen:"),
        QT_TR_NOOP("Prüfungen / Messungen:"),
        QT_TR_NOOP("Arbeitsabläufe: %1"),
        QT_TR_NOOP("Probekörper:"),
        QT_TR_NOOP("Es wurden Probekörper hergestellt. Siehe hierzu anliegendes Protokoll."),
        QT_TR_NOOP("Pläne und Dokumente:"),
        QT_TR_NOOP("Übergeben an: %1"),
        QT_TR_NOOP("Geräte und Maschinen:"),
        QT_TR_NOOP("Stillstandsgründe: "),
        QT_TR_NOOP("Foto %1 von %2 von Mängel"),
        QT_TR_NOOP("Foto %1 von %2 von Wichtige Baumaßnahmen"),
        QT_TR_NOOP("Foto %1 von %2 aus Mängel"),
        QT_TR_NOOP("Foto %1 von %2 aus Wichtige Baumaßnahmen"),
        QT_TR_NOOP("Bilder zur Mängelerfassung"),
        QT_TR_NOOP("Bild %1 von %2 von Mängel"),
        QT_TR_NOOP("Bilder zu Wichtige Baumaßnahmen"),
        QT_TR_NOOP("Bild %1 von %2 von Wichtige Baumaßnahmen"),
    };
    // The count includes the null slot at index 0: with 22 texts it is 23, so valid indices run
    // from 1 to 22.
    constexpr int count = int(sizeof(texts) / sizeof(texts[0]));
    // Rejects 0, which is the null slot, and anything past the end, such as 23 with the current
    // array. The script then gets an empty string instead of a crash.
    if (idx < 1 || idx >= count)
        return QString();
    // QT_TR_NOOP only marks the texts for extraction; the translation is looked up here at run
    // time in this class's context.
    return tr(texts[idx]);
}

QString MXVScriptDocument::getImageThumbnailPath(int id)
{
    // Empty text without a document.
    return m_document ? m_document->getImageThumbnailPath(id) : QString();
}

QString MXVScriptDocument::getImageThumbnailPath4Upload(int id)
{
    return m_document ? m_document->getImageThumbnailPath4Upload(id) : QString();
}

bool MXVScriptDocument::getUpload2HarventisServer()
{
    // False without a document.
    return m_document && m_document->isUpload2HarventisServer();
}

int MXVScriptDocument::getMaxHarventisServerImageCount()
{
    // 0 without a document.
    return m_document ? m_document->maxHarventisServerImageCount() : 0;
}

// --- models ---------------------------------------------------------------------------

QObject* MXVScriptDocument::wrap(MXVSqlTableModel* model)
{
    // Scripts test the result against null when a model does not exist.
    if (!model)
        return nullptr;
    // Each call makes a new wrapper, owned by this object and deleted with it, so a script asking
    // for the same model twice gets two distinct objects over the same model.
    return new MXVScriptSqlTableModel(model, this);
}

QObject* MXVScriptDocument::modelMeta()
{
    // A null model from the document and a missing document both reach the script as null, through
    // wrap.
    return wrap(m_document ? m_document->modelMeta() : nullptr);
}

QObject* MXVScriptDocument::modelMxv()
{
    return wrap(m_document ? m_document->modelMxv() : nullptr);
}

QObject* MXVScriptDocument::modelCompany1()
{
    return wrap(m_document ? m_document->modelCompany1() : nullptr);
}

QObject* MXVScriptDocument::modelCompany2()
{
    return wrap(m_document ? m_document->modelCompany2() : nullptr);
}

QObject* MXVScriptDocument::modelEntryAll()
{
    return wrap(m_document ? m_document->modelEntryAll() : nullptr);
}

// A script reads one section at a time: only the section asked for is built,
// so walking one section over many reports does not build every other
// section of each report as well.
QObject* MXVScriptDocument::sectionModel(int section, int entryId)
{
    // Without a document there is nothing to build, and the script gets null.
    if (!m_document)
        return nullptr;
    // The section arrives as an int and is cast back to the document's enum; each public
    // modelEntry… method passes one of that enum's constants.
    return wrap(m_document->modelEntrySectionOnly(static_cast<MXVDocument::EntrySection>(section), entryId));
}

QObject* MXVScriptDocument::modelEntryAttendee(int entry_id)
{
    // Each of the section accessors below differs only in the section constant it hands to
    // sectionModel.
    return sectionModel(MXVDocument::SectionAttendee, entry_id);
}

QObject* MXVScriptDocument::modelEntryWorkforce(int entry_id)
{
    return sectionModel(MXVDocument::SectionWorkforce, entry_id);
}

QObject* MXVScriptDocument::modelEntryTimeRecording(int entry_id)
{
    return sectionModel(MXVDocument::SectionTimeRecording, entry_id);
}

QObject* MXVScriptDocument::modelEntryDelay(int entry_id)
{
    return sectionModel(MXVDocument::SectionDelay, entry_id);
}

QObject* MXVScriptDocument::modelEntryObstruction(int entry_id)
{
    return sectionModel(MXVDocument::SectionObstruction, entry_id);
}

QObject* MXVScriptDocument::modelEntryDfcy(int entry_id)
{
    return sectionModel(MXVDocument::SectionDeficiency, entry_id);
}

QObject* MXVScriptDocument::modelEntryAcceptance(int entry_id)
{
    return sectionModel(MXVDocument::SectionAcceptance, entry_id);
}

QObject* MXVScriptDocument::modelEntryPhoto1(int entry_id)
{
    return sectionModel(MXVDocument::SectionPhoto1, entry_id);
}

QObject* MXVScriptDocument::modelEntryPhoto2(int entry_id)
{
    return sectionModel(MXVDocument::SectionPhoto2, entry_id);
}

QObject* MXVScriptDocument::modelEntryPhoto3(int entry_id)
{
    return sectionModel(MXVDocument::SectionPhoto3, entry_id);
}

QObject* MXVScriptDocument::modelEntryPhoto4(int entry_id)
{
    return sectionModel(MXVDocument::SectionPhoto4, entry_id);
}

QObject* MXVScriptDocument::modelEntryPhoto5(int entry_id)
{
    return sectionModel(MXVDocument::SectionPhoto5, entry_id);
}

QObject* MXVScriptDocument::modelEntryDirective(int entry_id)
{
    return sectionModel(MXVDocument::SectionDirective, entry_id);
}

QObject* MXVScriptDocument::modelEntryAuxiliaryservice(int entry_id)
{
    return sectionModel(MXVDocument::SectionAuxiliaryService, entry_id);
}

QObject* MXVScriptDocument::modelEntryConstructionmeasure(int entry_id)
{
    return sectionModel(MXVDocument::SectionConstructionMeasure, entry_id);
}

QObject* MXVScriptDocument::modelEntryConstructionmaterial(int entry_id)
{
    return sectionModel(MXVDocument::SectionConstructionMaterial, entry_id);
}

QObject* MXVScriptDocument::modelEntryScheduleddelivery(int entry_id)
{
    return sectionModel(MXVDocument::SectionScheduledDelivery, entry_id);
}

QObject* MXVScriptDocument::modelEntryTelephoneNotice(int entry_id)
{
    return sectionModel(MXVDocument::SectionTelephoneNotice, entry_id);
}

QObject* MXVScriptDocument::modelEntryConcern(int entry_id)
{
    return sectionModel(MXVDocument::SectionConcern, entry_id);
}

QObject* MXVScriptDocument::modelEntryEquipment(int entry_id)
{
    return sectionModel(MXVDocument::SectionEquipment, entry_id);
}

// --- new rows -------------------------------------------------------------------------

int MXVScriptDocument::appendCompany1()
{
    // Company list 1 is appended with an empty string argument, while list 2's append takes none;
    // both give -1 without a document.
    return m_document ? m_document->appendCompany1(QStringLiteral("")) : -1;
}

int MXVScriptDocument::appendCompany2()
{
    return m_document ? m_document->appendCompany2() : -1;
}

int MXVScriptDocument::appendEntry()
{
    // -1 without a document; otherwise the document's result for the new report.
    return m_document ? m_document->appendEntry() : -1;
}

int MXVScriptDocument::appendEntryAttendee(int entry_id)
{
    return m_document ? m_document->appendEntryAttendee(entry_id) : -1;
}

int MXVScriptDocument::appendEntryWorkforce(int entry_id)
{
    return m_document ? m_document->appendEntryWorkforce(entry_id) : -1;
}

int MXVScriptDocument::appendEntryTimeRecording(int entry_id, int workforce_id)
{
    // The link to the workforce row is by its id, not its row number, unlike the row argument of
    // the PocketPC import below.
    return m_document ? m_document->appendEntryTimeRecording(entry_id, workforce_id) : -1;
}

int MXVScriptDocument::appendEntryDelay(int entry_id)
{
    return m_document ? m_document->appendEntryDelay(entry_id) : -1;
}

int MXVScriptDocument::appendEntryObstruction(int entry_id)
{
    return m_document ? m_document->appendEntryObstruction(entry_id) : -1;
}

int MXVScriptDocument::appendEntryDfcy(int entry_id)
{
    return m_document ? m_document->appendEntryDfcy(entry_id) : -1;
}

int MXVScriptDocument::appendEntryAcceptance(int entry_id)
{
    return m_document ? m_document->appendEntryAcceptance(entry_id) : -1;
}

int MXVScriptDocument::appendEntryPhoto1(int entry_id, QString caption, int photo_image_id)
{
    // The photo's date is always the current local system date from QDate::currentDate; a script
    // cannot choose it through this call. The same holds for the other four photo appends.
    return m_document ? m_document->appendEntryPhoto1(entry_id, QDate::currentDate(), caption, photo_image_id)
                      : -1;
}

int MXVScriptDocument::appendEntryPhoto2(int entry_id, QString caption, int photo_image_id)
{
    return m_document ? m_document->appendEntryPhoto2(entry_id, QDate::currentDate(), caption, photo_image_id)
                      : -1;
}

int MXVScriptDocument::appendEntryPhoto3(int entry_id, QString caption, int photo_image_id)
{
    return m_document ? m_document->appendEntryPhoto3(entry_id, QDate::currentDate(), caption, photo_image_id)
                      : -1;
}

int MXVScriptDocument::appendEntryPhoto4(int entry_id, QString caption, int photo_image_id)
{
    return m_document ? m_document->appendEntryPhoto4(entry_id, QDate::currentDate(), caption, photo_image_id)
                      : -1;
}

int MXVScriptDocument::appendEntryPhoto5(int entry_id, QString caption, int photo_image_id)
{
    return m_document ? m_document->appendEntryPhoto5(entry_id, QDate::currentDate(), caption, photo_image_id)
                      : -1;
}

int MXVScriptDocument::appendEntryDirective(int entry_id)
{
    return m_document ? m_document->appendEntryDirective(entry_id) : -1;
}

int MXVScriptDocument::appendEntryAuxiliaryservice(int entry_id)
{
    return m_document ? m_document->appendEntryAuxiliaryservice(entry_id) : -1;
}

int MXVScriptDocument::appendEntryConstructionmeasure(int entry_id)
{
    return m_document ? m_document->appendEntryConstructionmeasure(entry_id) : -1;
}

int MXVScriptDocument::appendEntryConstructionmaterial(int entry_id)
{
    return m_document ? m_document->appendEntryConstructionmaterial(entry_id) : -1;
}

int MXVScriptDocument::appendEntryScheduleddelivery(int entry_id)
{
    return m_document ? m_document->appendEntryScheduleddelivery(entry_id) : -1;
}

int MXVScriptDocument::appendEntryTelephoneNotice(int entry_id)
{
    return m_document ? m_document->appendEntryTelephoneNotice(entry_id) : -1;
}

int MXVScriptDocument::appendEntryConcern(int entry_id)
{
    return m_document ? m_document->appendEntryConcern(entry_id) : -1;
}

int MXVScriptDocument::appendEntryEquipment(int entry_id)
{
    return m_document ? m_document->appendEntryEquipment(entry_id) : -1;
}

// --- services -------------------------------------------------------------------------

QString MXVScriptDocument::getFreeTempFile(QString suffix)
{
    if (!m_document)
        return QString();
    // Without a document no temp file is asked for, and the script gets an empty path.
    const QString path = m_document->getFreeTempFile(suffix);
    // Each path handed out is also recorded on the document as the last temp file of a script,
    // before the script receives it.
    m_document->setLastScriptTempFile(path);
    return path;
}

void MXVScriptDocument::beginTransaction()
{
    // The begin is not checked: nesting depth is kept by the document, and endTransaction reads
    // it.
    if (m_document)
        m_document->beginTransaction();
}

void MXVScriptDocument::endTransaction()
{
    // An end without its begin would end a level some other operation holds
    // (or none at all): the script is told instead.
    if (!m_document || m_document->transactionDepth() <= 0) {
        // context() is null when the method is called from C++ rather than a script; then the
        // unmatched end is dropped without an error.
        if (context())
            context()->throwError(tr("endTransaction() ohne passendes beginTransaction()"));
        return;
    }
    m_document->endTransaction();
}

QString MXVScriptDocument::number2Locale(QVariant value)
{
    return QLocale().toString(value.toDouble(), 'f', 2);
}

void MXVScriptDocument::setTimeRecordingData4PocketPcImport(int entryID, int workforceRow, int count1,
                                                            QVariant type1, int count2, QVariant type2,
                                                            int count3, QVariant type3)
{
    if (!m_document)
        return;
    // The entry's models are loaded before its workforce and time-recording models are fetched. If
    // either is still missing afterwards, nothing at all is written.
    m_document->loadEntryModels(entryID);
    MXVSqlTableModel* workforce = m_document->modelEntryWorkforce(entryID);
    MXVSqlTableModel* timeRecording = m_document->modelEntryTimeRecording(entryID);
    if (!workforce || !timeRecording)
        return;
    // workforceRow is a row number in the workforce model; its id is what links the new
    // time-recording rows. An out-of-range row reads an invalid value, which converts to id 0.
    const int workforceId = workforce->dataByRow(workforceRow, QStringLiteral("id"), Qt::DisplayRole).toInt();

    const QList<QPair<int, QVariant>> pairs = {{count1, type1}, {count2, type2}, {count3, type3}};
    // Up to three time-recording rows are made, one per positive count. Zero or negative counts
    // are skipped, but their types still go into the summary built below.
    for (const auto& pair : pairs) {
        if (pair.first <= 0)
            continue;
        // The value appendEntryTimeRecording returns is used directly as the row to fill in
        // timeRecording.
        const int row = m_document->appendEntryTimeRecording(entryID, workforceId);
        timeRecording->setDataByRow(row, QStringLiteral("person_count"), pair.first, Qt::EditRole);
        timeRecording->setDataByRow(row, QStringLiteral("person_type"), pair.second, Qt::EditRole);
    }

    // The workforce total sums all three counts as given, skipped ones included. For example,
    // counts 2, 0, 3 with types A, B, C make rows A(2) and C(3), a total of 5 and the types text
    // "A, B, C".
    const int total = count1 + count2 + count3;
    const QString text1 = type1.toString();
    const QString text2 = type2.toString();
    const QString text3 = type3.toString();
    QString types = text1;
    // A separator is added only once types already has text, so an empty first type does not start
    // the list with a comma.
    auto add = [&types](const QString& text) {
        if (!types.isEmpty())
            types += QStringLiteral(", ");
        types += text;
    };
    // Duplicates are dropped against the earlier texts only: types "Maurer", "Maurer", "Polier"
    // give "Maurer, Polier".
    if (!text2.isEmpty() && text2 != text1)
        add(text2);
    if (!text3.isEmpty() && text3 != text1 && text3 != text2)
        add(text3);
    // The workforce row is overwritten with the summary after the per-type rows are added.
    workforce->setDataByRow(workforceRow, QStringLiteral("person_count"), total, Qt::EditRole);
    workforce->setDataByRow(workforceRow, QStringLiteral("person_type"), types, Qt::EditRole);
}

QString MXVScriptDocument::entryNumberWithUserId(int row)
{
    // Empty text without a document; row is passed on as given.
    return m_document ? m_document->entryNumberWithUserId(row) : QString();
}

int MXVScriptDocument::isWindows()
{
    // A constant 1: there is no platform test here.
    return 1;
}
