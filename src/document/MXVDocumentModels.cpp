// The table models of the open diary: the document-wide ones and the twenty
// section models of each report.
#include "document/MXVDocument.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVSchema.h"
#include "document/MXVSqlTableModel.h"

#include "document/TransactionGuard.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextDocument>

#include <iterator>
#include <limits>
#include <optional>

namespace {

// translatedTitle compares against this byte for byte and returns it untranslated.
const char kSigma[] = "\xce\xa3"; // "Σ": the same in every language

// One column of a model. It sets a title only when title is non-null, a field type only when type
// is not QVariant::Invalid, and a display type only when displayType is not DisplayNone.
struct ColumnSpec
{
    const char* field;
    const char* title; // German source text, translated in the document's context; nullptr: none
    QVariant::Type type;
    int displayType;
};

// Titles are only marked for translation where they are defined. The lookup happens here, while a
// model is being configured, so the current language applies.
QString translatedTitle(const char* title)
{
    // qstrcmp compares contents, so any copy of the same bytes is caught, not only the kSigma
    // array itself.
    if (qstrcmp(title, kSigma) == 0)
        return QString::fromUtf8(title);
    return QCoreApplication::translate("MXVDocument", title);
}

// Titles first, then field types, then display types.
void configureColumns(MXVSqlTableModel* model, const QList<ColumnSpec>& columns)
{
    for (const ColumnSpec& c : columns) {
        // Titles go into the EditRole of the horizontal header, found by field name.
        if (c.title)
            model->setHeaderDataByField(QString::fromLatin1(c.field), Qt::Horizontal,
                                        translatedTitle(c.title), Qt::EditRole);
    }
    for (const ColumnSpec& c : columns) {
        if (c.type != QVariant::Invalid)
            model->setFieldType(QString::fromLatin1(c.field), c.type);
    }
    for (const ColumnSpec& c : columns) {
        if (c.displayType != MXVSqlTableModel::DisplayNone)
            model->setFieldDisplayType(QString::fromLatin1(c.field), c.displayType);
    }
}

// Short names that keep each column table below on one line. None leaves a field's type unset.
const QVariant::Type Int = QVariant::Int;
const QVariant::Type Str = QVariant::String;
const QVariant::Type Dbl = QVariant::Double;
const QVariant::Type Date = QVariant::Date;
const QVariant::Type Time = QVariant::Time;
const QVariant::Type DateTime = QVariant::DateTime;
const QVariant::Type Bool = QVariant::Bool;
const QVariant::Type None = QVariant::Invalid;

// list1 picks the title of the type column: "Typ" when buildCompanyList passes the persons
// category, "Gewerk" otherwise.
QList<ColumnSpec> companyColumns(bool list1)
{
    // id and category get a type but no title, the same as every other column without a title.
    return {{"id", nullptr, Int, 0},
            {"category", nullptr, Int, 0},
            {"type",
             list1 ? QT_TRANSLATE_NOOP("MXVDocument", "Typ") : QT_TRANSLATE_NOOP("MXVDocument", "Gewerk"),
             Str, 0},
            {"firstname", QT_TRANSLATE_NOOP("MXVDocument", "Vorname"), Str, 0},
            {"lastname", QT_TRANSLATE_NOOP("MXVDocument", "Nachname"), Str, 0},
            {"company", QT_TRANSLATE_NOOP("MXVDocument", "Firma"), Str, 0},
            {"street", QT_TRANSLATE_NOOP("MXVDocument", "Straße"), Str, 0},
            {"plz", QT_TRANSLATE_NOOP("MXVDocument", "PLZ"), Str, 0},
            {"city", QT_TRANSLATE_NOOP("MXVDocument", "Stadt"), Str, 0},
            {"telephone", QT_TRANSLATE_NOOP("MXVDocument", "Telefon"), Str, 0},
            {"telefax", QT_TRANSLATE_NOOP("MXVDocument", "Fax"), Str, 0},
            {"mobile", QT_TRANSLATE_NOOP("MXVDocument", "Handy"), Str, 0},
            {"email", QT_TRANSLATE_NOOP("MXVDocument", "E-Mail"), Str, 0}};
}

QList<ColumnSpec> addresslistItemColumns()
{
    // active and bcc are shown as check boxes over boolean fields.
    return {{"id", nullptr, Int, 0},
            {"addresslist_id", nullptr, Int, 0},
            {"active", QT_TRANSLATE_NOOP("MXVDocument", "AN"), Bool, MXVSqlTableModel::DisplayCheckBox},
            {"bcc", QT_TRANSLATE_NOOP("MXVDocument", "BCC"), Bool, MXVSqlTableModel::DisplayCheckBox},
            {"type", QT_TRANSLATE_NOOP("MXVDocument", "Typ/Gewerk"), Str, 0},
            {"lastname", QT_TRANSLATE_NOOP("MXVDocument", "Nachname"), Str, 0},
            {"company", QT_TRANSLATE_NOOP("MXVDocument", "Firma"), Str, 0},
            {"email", QT_TRANSLATE_NOOP("MXVDocument", "E-Mail"), Str, 0}};
}

QList<ColumnSpec> entryColumns()
{
    // Only number, inspection_date and user_id get titles; the other columns are only typed.
    return {{"id", nullptr, Int, 0},
            {"locked", nullptr, Int, 0},
            {"persistent_document", nullptr, QVariant::ByteArray, 0},
            {"persistent_document_ct", nullptr, Str, 0},
            {"number", QT_TRANSLATE_NOOP("MXVDocument", "Baubericht"), Str, 0},
            {"inspection_date", QT_TRANSLATE_NOOP("MXVDocument", "Datum"), Date, 0},
            {"inspection_time_from", nullptr, Time, 0},
            {"inspection_time_to", nullptr, Time, 0},
            {"env_time", nullptr, Time, 0},
            {"env_weather1", nullptr, Str, 0},
            {"env_weather2", nullptr, Str, 0},
            {"env_weather3", nullptr, Str, 0},
            {"env_temperature", nullptr, Str, 0},
            {"env_humidity", nullptr, Str, 0},
            {"progress", nullptr, Str, 0},
            {"deficiencies", nullptr, Str, 0},
            {"tests", nullptr, Str, 0},
            {"interventions", nullptr, Str, 0},
            {"special_incidents", nullptr, Str, 0},
            {"construction_material_sample", nullptr, Bool, 0},
            {"notice", nullptr, Str, 0},
            {"print_notice", nullptr, Bool, 0},
            {"print_telephone_notice", nullptr, Bool, 0},
            {"user_id", QT_TRANSLATE_NOOP("MXVDocument", "Autor"), Str, 0},
            {"creation_date", nullptr, DateTime, 0},
            {"exported_by_app", nullptr, Bool, 0},
            {"import_version", nullptr, DateTime, 0}};
}

QList<ColumnSpec> projectColumns()
{
    // No column of the project model gets a title.
    return {{"id", nullptr, Int, 0},
            {"name", nullptr, Str, 0},
            {"logo_image_id", nullptr, Int, 0},
            {"logo_align", nullptr, Int, 0},
            {"headline_left", nullptr, Str, 0},
            {"headline_center", nullptr, Str, 0},
            {"headline_right", nullptr, Str, 0},
            {"footer_left", nullptr, Str, 0},
            {"footer_center", nullptr, Str, 0},
            {"footer_right", nullptr, Str, 0},
            {"createdate", nullptr, DateTime, 0},
            {"entrycounter", nullptr, Int, 0},
            {"display_empty_categories", nullptr, Bool, 0}};
}

// One section of a report: its model type, table, row type (0: none), section code and columns.
struct SectionSpec
{
    int modelType;
    const char* table;
    int rowType;
    int sectionCode;
    QList<ColumnSpec> columns;
};

QList<ColumnSpec> progressColumns(int sectionCode)
{
    // One column set serves all four progress sections, varied by section code.
    const bool deficiencies = sectionCode == MXVSqlTableModel::SectionDeficiencies;
    const bool acceptances = sectionCode == MXVSqlTableModel::SectionAcceptances;
    // Delays title their date "Aufarbeitung"; the other progress sections use "Beseitigung".
    // Acceptances then drop both the date title and its type below.
    const char* dateTitle = sectionCode == MXVSqlTableModel::SectionDelays
                                ? QT_TRANSLATE_NOOP("MXVDocument", "Aufarbeitung")
                                : QT_TRANSLATE_NOOP("MXVDocument", "Beseitigung");
    // roomname, roombook_number and image_cnt get titles only for deficiencies. Deficiencies also
    // show the firm with their own display type.
    return {{"id", nullptr, Int, 0},
            {"entry_id", nullptr, Int, 0},
            {"type", nullptr, Int, 0},
            {"roomname", deficiencies ? QT_TRANSLATE_NOOP("MXVDocument", "Raumname") : nullptr, Str, 0},
            {"roombook_number", deficiencies ? QT_TRANSLATE_NOOP("MXVDocument", "Raumbuch-Nr.") : nullptr,
             Str, 0},
            {"description", QT_TRANSLATE_NOOP("MXVDocument", "Beschreibung"), Str, 0},
            {"company_id", QT_TRANSLATE_NOOP("MXVDocument", "Firma"), Int,
             deficiencies ? MXVSqlTableModel::DisplayDeficiencyFirm : MXVSqlTableModel::DisplayFirm2Format1},
            {"date", acceptances ? nullptr : dateTitle, acceptances ? None : Date, 0},
            {"image_cnt", deficiencies ? QT_TRANSLATE_NOOP("MXVDocument", "Bilder") : nullptr, Int, 0}};
}

QList<ColumnSpec> photoColumns(int category)
{
    // Called with categories 1 to 5. The category equal to MXVSchema::PhotoDeficiencies gets its
    // own firm display and one extra column.
    QList<ColumnSpec> columns = {{"id", nullptr, Int, 0},
                                 {"entry_id", nullptr, Int, 0},
                                 {"pos", QT_TRANSLATE_NOOP("MXVDocument", "Position"), Int, 0},
                                 {"type", nullptr, Int, 0},
                                 {"photo_image_id", nullptr, Int, 0},
                                 {"caption", QT_TRANSLATE_NOOP("MXVDocument", "Titel"), Str, 0},
                                 {"comment", QT_TRANSLATE_NOOP("MXVDocument", "Kommentar"), Str, 0},
                                 {"date", QT_TRANSLATE_NOOP("MXVDocument", "Datum"), Date, 0},
                                 {"company_id", QT_TRANSLATE_NOOP("MXVDocument", "Firma"), Int,
                                  category == MXVSchema::PhotoDeficiencies
                                      ? MXVSqlTableModel::DisplayPhotoFirm
                                      : MXVSqlTableModel::DisplayFirm2Format1}};
    // relation_id is appended last, after company_id.
    if (category == MXVSchema::PhotoDeficiencies)
        columns.append({"relation_id", QT_TRANSLATE_NOOP("MXVDocument", "Mängelbeschreibung"), Int,
                        MXVSqlTableModel::DisplayDeficiency});
    return columns;
}

QList<ColumnSpec> taskColumns()
{
    // Shared by directives and auxiliary services, which differ only in row type and section code.
    return {{"id", nullptr, Int, 0},
            {"entry_id", nullptr, Int, 0},
            {"type", nullptr, Int, 0},
            {"description", QT_TRANSLATE_NOOP("MXVDocument", "Beschreibung"), Str, 0},
            {"company_id", QT_TRANSLATE_NOOP("MXVDocument", "Firma"), Int,
             MXVSqlTableModel::DisplayFirm2Format2}};
}

// Indexed by MXVDocument::EntrySection.
const QList<SectionSpec>& sectionSpecs()
{
    using M = MXVSqlTableModel;
    // Built once, on the first call. Positions must follow the EntrySection values, because
    // sectionRows, buildEntryModel and sectionsWithRows index by them. entry_progress holds four
    // sections, entry_photo five and entry_task two, told apart by rowType; every other section
    // has rowType 0 and a table of its own.
    static const QList<SectionSpec> specs = {
        {M::TypeAttendee,
         "entry_attendee",
         0,
         M::SectionAttendees,
         {{"id", nullptr, Int, 0},
          {"entry_id", nullptr, Int, 0},
          {"company_id", QT_TRANSLATE_NOOP("MXVDocument", "Anwesende Person"), Int, M::DisplayPerson1},
          {"comment", QT_TRANSLATE_NOOP("MXVDocument", "Kommentar"), Str, 0}}},
        {M::TypeWorkforce,
         "entry_workforce",
         0,
         M::SectionWorkforce,
         {{"id", nullptr, Int, 0},
          {"entry_id", nullptr, Int, 0},
          {"company_id", QT_TRANSLATE_NOOP("MXVDocument", "Firma"), Int, M::DisplayFirm2Format1},
          {"comment", QT_TRANSLATE_NOOP("MXVDocument", "Tagewerk"), Str, 0},
          {"person_count", kSigma, Int, 0},
          {"person_type", QT_TRANSLATE_NOOP("MXVDocument", "Personen"), Str, 0},
          {"man_hours", QT_TRANSLATE_NOOP("MXVDocument", "Mannstunden"), Dbl, 0}}},
        {M::TypeTimeRecording,
         "entry_time_recording",
         0,
         M::SectionNone,
         {{"id", nullptr, Int, 0},
          {"entry_id", nullptr, Int, 0},
          {"workforce_id", nullptr, Int, 0},
          {"person_count", kSigma, Int, 0},
          {"person_type", QT_TRANSLATE_NOOP("MXVDocument", "Personen"), Str, 0},
          {"time_from", QT_TRANSLATE_NOOP("MXVDocument", "von"), Time, 0},
          {"time_to", QT_TRANSLATE_NOOP("MXVDocument", "bis"), Time, 0},
          {"breaks", QT_TRANSLATE_NOOP("MXVDocument", "Pausen"), Int, M::DisplayMinutes},
          {"hours", QT_TRANSLATE_NOOP("MXVDocument", "Mannstunden"), Dbl, 0}}},
        {M::TypeDelay, "entry_progress", MXVSchema::ProgressDelay, M::SectionDelays,
         progressColumns(M::SectionDelays)},
        {M::TypeObstruction, "entry_progress", MXVSchema::ProgressObstruction, M::SectionObstructions,
         progressColumns(M::SectionObstructions)},
        {M::TypeDeficiency, "entry_progress", MXVSchema::ProgressDeficiency, M::SectionDeficiencies,
         progressColumns(M::SectionDeficiencies)},
        {M::TypeAcceptance, "entry_progress", MXVSchema::ProgressAcceptance, M::SectionAcceptances,
         progressColumns(M::SectionAcceptances)},
        {M::TypePhoto1, "entry_photo", 1, M::SectionNone, photoColumns(1)},
        {M::TypePhoto2, "entry_photo", 2, M::SectionNone, photoColumns(2)},
        {M::TypePhoto3, "entry_photo", 3, M::SectionNone, photoColumns(3)},
        {M::TypePhoto4, "entry_photo", 4, M::SectionNone, photoColumns(4)},
        {M::TypePhoto5, "entry_photo", 5, M::SectionNone, photoColumns(5)},
        {M::TypeDirective, "entry_task", MXVSchema::TaskDirective, M::SectionDirectives, taskColumns()},
        {M::TypeAuxiliaryService, "entry_task", MXVSchema::TaskAuxiliaryService, M::SectionAuxiliaryServices,
         taskColumns()},
        {M::TypeConstructionMeasure,
         "entry_constructionmeasure",
         0,
         M::SectionNone,
         {{"id", nullptr, Int, 0},
          {"entry_id", nullptr, Int, 0},
          {"description", QT_TRANSLATE_NOOP("MXVDocument", "Beschreibung"), Str, 0},
          {"timefrom", QT_TRANSLATE_NOOP("MXVDocument", "Von (Uhrzeit)"), Time, 0},
          {"timeto", QT_TRANSLATE_NOOP("MXVDocument", "Bis (Uhrzeit)"), Time, 0},
          {"location", QT_TRANSLATE_NOOP("MXVDocument", "Ort"), Str, M::DisplayLocation},
          {"kks", QT_TRANSLATE_NOOP("MXVDocument", "Notiz"), Str, M::DisplayNote},
          {"company_id", QT_TRANSLATE_NOOP("MXVDocument", "Firma"), Int, M::DisplayFirm2Format1}}},
        {M::TypeConstructionMaterial,
         "entry_constructionmaterial",
         0,
         M::SectionNone,
         {{"id", nullptr, Int, 0},
          {"entry_id", nullptr, Int, 0},
          {"company_id", QT_TRANSLATE_NOOP("MXVDocument", "Firma"), Int, M::DisplayFirm2Format1},
          {"material", QT_TRANSLATE_NOOP("MXVDocument", "Baustoff"), Str, 0},
          {"quantity", QT_TRANSLATE_NOOP("MXVDocument", "Menge"), Dbl, 0},
          {"unit", QT_TRANSLATE_NOOP("MXVDocument", "Einheit"), Str, 0},
          {"process", QT_TRANSLATE_NOOP("MXVDocument", "Vorgang"), Str, 0},
          {"note", QT_TRANSLATE_NOOP("MXVDocument", "Memo"), Str, 0},
          {"material_temperature", QT_TRANSLATE_NOOP("MXVDocument", "°C"), Int, 0},
          {"conditions", QT_TRANSLATE_NOOP("MXVDocument", "Verarbeitung"), Str, 0},
          {"workflow", QT_TRANSLATE_NOOP("MXVDocument", "Arbeitsablauf"), Str, 0},
          {"document", QT_TRANSLATE_NOOP("MXVDocument", "Dokument"), Str, 0}}},
        {M::TypeScheduledDelivery,
         "entry_scheduleddelivery",
         0,
         M::SectionNone,
         {{"id", nullptr, Int, 0},
          {"entry_id", nullptr, Int, 0},
          {"deliverynumber", QT_TRANSLATE_NOOP("MXVDocument", "Nummer"), Str, 0},
          {"deliveryindex", QT_TRANSLATE_NOOP("MXVDocument", "Index"), Str, 0},
          {"deliverydate", QT_TRANSLATE_NOOP("MXVDocument", "Datum"), Date, 0},
          {"company_id", QT_TRANSLATE_NOOP("MXVDocument", "Eingegangen bei"), Int, M::DisplayPersonOrFirm},
          {"comment", QT_TRANSLATE_NOOP("MXVDocument", "Kommentar"), Str, 0},
          {"document", QT_TRANSLATE_NOOP("MXVDocument", "Dokument"), Str, 0}}},
        {M::TypeTelephoneNotice,
         "entry_telephone_notice",
         0,
         M::SectionTelephoneNotices,
         {{"id", nullptr, Int, 0},
          {"entry_id", nullptr, Int, 0},
          {"description", QT_TRANSLATE_NOOP("MXVDocument", "Beschreibung"), Str, 0},
          {"company_id", QT_TRANSLATE_NOOP("MXVDocument", "Firma"), Int, M::DisplayPersonOrFirm},
          {"time", QT_TRANSLATE_NOOP("MXVDocument", "Uhrzeit"), Time, 0}}},
        {M::TypeConcern,
         "entry_concern",
         0,
         M::SectionConcerns,
         {{"id", nullptr, Int, 0},
          {"entry_id", nullptr, Int, 0},
          {"description", QT_TRANSLATE_NOOP("MXVDocument", "Beschreibung"), Str, 0},
          {"company_id", QT_TRANSLATE_NOOP("MXVDocument", "Firma"), Int, M::DisplayFirm2Format1}}},
        {M::TypeEquipment,
         "entry_equipment",
         0,
         M::SectionNone,
         {{"id", nullptr, Int, 0},
          {"entry_id", nullptr, Int, 0},
          {"equipment", QT_TRANSLATE_NOOP("MXVDocument", "Gerät"), Str, 0},
          {"operating_zone", QT_TRANSLATE_NOOP("MXVDocument", "Einsatzbereich"), Str, 0},
          {"company_id", QT_TRANSLATE_NOOP("MXVDocument", "Firma"), Int, M::DisplayFirm2Format1},
          {"entry_time", QT_TRANSLATE_NOOP("MXVDocument", "Zugang"), Time, 0},
          {"exit_time", QT_TRANSLATE_NOOP("MXVDocument", "Abgang"), Time, 0},
          {"operating_time", QT_TRANSLATE_NOOP("MXVDocument", "Einsatzzeit"), Int, 0},
          {"downtime", QT_TRANSLATE_NOOP("MXVDocument", "Stillstand"), Int, 0},
          {"downtime_reasons", QT_TRANSLATE_NOOP("MXVDocument", "Stillstandsgründe"), Str, 0},
          {"comment", QT_TRANSLATE_NOOP("MXVDocument", "Notiz"), Str, 0}}},
    };
    return specs;
}

// The loader walks the sections in this order, which differs from the map order.
const MXVDocument::EntrySection kLoadOrder[] = {MXVDocument::SectionAttendee,
                                                MXVDocument::SectionWorkforce,
                                                MXVDocument::SectionTimeRecording,
                                                MXVDocument::SectionDelay,
                                                MXVDocument::SectionObstruction,
                                                MXVDocument::SectionDeficiency,
                                                MXVDocument::SectionAcceptance,
                                                MXVDocument::SectionPhoto1,
                                                MXVDocument::SectionPhoto2,
                                                MXVDocument::SectionPhoto3,
                                                MXVDocument::SectionPhoto4,
                                                MXVDocument::SectionPhoto5,
                                                MXVDocument::SectionDirective,
                                                MXVDocument::SectionAuxiliaryService,
                                                MXVDocument::SectionTelephoneNotice,
                                                MXVDocument::SectionConcern,
                                                MXVDocument::SectionConstructionMeasure,
                                                MXVDocument::SectionConstructionMaterial,
                                                MXVDocument::SectionScheduledDelivery,
                                                MXVDocument::SectionEquipment};

} // namespace

// --- document-wide models -------------------------------------------------------------

void MXVDocument::createModels()
{
    // The lambdas below capture this connection handle by reference.
    QSqlDatabase db = *getDatabase();
    // Builds a manually submitted model over a whole table. ids attaches the id generator, which
    // the meta model goes without.
    auto build = [this, &db](int type, const char* table, const QList<ColumnSpec>& columns, bool ids) {
        auto* model = new MXVSqlTableModel(type, this, db);
        model->setEditStrategy(QSqlTableModel::OnManualSubmit);
        model->setTable(QString::fromLatin1(table));
        configureColumns(model, columns);
        // select runs only after the columns are configured.
        model->select();
        if (ids)
            attachIdGenerator(model);
        return model;
    };
    auto buildCompanyList = [this, &db](int type, int category) {
        auto* model = new MXVSqlTableModel(type, this, db);
        model->setEditStrategy(QSqlTableModel::OnManualSubmit);
        model->setTable(QStringLiteral("company"));
        // Example: category 2 gives "category = '2' OR category = '-2'", so rows stored with
        // either sign appear in the list.
        model->setFilter(QStringLiteral("category = '%1' OR category = '%2'").arg(category).arg(-category));
        // Rows come sorted by pos.
        model->setSort(model->fieldIndex(QStringLiteral("pos")), Qt::AscendingOrder);
        configureColumns(model, companyColumns(category == MXVSchema::CompanyPersons));
        model->select();
        attachIdGenerator(model);
        return model;
    };

    // Each model is built only while its pointer is null, so a repeat call only fills the gaps
    // that deleteModels left.
    if (!m_modelMeta)
        m_modelMeta = build(MXVSqlTableModel::TypeMeta, "meta",
                            {{"key", nullptr, Str, 0}, {"value", nullptr, Str, 0}}, false);
    if (!m_modelMxv)
        m_modelMxv = build(MXVSqlTableModel::TypeMxv, "mxv", projectColumns(), true);
    if (!m_modelAddresslist)
        m_modelAddresslist = build(
            MXVSqlTableModel::TypeAddresslist, "addresslist",
            {{"id", nullptr, Int, 0}, {"name", QT_TRANSLATE_NOOP("MXVDocument", "Adressenliste"), Str, 0}},
            true);
    if (!m_modelCompany1)
        m_modelCompany1 = buildCompanyList(MXVSqlTableModel::TypeCompany1, MXVSchema::CompanyPersons);
    if (!m_modelCompany2)
        m_modelCompany2 = buildCompanyList(MXVSqlTableModel::TypeCompany2, MXVSchema::CompanyTrades);
    if (!m_modelEntryAll) {
        // Runs before the report list model exists, so that model's first select already reads the
        // converted texts.
        updateEntryListTexts();
        auto* model = new MXVAllEntryTableModel(MXVSqlTableModel::TypeEntryAll, this, db);
        model->setEditStrategy(QSqlTableModel::OnManualSubmit);
        model->setTable(QStringLiteral("entry"));
        configureColumns(model, entryColumns());
        model->select();
        attachIdGenerator(model);
        // Merges and imports write it a report at a time.
        model->trackChangedRows();
        m_modelEntryAll = model;
        // Clears the cached highest report number, and keeps clearing it on every later change
        // that could move it.
        watchEntryNumbers(model);
    }
    if (!m_modelExternalEntryNumber) {
        // Uses the meta model type, keeps the model's default edit strategy and gets no id
        // generator.
        auto* model = new MXVSqlTableModel(MXVSqlTableModel::TypeMeta, this, db);
        model->setTable(QStringLiteral("external_entry_number"));
        configureColumns(model, {{"number", nullptr, Str, 0}, {"filepath", nullptr, Str, 0}});
        model->select();
        m_modelExternalEntryNumber = model;
    }
}

void MXVDocument::updateEntryListTexts()
{
    // Every report row may change here. Through the model each change would
    // make the later ones slower and each written row would be a transaction of
    // its own; so the new values are computed from one read, each row is
    // written once, all in one transaction, and the report list model reads the
    // result once. The rows go a few hundred at a time, so that the new texts of
    // a long diary are never all in memory at once.
    static const char* const columns[] = {"number",        "progress",          "tests",
                                          "interventions", "special_incidents", "notice"};
    const int columnCount = int(std::size(columns));
    // Rows read and written per pass; this also bounds the html cache below.
    const int chunkRows = 256;
    QSqlDatabase db = *getDatabase();
    struct Change
    {
        QVariant id;
        QStringList columns;
        QStringList values;
    };
    // Forward-only, because each chunk is read once in order and the query need not keep earlier
    // rows.
    QSqlQuery rows(db);
    rows.setForwardOnly(true);
    {
        // A text that starts with a document type is rich text for Qt as well;
        // the few characters stand in for the whole HTML, which is not read.
        QStringList names{QStringLiteral("rowid"), QStringLiteral("id"), QStringLiteral("locked"),
                          QString::fromLatin1(columns[0])};
        // Column 0, number, is read whole; the five text columns go through the CASE.
        for (int c = 1; c < columnCount; ++c)
            names << QStringLiteral("CASE WHEN %1 LIKE '<!doc%' THEN '<!doc' ELSE %1 END")
                         .arg(QString::fromLatin1(columns[c]));
        // Example: the first pass binds the lowest qint64 and reads the first 256 rows by rowid;
        // each later pass binds the last rowid read. The updates below leave rowid alone, so no
        // row is read twice or skipped.
        if (!rows.prepare(QStringLiteral("SELECT %1 FROM entry WHERE rowid > ? ORDER BY rowid LIMIT %2")
                              .arg(names.join(QStringLiteral(", ")))
                              .arg(chunkRows))) {
            qWarning() << "report list:" << rows.lastError().text();
            return;
        }
    }
    // Most texts of a long diary are empty or repeat; each is converted once a chunk.
    QHash<QString, QString> html;
    // Opened only when the first chunk with changes appears. A diary that needs no change writes
    // nothing and opens no transaction.
    std::optional<TransactionGuard> guard;
    // One prepared statement per combination of columns, kept across chunks.
    QHash<QString, QSqlQuery> updates; // by the columns they set
    QList<Change> changes;
    // Ends on a failed read or on a chunk shorter than chunkRows. A full last chunk costs one more
    // read that finds nothing.
    for (qint64 last = std::numeric_limits<qint64>::min();;) {
        rows.bindValue(0, last);
        if (!rows.exec()) {
            qWarning() << "report list:" << rows.lastError().text();
            break;
        }
        int read = 0;
        changes.clear();
        html.clear();
        while (rows.next()) {
            ++read;
            // The values are rowid at 0, id at 1, locked at 2 and number at 3, then the texts from
            // 4 on.
            last = rows.value(0).toLongLong();
            Change change{rows.value(1), {}, {}};
            const QString number = rows.value(3).toString();
            // numberWithDraftSuffix derives the number from the locked flag; only a result that
            // differs is written.
            const QString updated = numberWithDraftSuffix(number, rows.value(2).toBool());
            if (updated != number) {
                change.columns << QString::fromLatin1(columns[0]);
                change.values << updated;
            }
            for (int c = 1; c < columnCount; ++c) {
                const QString text = rows.value(3 + c).toString();
                if (Qt::mightBeRichText(text))
                    continue;
                // Example: fifty rows in one chunk carrying the same note call text2Html once.
                auto it = html.find(text);
                if (it == html.end())
                    it = html.insert(text, text2Html(text));
                change.columns << QString::fromLatin1(columns[c]);
                change.values << *it;
            }
            // A row with nothing to change sends no statement.
            if (!change.columns.isEmpty())
                changes.append(change);
        }
        // Releases the read before the same connection writes.
        rows.finish();
        if (!changes.isEmpty() && !guard)
            guard.emplace(this);
        for (const Change& change : qAsConst(changes)) {
            // Example: the columns number and notice give the key "number,notice" and the
            // statement "UPDATE entry SET number = ?, notice = ? WHERE id = ?". It is reused for
            // every later row that changes the same two columns.
            const QString key = change.columns.join(QLatin1Char(','));
            auto it = updates.find(key);
            if (it == updates.end()) {
                QStringList assignments;
                for (const QString& column : change.columns)
                    assignments << column + QStringLiteral(" = ?");
                it = updates.insert(key, QSqlQuery(db));
                it->prepare(QStringLiteral("UPDATE entry SET %1 WHERE id = ?")
                                .arg(assignments.join(QStringLiteral(", "))));
            }
            // Values are bound in column order, and the id takes the last placeholder, at index
            // values.size().
            for (int i = 0; i < change.values.size(); ++i)
                it->bindValue(i, change.values.at(i));
            it->bindValue(change.values.size(), change.id);
            // A row that cannot be written keeps its old values; the others are written.
            if (!it->exec())
                qWarning() << "SQL-Error:" << it->lastError().text();
        }
        if (read < chunkRows)
            break;
    }
    // Chunks written before a failed read are committed as well.
    if (guard)
        guard->commit();
}

void MXVDocument::loadAddresslistItemModel(int addresslistId)
{
    // One model per address list, kept until deleteModels; a second call for the same list returns
    // at once.
    if (m_addresslistItemModels.contains(addresslistId))
        return;
    auto* model = new MXVSqlTableModel(MXVSqlTableModel::TypeAddresslistItem, this, *getDatabase());
    model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    model->setTable(QStringLiteral("addresslist_item"));
    configureColumns(model, addresslistItemColumns());
    // Example: address list 4 gives "addresslist_id = '4'".
    model->setFilter(QStringLiteral("addresslist_id = '%1'").arg(addresslistId));
    model->select();
    m_addresslistItemModels.insert(addresslistId, model);
    attachIdGenerator(model);
}

MXVSqlTableModel* MXVDocument::modelAddresslistItem(int addresslistId)
{
    loadAddresslistItemModel(addresslistId);
    // The model is built on first use by the call above.
    return m_addresslistItemModels.value(addresslistId);
}

// --- section models ---------------------------------------------------------------------

MXVDocument::SectionRows MXVDocument::sectionRows(EntrySection section)
{
    // section indexes sectionSpecs directly, so it must be a valid EntrySection.
    const SectionSpec& spec = sectionSpecs().at(section);
    SectionRows rows;
    rows.table = QString::fromLatin1(spec.table);
    rows.rowType = spec.rowType;
    // namesCompany follows the type of the company_id column. A section without that column leaves
    // it at its default.
    for (const ColumnSpec& column : spec.columns) {
        if (qstrcmp(column.field, "company_id") == 0)
            rows.namesCompany = column.type == QVariant::Int;
    }
    return rows;
}

void MXVDocument::noteEntryModelsUsed(int entryId)
{
    // m_recentEntryIds runs from least to most recently used, and this moves the report to its
    // end. A report already last is left alone, and removeOne does nothing for a report not yet
    // listed.
    if (m_recentEntryIds.isEmpty() || m_recentEntryIds.last() != entryId) {
        m_recentEntryIds.removeOne(entryId);
        m_recentEntryIds.append(entryId);
    }
}

bool MXVDocument::buildEntryModel(EntrySection section, int entryId)
{
    // false means the model already existed; callers trim the cache only after a new build.
    if (m_entryModels[section].contains(entryId))
        return false;
    const SectionSpec& spec = sectionSpecs().at(section);
    auto* model = new MXVSqlTableModel(spec.modelType, this, *getDatabase());
    // SectionNone sets no code on the model.
    if (spec.sectionCode != MXVSqlTableModel::SectionNone)
        model->setSectionCode(spec.sectionCode);
    model->setEntryId(entryId);
    model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    model->setTable(QString::fromLatin1(spec.table));
    // Example: report 7 in a section with row type 3 gets "entry_id = '7' AND type = '3'". Row
    // type 0 filters by report only.
    QString filter = QStringLiteral("entry_id = '%1'").arg(entryId);
    if (spec.rowType != 0)
        filter += QStringLiteral(" AND type = '%1'").arg(spec.rowType);
    model->setFilter(filter);
    // fieldIndex is asked only after setTable, because it looks up the fields of the table set
    // there.
    model->setSort(model->fieldIndex(QStringLiteral("pos")), Qt::AscendingOrder);
    configureColumns(model, spec.columns);
    model->select();
    m_entryModels[section].insert(entryId, model);
    attachIdGenerator(model);
    return true;
}

void MXVDocument::loadEntryModels(int entryId)
{
    // Marks the report used before building, so the trim below treats it as the most recently
    // used.
    noteEntryModelsUsed(entryId);
    bool built = false;
    // The build comes first in the expression so that it runs for every section. With built first,
    // short-circuit evaluation would skip every build after the first new model.
    for (EntrySection section : kLoadOrder)
        built = buildEntryModel(section, entryId) || built;
    if (built)
        dropUnusedEntryModels();
}

MXVSqlTableModel* MXVDocument::modelEntrySectionOnly(EntrySection section, int entryId)
{
    noteEntryModelsUsed(entryId);
    // Builds only this one section, but still trims the cache when the model was new.
    if (buildEntryModel(section, entryId))
        dropUnusedEntryModels();
    // The model may belong to a report whose other sections are not loaded.
    return m_entryModels[section].value(entryId);
}

QList<MXVDocument::EntrySection> MXVDocument::sectionsWithRows(int entryId, bool* ok)
{
    // One statement over every section table: which tables, and which row
    // types of the shared ones, hold rows of the report.
    const QList<SectionSpec>& specs = sectionSpecs();
    QStringList parts;
    QStringList tables;
    // Each table appears once even when sections share it, which gives one placeholder for each of
    // the twelve distinct tables.
    for (const SectionSpec& spec : specs) {
        const QString table = QString::fromLatin1(spec.table);
        if (tables.contains(table))
            continue;
        tables << table;
        // Example: entry_progress gives "SELECT DISTINCT 'entry_progress', type FROM
        // entry_progress WHERE entry_id = ?". A table of its own gives "SELECT 'entry_attendee', 0
        // WHERE EXISTS (...)", which returns at most one row.
        parts << (spec.rowType != 0
                      ? QStringLiteral("SELECT DISTINCT '%1', type FROM %1 WHERE entry_id = ?").arg(table)
                      : QStringLiteral("SELECT '%1', 0 WHERE EXISTS (SELECT 1 FROM %1 WHERE entry_id = ?)")
                            .arg(table));
    }
    QList<EntrySection> sections;
    QSqlQuery query(*getDatabase());
    query.setForwardOnly(true);
    bool done = query.prepare(parts.join(QStringLiteral(" UNION ALL ")));
    // Placeholders are bound by position, in the order the parts were joined, all to the same
    // report.
    for (int i = 0; done && i < tables.size(); ++i)
        query.bindValue(i, entryId);
    done = done && query.exec();
    // On failure the result is an empty list and *ok is false.
    if (!done)
        qWarning() << "section rows of report" << entryId << ":" << query.lastError().text();
    QSet<QPair<QString, int>> held;
    while (done && query.next())
        held.insert(qMakePair(query.value(0).toString(), query.value(1).toInt()));
    // A section counts when its table and row type came back. Rows of a shared table with a type
    // no section uses are ignored.
    for (int section = 0; section < specs.size(); ++section) {
        const SectionSpec& spec = specs.at(section);
        if (held.contains(qMakePair(QString::fromLatin1(spec.table), spec.rowType)))
            sections << EntrySection(section);
    }
    // ok may be null.
    if (ok)
        *ok = done;
    return sections;
}

bool MXVDocument::isEntryModelInUse(int entryId) const
{
    // A report counts as in use when any of its section models is dirty or watched; such a report
    // is never dropped.
    for (const auto& map : m_entryModels) {
        const MXVSqlTableModel* model = map.value(entryId);
        if (model && (model->isDirty() || model->isWatched()))
            return true;
    }
    return false;
}

void MXVDocument::dropUnusedEntryModels()
{
    // Reports whose models are in use do not count against the limit.
    int unused = 0;
    // Built in the order of m_recentEntryIds, so the oldest unused report comes first.
    QList<int> candidates; // least recently used first
    for (int entryId : qAsConst(m_recentEntryIds)) {
        if (!isEntryModelInUse(entryId)) {
            ++unused;
            candidates.append(entryId);
        }
    }
    // Example: with RecentEntryModelCount N and N + 2 unused reports, the two least recently used
    // candidates lose all their section models and leave the recent list. Reports in use stay,
    // however old.
    for (int i = 0; i < candidates.size() && unused > RecentEntryModelCount; ++i, --unused) {
        const int entryId = candidates.at(i);
        // take removes the entry; deleting the nullptr returned for a section without a model does
        // nothing.
        for (auto& map : m_entryModels)
            delete map.take(entryId);
        m_recentEntryIds.removeOne(entryId);
    }
}

MXVSqlTableModel* MXVDocument::modelEntrySection(EntrySection section, int entryId)
{
    // Loads every section of the report, unlike modelEntrySectionOnly.
    loadEntryModels(entryId);
    return m_entryModels[section].value(entryId);
}

QList<MXVSqlTableModel*> MXVDocument::existingEntryModels(int entryId) const
{
    // Builds nothing and leaves the recent list unchanged; only models already loaded are
    // returned.
    QList<MXVSqlTableModel*> models;
    for (const auto& map : m_entryModels) {
        if (MXVSqlTableModel* model = map.value(entryId))
            models.append(model);
    }
    return models;
}

void MXVDocument::deleteModels()
{
    // Each pointer is nulled so that createModels builds the model again.
    auto drop = [](auto*& model) {
        delete model;
        model = nullptr;
    };
    drop(m_modelMeta);
    drop(m_modelMxv);
    drop(m_modelAddresslist);
    qDeleteAll(m_addresslistItemModels);
    m_addresslistItemModels.clear();
    drop(m_modelCompany1);
    drop(m_modelCompany2);
    drop(m_modelExternalEntryNumber);
    drop(m_modelEntryAll);
    // The cached highest number belonged to the report list model just deleted.
    m_highestEntryNumber = -1;
    for (auto& map : m_entryModels) {
        qDeleteAll(map);
        map.clear();
    }
    m_recentEntryIds.clear();
}

// --- queries over the report list ---------------------------------------------------------

int MXVDocument::getLastEntryRow(int* number, QChar* letter)
{
    // Without a model or without rows the result is -1, number is -1 and letter is null.
    int result = -1;
    int currentNumber = -1;
    QChar currentLetter;
    if (m_modelEntryAll) {
        // Fetches every row first, so rows not yet fetched also compete.
        m_modelEntryAll->fetchAll();
        for (int row = 0; row < m_modelEntryAll->rowCount(); ++row) {
            const int value = getEntryNumberValue(row);
            const QChar rowLetter = getEntryNumberIndexLetter(row);
            bool wins = false;
            // Example: rows numbered 4, 5, 5a and 5b give the row of 5b. A higher number wins; on
            // equal numbers a letter beats none and a later letter beats an earlier one. On a full
            // tie the earlier row is kept.
            if (value > currentNumber)
                wins = true;
            else if (value == currentNumber)
                wins = currentLetter.isNull() ? !rowLetter.isNull()
                                              : (!rowLetter.isNull() && rowLetter > currentLetter);
            if (wins) {
                result = row;
                currentNumber = value;
                currentLetter = rowLetter;
            }
        }
    }
    if (number)
        *number = currentNumber;
    if (letter)
        *letter = currentLetter;
    return result;
}

void MXVDocument::watchEntryNumbers(MXVAllEntryTableModel* model)
{
    // Every change of the report list that can move the highest number goes
    // through one of these signals; the next reader counts again.
    m_highestEntryNumber = -1;
    auto forget = [this]() { m_highestEntryNumber = -1; };
    connect(model, &QAbstractItemModel::modelReset, this, forget);
    connect(model, &QAbstractItemModel::rowsInserted, this, forget);
    connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(model, &QAbstractItemModel::rowsMoved, this, forget);
    connect(model, &QAbstractItemModel::layoutChanged, this, forget);
    // Looked up once here; a change that touches only other columns keeps the cache.
    const int column = model->fieldIndex(QStringLiteral("number"));
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this, column](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                if (column >= topLeft.column() && column <= bottomRight.column())
                    m_highestEntryNumber = -1;
            });
}

int MXVDocument::getMaxEntryNumber()
{
    if (!m_modelEntryAll)
        return 0;
    // fetchAll comes before the cache test. Fetching more rows emits rowsInserted and clears the
    // cache, so rows fetched only now are never left out of a value counted earlier.
    m_modelEntryAll->fetchAll();
    // Reports are appended one after another: counting all of them each time
    // would make a long diary slow to fill.
    if (m_highestEntryNumber >= 0)
        return m_highestEntryNumber;
    // Without rows the result is 0. It is cached too, since only negative values mean unknown.
    int result = 0;
    for (int row = 0; row < m_modelEntryAll->rowCount(); ++row)
        result = qMax(result, getEntryNumberValue(row));
    m_highestEntryNumber = result;
    return result;
}

bool MXVDocument::hasEntriesWithUserId()
{
    if (!m_modelEntryAll)
        return false;
    m_modelEntryAll->fetchAll();
    for (int row = 0; row < m_modelEntryAll->rowCount(); ++row) {
        // One report with a non-empty stored user_id is enough; the value is read in EditRole.
        if (!m_modelEntryAll->dataByRow(row, QStringLiteral("user_id"), Qt::EditRole).toString().isEmpty())
            return true;
    }
    return false;
}
