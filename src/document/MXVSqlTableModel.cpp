/*
 * Wraps one SQL table as a Qt table model that converts values by per-column type, shows company
 * and deficiency ids as names, and assigns editor kinds to the columns of each item delegate it
 * creates. Writes go through overridden insert and update hooks: a preset id reaches new rows
 * through primeInsert, null text bound for NOT NULL text columns becomes an empty string, and rows
 * given to overwriteRecord are deleted and inserted anew. After trackChangedRows, edits note their
 * rows, so the select() that follows a successful submitAll re-reads only those rows;
 * submitAllAndFetchAppended can do the same for appended rows without tracking. Helpers that count
 * or scan rows call fetchAll first, so rowCount covers the whole table.
 */
#include "document/MXVSqlTableModel.h"

#include "document/CompanyFormat.h"
#include "document/MXVDocument.h"
#include "document/MXVItemDelegateBase.h"
#include "document/MXVMainWindowInterface.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QDebug>
#include <QIcon>
#include <QMetaMethod>
#include <QPixmap>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {
// Column names resolved with fieldIndex; where a table lacks one, fieldIndex gives -1 and the
// helpers that need it return early.
const QString kId = QStringLiteral("id");
const QString kPos = QStringLiteral("pos");
const QString kCompanyId = QStringLiteral("company_id");
const QString kRelationId = QStringLiteral("relation_id");
// Rows read back alone before the whole table is read again.
const int kRowsReadAloneLimit = 256;

} // namespace

// m_document is null when the parent is not an MXVDocument, and every lookup that needs the
// document then returns an empty result.
MXVSqlTableModel::MXVSqlTableModel(int modelType, QObject* parent, QSqlDatabase db)
    : QSqlTableModel(parent, db), m_document(qobject_cast<MXVDocument*>(parent)), m_modelType(modelType)
{
    // The object name is the section title, which is empty for a model type that sectionName does
    // not list.
    setObjectName(sectionName(modelType));
    // Connected first, so it runs before the document's id generator.
    connect(this, &QSqlTableModel::primeInsert, this, &MXVSqlTableModel::primePresetId);
}

MXVSqlTableModel::~MXVSqlTableModel() = default;

// Maps a model type to its translated section title; any type not listed gives an empty string.
QString MXVSqlTableModel::sectionName(int modelType)
{
    switch (modelType) {
    case TypeWorkforce:
        return tr("Bau-Besetzung");
    case TypeDelay:
        return tr("Verzüge");
    case TypeObstruction:
        return tr("Behinderungen");
    case TypeDeficiency:
        return tr("Mängel");
    case TypeAcceptance:
        return tr("Abnahmen");
    case TypePhoto1:
        return tr("Bilder Leistungsstand");
    case TypePhoto2:
        return tr("Bilder Mängel");
    case TypePhoto3:
        return tr("Bilder Behinderungen");
    case TypeDirective:
        return tr("Weisungen");
    case TypeAuxiliaryService:
        return tr("Zusatzleistungen");
    case TypeConstructionMeasure:
        return tr("Baumaßnahmen");
    case TypeConstructionMaterial:
        return tr("Baustoffe");
    case TypeScheduledDelivery:
        return tr("Übergaben");
    case TypeMeta:
        return tr("Meta");
    case TypeMxv:
        return tr("MXV");
    case TypeAddresslist:
        return tr("Addressliste");
    case TypeCompany1:
        return tr("Firma1");
    case TypeCompany2:
        return tr("Firma2");
    case TypeAddresslistItem:
        return tr("AddresslistEintrag");
    case TypeAttendee:
        return tr("Person");
    case TypeTelephoneNotice:
        return tr("Telefon-Notizen");
    case TypeConcern:
        return tr("Bedenkenanmeldungen");
    case TypeTimeRecording:
        return tr("Zeiterfassung");
    case TypeEquipment:
        return tr("Geräte und Maschinen");
    case TypePhoto4:
        return tr("Bilder Baumaßnahmen");
    case TypePhoto5:
        return tr("Bilder Baustoffe");
    default:
        return QString();
    }
}

// Keyed by the column index found at call time, so the table must already be set; an unknown field
// is stored under -1, which createItemDelegate skips and no valid index ever reaches.
void MXVSqlTableModel::setFieldType(const QString& field, QVariant::Type type)
{
    m_fieldTypes.insert(fieldIndex(field), type);
}

// Keyed by column index like setFieldType; the display type decides what data() shows for
// Qt::DisplayRole in that column.
void MXVSqlTableModel::setFieldDisplayType(const QString& field, int displayType)
{
    m_fieldDisplayTypes.insert(fieldIndex(field), displayType);
}

// Resolves the field to its column, so a field missing from the record gives section -1 and the
// call returns false.
bool MXVSqlTableModel::setHeaderDataByField(const QString& field, Qt::Orientation orientation,
                                            const QVariant& value, int role)
{
    return QSqlQueryModel::setHeaderData(fieldIndex(field), orientation, value, role);
}

// --- delegate --------------------------------------------------------------------

MXVSqlTableModel::DelegateFactory& MXVSqlTableModel::delegateFactory()
{
    // One factory shared by every model in the process; while it is empty, createItemDelegate
    // builds a plain MXVItemDelegateBase.
    static DelegateFactory factory;
    return factory;
}

void MXVSqlTableModel::setDelegateFactory(DelegateFactory factory)
{
    // Replaces the factory for every later createItemDelegate call on any model; delegates already
    // created are not affected.
    delegateFactory() = std::move(factory);
}

QString MXVSqlTableModel::fieldNameAt(int column) const
{
    // Reads the name from the table's record, so a column out of range gives an empty name.
    return record().fieldName(column);
}

// Builds the delegate for one view and assigns editor kinds in three passes: by field type, then
// by display type, then by table and field name. Its two user-edit signals are forwarded through
// this model, so listeners connect once here rather than to each delegate.
MXVItemDelegateBase* MXVSqlTableModel::createItemDelegate(QAbstractItemView* view, int pageIndex)
{
    MXVItemDelegateBase* delegate =
        delegateFactory() ? delegateFactory()(pageIndex, this) : new MXVItemDelegateBase(pageIndex, this);
    delegate->setView(view);
    connect(delegate, &MXVItemDelegateBase::hoursChangedByUser, this,
            &MXVSqlTableModel::slotHoursChangedByUser);
    connect(delegate, &MXVItemDelegateBase::timeRecordingTimeChangedByUser, this,
            &MXVSqlTableModel::slotTimeRecordingTimeChangedByUser);
    // From now on flags() marks Bool columns as user checkable, so check boxes become editable
    // only once a delegate exists.
    m_userCheckable = true;

    // 1. by field type
    for (auto it = m_fieldTypes.cbegin(); it != m_fieldTypes.cend(); ++it) {
        // A negative key comes from a field name that was not in the record when setFieldType was
        // called.
        if (it.key() < 0)
            continue;
        switch (it.value()) {
        case QVariant::Bool:
            delegate->setColumnKind(it.key(), EditorBool);
            break;
        case QVariant::Date:
            delegate->setColumnKind(it.key(), EditorDate);
            break;
        case QVariant::Time:
            delegate->setColumnKind(it.key(), EditorTime);
            break;
        default:
            break;
        }
    }

    // 2. by display type
    static const QMap<int, int> kindByDisplayType = {{DisplayPerson1, EditorPerson},
                                                     {DisplayFirm2Format1, EditorFirm},
                                                     {DisplayFirm2Format2, EditorFirmFormat2},
                                                     {DisplayCheckBox, EditorCheckBox},
                                                     {DisplayPersonOrFirm, EditorPersonOrFirm},
                                                     {DisplayLocation, EditorLocation},
                                                     {DisplayNote, EditorNote},
                                                     {DisplayPhotoFirm, EditorPhotoFirm},
                                                     {DisplayDeficiencyFirm, EditorDeficiencyFirm}};
    for (auto it = m_fieldDisplayTypes.cbegin(); it != m_fieldDisplayTypes.cend(); ++it) {
        // Only display types present in the map get an editor; others, such as minutes or
        // deficiency display, keep whatever the field type gave.
        if (it.key() >= 0 && kindByDisplayType.contains(it.value()))
            delegate->setColumnKind(it.key(), kindByDisplayType.value(it.value()));
    }

    // 3. by table
    auto set = [this, delegate](const char* field, int kind) {
        // Passes the model and the field name, so the delegate resolves the column itself.
        delegate->setFieldKind(this, QString::fromLatin1(field), kind);
    };
    // The table name picks the table-specific assignments; a table not listed here keeps only the
    // first two passes.
    const QString table = tableName();
    if (table == QLatin1String("entry_attendee")) {
        set("comment", EditorAttendeeComment);
    } else if (table == QLatin1String("entry_workforce")) {
        set("comment", EditorWorkforceComment);
        set("person_count", EditorWorkforceNumber);
        set("person_type", EditorWorkforceNumber);
        set("man_hours", EditorWorkforceNumber);
    } else if (table == QLatin1String("entry_task")) {
        set("description", m_sectionCode == SectionAuxiliaryServices ? EditorAuxiliaryService
                           : m_sectionCode == SectionDirectives      ? EditorDirective
                                                                     : EditorText);
    } else if (table == QLatin1String("entry_progress")) {
        // For progress entries the section code picks one editor for the room columns and the
        // description; deficiencies get their own description editor, and sections not listed fall
        // back to plain text.
        int k = EditorText;
        switch (m_sectionCode) {
        case SectionObstructions:
            k = EditorObstruction;
            break;
        case SectionDeficiencies:
            k = EditorDeficiency;
            break;
        case SectionDelays:
            k = EditorDelay;
            break;
        case SectionAcceptances:
            k = EditorAcceptance;
            break;
        default:
            break;
        }
        set("roomname", k);
        set("roombook_number", k);
        set("description", m_sectionCode == SectionDeficiencies ? EditorDeficiencyDescription : k);
        set("date", EditorProgressDate);
        set("image_cnt", EditorImageCount);
    } else if (table == QLatin1String("entry_constructionmeasure")) {
        set("description", EditorConstructionMeasure);
    } else if (table == QLatin1String("entry_constructionmaterial")) {
        set("material", EditorMaterial);
        set("quantity", EditorMaterialQuantity);
        set("unit", EditorMaterialUnit);
        set("process", EditorMaterialProcess);
        set("note", EditorMaterialNote);
        set("conditions", EditorMaterialConditions);
        set("workflow", EditorMaterialWorkflow);
        set("document", EditorDocument);
    } else if (table == QLatin1String("entry_scheduleddelivery")) {
        set("document", EditorDocument);
        set("deliverynumber", EditorDeliveryNumber);
        set("deliveryindex", EditorDeliveryIndex);
        set("comment", EditorDeliveryComment);
    } else if (table == QLatin1String("entry_photo")) {
        set("comment", EditorPhotoComment);
        set("relation_id", EditorPhotoRelation);
    } else if (table == QLatin1String("entry_telephone_notice")) {
        set("description", EditorTelephoneNotice);
    } else if (table == QLatin1String("entry_concern")) {
        set("description", EditorConcern);
    } else if (table == QLatin1String("entry_time_recording")) {
        set("person_count", EditorPersonCount);
        set("person_type", EditorPersonType);
        set("time_from", EditorTimeFromTo);
        set("time_to", EditorTimeFromTo);
        set("breaks", EditorBreaks);
        set("hours", EditorHours);
    } else if (table == QLatin1String("entry_equipment")) {
        set("equipment", EditorEquipmentText);
        set("operating_zone", EditorEquipmentText);
        set("entry_time", EditorEquipmentEntryTime);
        set("exit_time", EditorEquipmentExitTime);
        set("operating_time", EditorEquipmentOperatingTime);
        set("downtime", EditorEquipmentDowntime);
        set("downtime_reasons", EditorEquipmentText);
        set("comment", EditorEquipmentText);
    } else if (table == QLatin1String("company")) {
        // Every listed column of the company table uses the same editor.
        for (const char* field : {"type", "firstname", "lastname", "company", "street", "plz", "city",
                                  "telephone", "telefax", "mobile", "email"})
            set(field, EditorCompanyField);
    }
    return delegate;
}

// Relays the delegate's signal so users of the model need not know which delegate raised it.
void MXVSqlTableModel::slotHoursChangedByUser(QModelIndex index)
{
    emit hoursChangedByUser(index);
}

// Relays the delegate's signal; from is passed on unchanged.
void MXVSqlTableModel::slotTimeRecordingTimeChangedByUser(QModelIndex index, bool from)
{
    emit timeRecordingTimeChangedByUser(index, from);
}

// --- data --------------------------------------------------------------------------

QString MXVSqlTableModel::companyDisplay(int displayType, const QVariant& value) const
{
    // Turns the integer id in value into a name from one of the document's company lists; a
    // missing document, a missing list or an unknown id gives an empty string.
    if (!m_document)
        return QString();
    // A value that is not a number converts to 0 and is looked up as id 0.
    const int id = value.toInt();
    const QString separator = QStringLiteral("  ");
    // rowById loads every row of that list before it searches, so each lookup may read the whole
    // company table.
    auto lookup = [id](MXVSqlTableModel* list) { return list ? list->rowById(id) : -1; };

    switch (displayType) {
    case DisplayPerson1: {
        MXVSqlTableModel* list1 = m_document->modelCompany1();
        const int row = lookup(list1);
        return row >= 0 ? companyDisplayName2FromModel(list1, row, separator) : QString();
    }
    case DisplayFirm2Format1:
    case DisplayPhotoFirm:
    case DisplayDeficiencyFirm: {
        MXVSqlTableModel* list2 = m_document->modelCompany2();
        const int row = lookup(list2);
        return row >= 0 ? companyDisplayName1FromModel(list2, row, separator) : QString();
    }
    case DisplayFirm2Format2: {
        MXVSqlTableModel* list2 = m_document->modelCompany2();
        const int row = lookup(list2);
        return row >= 0 ? companyDisplayName2FromModel(list2, row, separator) : QString();
    }
    // Person list first, then firm list: with id 7 in both lists the person's name is shown, and
    // with id 7 only in the firm list, the firm's name.
    case DisplayPersonOrFirm: {
        MXVSqlTableModel* list1 = m_document->modelCompany1();
        int row = lookup(list1);
        if (row >= 0)
            return companyDisplayName2FromModel(list1, row, separator);
        MXVSqlTableModel* list2 = m_document->modelCompany2();
        row = lookup(list2);
        return row >= 0 ? companyDisplayName2FromModel(list2, row, separator) : QString();
    }
    default:
        return QString();
    }
}

// Treats value as the id of a deficiency entry and reads its description from the deficiency model
// of the entry now shown in the main window's photo panel; without a positive panel entry id, the
// result is empty.
QString MXVSqlTableModel::deficiencyDescription(const QVariant& value) const
{
    if (!m_document || !g_mainWindow)
        return QString();
    const int reportId = g_mainWindow->deficiencyPhotoPanelEntryId();
    if (reportId <= 0)
        return QString();
    MXVSqlTableModel* deficiencies = m_document->modelEntryDfcy(reportId);
    if (!deficiencies)
        return QString();
    const int row = deficiencies->rowById(value.toInt());
    if (row < 0)
        return QString();
    return deficiencies->dataByRow(row, QStringLiteral("description"), Qt::EditRole).toString();
}

// Builds an HTML image tag with the row's thumbnail inlined as base64 JPEG data, so the tooltip
// itself shows the picture; when there is no document or no thumbnail, the tooltip is an empty
// string.
QVariant MXVSqlTableModel::photoToolTip(int row) const
{
    if (!m_document)
        return QString();
    const int imageId = dataByRow(row, QStringLiteral("photo_image_id"), Qt::EditRole).toInt();
    const QPixmap pixmap = m_document->getThumbnailPixmap(imageId);
    if (pixmap.isNull())
        return QString();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "JPG");
    return QStringLiteral("<img src=\"data:image/jpg;base64,") + QString::fromLatin1(bytes.toBase64()) +
           QStringLiteral("\"/>");
}

// Brings a stored value to the column's declared type: null becomes a null of that type, except
// Double, which becomes an invalid QVariant; an unparsable DateTime becomes a null DateTime; other
// values are converted, and one that cannot convert is left as a null of the target type.
QVariant MXVSqlTableModel::convertForField(const QVariant& value, QVariant::Type type)
{
    if (value.isNull())
        return type == QVariant::Double ? QVariant() : QVariant(type);
    if (type == QVariant::DateTime && !value.toDateTime().isValid())
        return QVariant(QVariant::DateTime);
    QVariant converted = value;
    converted.convert(int(type));
    return converted;
}

// Answers a few roles directly, then maps display types to text, then converts display and edit
// values to the declared field type; anything else falls through to QSqlTableModel.
QVariant MXVSqlTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QSqlTableModel::data(index, role);
    const int column = index.column();
    const QString table = tableName();

    switch (role) {
    case Qt::DecorationRole:
        // Only in the progress table: rows whose type field is 4 show a camera icon in column 9.
        if (table == QLatin1String("entry_progress") && column == 9 &&
            dataByRow(index.row(), QStringLiteral("type"), Qt::EditRole).toInt() == 4)
            return QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-camera.png"));
        break;
    case Qt::ToolTipRole:
        if (table == QLatin1String("entry_photo"))
            return photoToolTip(index.row());
        break;
    case Qt::TextAlignmentRole:
        if (fieldType(column) == QVariant::Double)
            return int(Qt::AlignRight);
        break;
    case Qt::BackgroundRole: {
        // QSqlTableModel labels a row pending insertion with "*" and one pending deletion with "!"
        // in the vertical header; those rows get green and red backgrounds until they are
        // submitted.
        const QString mark =
            QSqlTableModel::headerData(index.row(), Qt::Vertical, Qt::DisplayRole).toString();
        if (mark == QLatin1String("*"))
            return QColor(120, 255, 120);
        if (mark == QLatin1String("!"))
            return QColor(255, 120, 120);
        break;
    }
    case Qt::CheckStateRole:
        if (fieldType(column) == QVariant::Bool)
            return QSqlTableModel::data(index, Qt::EditRole).toBool() ? Qt::Checked : Qt::Unchecked;
        break;
    default:
        break;
    }

    const QVariant value = QSqlTableModel::data(index, role);
    const int displayType = fieldDisplayType(column);
    // Location and note columns keep their own text; every other display type replaces the display
    // text.
    if (role == Qt::DisplayRole && displayType != DisplayNone && displayType != DisplayLocation &&
        displayType != DisplayNote) {
        switch (displayType) {
        case DisplayCheckBox:
            // Check box columns show no text beside the box.
            return QString();
        case DisplayMinutes:
            // 0, null and non-numbers show blank; 15 shows "15 min".
            if (value.toInt() == 0)
                return QVariant();
            return value.toString() + tr(" min");
        case DisplayDeficiency:
            return deficiencyDescription(value);
        default:
            return companyDisplay(displayType, value);
        }
    }
    // Conversion applies only to typed columns and only to valid values, so an invalid QVariant
    // from QSqlTableModel passes through unchanged.
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && m_fieldTypes.contains(column) && value.isValid())
        return convertForField(value, fieldType(column));
    return value;
}

// Converts incoming values to the column's declared type before buffering them, then loads all
// rows so helpers that use rowCount see the whole table.
bool MXVSqlTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int column = index.column();
    if (role == Qt::CheckStateRole && fieldType(column) == QVariant::Bool) {
        // Qt::Checked is 2, so only a check state of 2 stores true; anything else stores false.
        const bool ok = QSqlTableModel::setData(index, value.toInt() == Qt::Checked, Qt::EditRole);
        fetchAll();
        return ok;
    }

    // String input is parsed into the target date or time type, and unparsable text becomes a
    // typed null: "12:30" for a Time column becomes a time, "x" becomes a null Time. A DateTime is
    // cut down to its date or its time part.
    QVariant converted = value;
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && m_fieldTypes.contains(column)) {
        const QVariant::Type target = fieldType(column);
        const QVariant::Type source = value.type();
        if (source == QVariant::DateTime && target == QVariant::Date) {
            converted = value.toDateTime().date();
        } else if (source == QVariant::DateTime && target == QVariant::Time) {
            converted = value.toDateTime().time();
        } else if ((source == QVariant::DateTime || source == QVariant::String) &&
                   target == QVariant::DateTime) {
            const QDateTime dt = value.toDateTime();
            converted = dt.isValid() ? QVariant(dt) : QVariant(QVariant::DateTime);
        } else if (source == QVariant::String && target == QVariant::Time) {
            const QTime t = value.toTime();
            converted = t.isValid() ? QVariant(t) : QVariant(QVariant::Time);
        } else if (source == QVariant::String && target == QVariant::Date) {
            const QDate d = value.toDate();
            converted = d.isValid() ? QVariant(d) : QVariant(QVariant::Date);
        } else if (value.isValid() && !value.isNull()) {
            // Other valid, non-null values are converted in place; one that cannot convert ends as
            // a null of the target type.
            converted.convert(int(target));
        } else {
            // Null or invalid input is stored as a null of the column's type.
            converted = QVariant(target);
        }
    }
    const bool ok = QSqlTableModel::setData(index, converted, role);
    fetchAll();
    return ok;
}

// While QSqlTableModel inserts the rows it emits primeInsert, and handlers may call refuseInsert;
// m_insertingRows lets that error be kept for this call only.
bool MXVSqlTableModel::insertRows(int row, int count, const QModelIndex& parent)
{
    m_insertingRows = true;
    m_insertRefusal = QSqlError();
    bool ok = QSqlTableModel::insertRows(row, count, parent);
    m_insertingRows = false;
    if (ok && m_insertRefusal.type() != QSqlError::NoError) {
        // The new rows go again: none may reach the table without an id of its own.
        for (int i = count - 1; i >= 0; --i)
            revertRow(row + i);
        setLastError(m_insertRefusal);
        ok = false;
    }
    m_insertRefusal = QSqlError();
    fetchAll();
    // With manual submit the new rows stay buffered and marked "*", so views are told to repaint
    // their header and cells in green.
    if (ok && editStrategy() == OnManualSubmit && count > 0) {
        emit headerDataChanged(Qt::Vertical, row, row + count - 1);
        emit dataChanged(index(row, 0), index(row + count - 1, columnCount() - 1));
    }
    return ok;
}

bool MXVSqlTableModel::removeRows(int row, int count, const QModelIndex& parent)
{
    // Removed rows leave the model only when the whole table is read again.
    if (count != 0)
        m_readAllAfterSubmit = true;
    // With manual submit the rows stay in the model marked for deletion, so views are told to
    // repaint their header and cells.
    if (count != 0 && editStrategy() == OnManualSubmit) {
        emit headerDataChanged(Qt::Vertical, row, row + count - 1);
        emit dataChanged(index(row, 0), index(row + count - 1, columnCount() - 1));
    }
    const bool ok = QSqlTableModel::removeRows(row, count, parent);
    fetchAll();
    return ok;
}

// Bool columns become checkable only after createItemDelegate has run; photo and row-drop tables
// also accept drops on valid indexes.
Qt::ItemFlags MXVSqlTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QSqlTableModel::flags(index);
    if (fieldType(index.column()) == QVariant::Bool && m_userCheckable)
        result |= Qt::ItemIsUserCheckable;
    if (index.isValid() && (tableName() == QLatin1String("entry_photo") || isRowDropTable(tableName())))
        result |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    result |= Qt::ItemIsDragEnabled;
    return result;
}

// --- row helpers ------------------------------------------------------------------

void MXVSqlTableModel::fetchAll()
{
    // QSqlQueryModel loads rows in batches; looping until nothing is left makes rowCount the full
    // table size.
    while (canFetchMore(QModelIndex()))
        fetchMore(QModelIndex());
}

// Has effect only while insertRows runs; the last error given there cancels every row of that
// call, and outside it the error is ignored.
void MXVSqlTableModel::refuseInsert(const QSqlError& error)
{
    if (m_insertingRows)
        m_insertRefusal = error;
}

// Appends at the true end of the table, which is why all rows are loaded first; returns the new
// row or -1.
int MXVSqlTableModel::appendRecord(const QHash<QString, QVariant>& values)
{
    fetchAll();
    const int row = rowCount();
    return insertRecordAt(row, values) ? row : -1;
}

// m_presetId is read by primePresetId inside insertRow and cleared right after, so later inserts
// without an id get a generated one.
bool MXVSqlTableModel::insertRecordAt(int row, const QHash<QString, QVariant>& values)
{
    // A preset id reaches the primed record before the id generator sees it, so
    // it is kept and does not move the table's counter.
    m_presetId = values.value(kId);
    const bool inserted = insertRow(row);
    m_presetId = QVariant();
    if (!inserted)
        return false;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // An unknown field gives an invalid index, which stops the loop with false while the new
        // row, partly filled, stays in the model.
        const QModelIndex idx = index(row, fieldIndex(it.key()));
        if (!idx.isValid() || !setData(idx, it.value(), Qt::EditRole))
            return false;
    }
    return true;
}

// Refuses rows out of range, tables without an id column, rows whose id is null and values that
// set the id. The field names given are recorded under the row's id, so updateRowInTable later
// writes the row by deleting it and inserting it again.
bool MXVSqlTableModel::overwriteRecord(int row, const QHash<QString, QVariant>& values)
{
    fetchAll();
    const int idColumn = fieldIndex(kId);
    if (row < 0 || row >= rowCount() || idColumn < 0)
        return false;
    const QVariant id = QSqlTableModel::data(index(row, idColumn), Qt::EditRole);
    if (id.isNull() || values.contains(kId))
        return false;
    // Names gathered for the same id add up over several calls until select, revertRow or a
    // successful rewrite removes them.
    QSet<QString>& given = m_rewrittenFields[id.toLongLong()];
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        given.insert(it.key());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QModelIndex idx = index(row, fieldIndex(it.key()));
        if (!idx.isValid())
            return false;
        // A value equal to the one shown would be left out of the write, and
        // the stored text may differ from it (a date without milliseconds):
        // the field is emptied first. A field empty before and after stays
        // out, as it is empty already.
        if (!setData(idx, QVariant(), Qt::EditRole) || !setData(idx, it.value(), Qt::EditRole))
            return false;
    }
    return true;
}

// Non-null values and typed nulls other than String pass unchanged; a null String or an invalid
// value bound for a NOT NULL text column is written as an empty string, so the insert or update is
// not rejected.
QVariant MXVSqlTableModel::valueToWrite(const QString& field, const QVariant& value)
{
    if (!value.isNull() || (value.type() != QVariant::String && value.isValid()))
        return value;
    if (m_notNullTextsTable != tableName()) {
        m_notNullTextsTable = tableName();
        m_notNullTexts.clear();
        QSqlQuery columns(database());
        if (columns.exec(
                QStringLiteral("PRAGMA table_info(%1)")
                    .arg(database().driver()->escapeIdentifier(tableName(), QSqlDriver::TableName)))) {
            while (columns.next()) {
                // SQLite's rule for a column of text affinity.
                const QString type = columns.value(2).toString().toUpper();
                // "VARCHAR(20)" counts as text, "INTEGER" does not, and any type name containing
                // INT is excluded whatever else it contains.
                const bool text =
                    !type.contains(QLatin1String("INT")) &&
                    (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) ||
                     type.contains(QLatin1String("TEXT")));
                if (text && columns.value(3).toBool())
                    m_notNullTexts.insert(columns.value(1).toString());
            }
        }
    }
    return m_notNullTexts.contains(field) ? QVariant(QStringLiteral("")) : value;
}

// Only fields marked generated take part in the statement, so only they are adjusted.
QSqlRecord MXVSqlTableModel::recordToWrite(const QSqlRecord& values)
{
    QSqlRecord record = values;
    for (int i = 0; i < record.count(); ++i) {
        if (record.isGenerated(i))
            record.setValue(i, valueToWrite(record.fieldName(i), record.value(i)));
    }
    return record;
}

// QSqlTableModel calls this for each pending insert when submitting; the record gets the
// empty-text substitution first.
bool MXVSqlTableModel::insertRowIntoTable(const QSqlRecord& values)
{
    return QSqlTableModel::insertRowIntoTable(recordToWrite(values));
}

// Rows without an overwriteRecord entry are updated normally. A recorded row is deleted and
// inserted with only its id and its given fields generated, and the entry is dropped only when
// both steps succeed.
bool MXVSqlTableModel::updateRowInTable(int row, const QSqlRecord& values)
{
    const int idColumn = fieldIndex(kId);
    const auto found = idColumn >= 0 && !m_rewrittenFields.isEmpty()
                           ? m_rewrittenFields.find(values.value(idColumn).toLongLong())
                           : m_rewrittenFields.end();
    if (found == m_rewrittenFields.end())
        return QSqlTableModel::updateRowInTable(row, recordToWrite(values));
    // The row goes and comes again with its id and the fields it was given;
    // the others take the table's defaults, as in a row appended anew.
    QSqlRecord record = values;
    for (int i = 0; i < record.count(); ++i)
        record.setGenerated(i, i == idColumn || found->contains(record.fieldName(i)));
    if (!deleteRowFromTable(row) || !insertRowIntoTable(record))
        return false;
    m_rewrittenFields.erase(found);
    return true;
}

// Drops any overwriteRecord entry for the row's id, so a reverted row is updated normally next
// time.
void MXVSqlTableModel::revertRow(int row)
{
    const int idColumn = fieldIndex(kId);
    if (!m_rewrittenFields.isEmpty() && idColumn >= 0 && row >= 0 && row < rowCount())
        m_rewrittenFields.remove(QSqlTableModel::data(index(row, idColumn), Qt::EditRole).toLongLong());
    QSqlTableModel::revertRow(row);
}

// Connected in the constructor, ahead of the document's id generator. It writes the preset id into
// the primed record and marks it generated, so the INSERT carries it; with no preset id, or no id
// column, the record is left as primed.
void MXVSqlTableModel::primePresetId(int row, QSqlRecord& record)
{
    Q_UNUSED(row);
    if (m_presetId.isNull() || record.indexOf(kId) < 0)
        return;
    record.setValue(kId, m_presetId);
    record.setGenerated(kId, true);
}

// Goes through this model's data(), so field types and display types apply; an unknown field gives
// an invalid QVariant.
QVariant MXVSqlTableModel::dataByRow(int row, const QString& field, int role) const
{
    return data(index(row, fieldIndex(field)), role);
}

QVariant MXVSqlTableModel::dataById(int id, const QString& field, int role)
{
    const int row = rowById(id);
    if (row < 0)
        return QVariant();
    return dataByRow(row, field, role);
}

bool MXVSqlTableModel::setDataByRow(int row, const QString& field, const QVariant& value, int role)
{
    return setData(index(row, fieldIndex(field)), value, role);
}

// Returns false when no row has the id, without touching the model.
bool MXVSqlTableModel::setDataById(int id, const QString& field, const QVariant& value, int role)
{
    const int row = rowById(id);
    if (row < 0)
        return false;
    return setDataByRow(row, field, value, role);
}

// Without tracking, scans the id column row by row. With tracking, it builds an id-to-row map once
// and reuses it until a change invalidates it; for duplicate ids the first row wins, so ids 5, 8,
// 5 give 5 at row 0.
int MXVSqlTableModel::rowById(int id)
{
    fetchAll();
    const int column = fieldIndex(kId);
    if (column < 0)
        return -1;
    const int rows = rowCount();
    if (m_tracksRows) {
        if (!m_idIndexValid) {
            m_rowOfId.clear();
            m_idOfRow.resize(rows);
            for (int row = 0; row < rows; ++row) {
                const int rowId = data(index(row, column), Qt::DisplayRole).toInt();
                m_idOfRow[row] = rowId;
                if (!m_rowOfId.contains(rowId))
                    m_rowOfId.insert(rowId, row);
            }
            m_idIndexValid = true;
        }
        return m_rowOfId.value(id, -1);
    }
    for (int row = 0; row < rows; ++row) {
        if (data(index(row, column), Qt::DisplayRole).toInt() == id)
            return row;
    }
    return -1;
}

// Does its work only once per model. Edits pending before the call were never noted, so a dirty
// model must be read whole after its next submit.
void MXVSqlTableModel::trackChangedRows()
{
    if (m_tracksRows)
        return;
    m_tracksRows = true;
    m_readAllAfterSubmit = isDirty();
    connect(this, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                noteRowsChanged(topLeft.row(), bottomRight.row());
                const int column = fieldIndex(kId);
                if (column >= topLeft.column() && column <= bottomRight.column())
                    noteIdsChanged(topLeft.row(), bottomRight.row());
            });
    connect(this, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        // Rows appended at the end keep every other row where it was. Rows
        // fetched from the table are no change.
        if (m_insertingRows) {
            if (last != rowCount() - 1)
                m_readAllAfterSubmit = true;
            noteRowsChanged(first, last);
        }
        // The id index grows only when rows arrive right after its last row: with 10 rows indexed,
        // fetching rows 10 to 12 extends it, while a row inserted at 3 makes it stale.
        if (m_idIndexValid && first == m_idOfRow.size()) {
            const int column = fieldIndex(kId);
            for (int row = first; row <= last; ++row) {
                const int rowId = data(index(row, column), Qt::DisplayRole).toInt();
                m_idOfRow.append(rowId);
                if (!m_rowOfId.contains(rowId))
                    m_rowOfId.insert(rowId, row);
            }
        } else {
            m_idIndexValid = false;
        }
    });
    // Rows that are removed, moved or reordered change positions, so the noted rows and the id
    // index can no longer be trusted.
    auto moved = [this]() {
        m_readAllAfterSubmit = true;
        m_idIndexValid = false;
    };
    connect(this, &QAbstractItemModel::rowsRemoved, this, moved);
    connect(this, &QAbstractItemModel::rowsMoved, this, moved);
    connect(this, &QAbstractItemModel::layoutChanged, this, moved);
    connect(this, &QAbstractItemModel::modelReset, this, moved);
}

// While select() re-reads noted rows, its own dataChanged signals are ignored. Rows 0 to 255 are
// noted one by one (255 apart), while rows 0 to 256 switch to a full read.
void MXVSqlTableModel::noteRowsChanged(int first, int last)
{
    if (m_readingChangedRows || m_readAllAfterSubmit)
        return;
    // A change over many rows is cheaper read back whole.
    if (last - first >= kRowsReadAloneLimit) {
        m_readAllAfterSubmit = true;
        return;
    }
    for (int row = first; row <= last; ++row)
        m_changedRows.insert(row);
}

// Any noted row whose current id differs from the cached one, or that lies beyond the cache,
// invalidates the whole id index.
void MXVSqlTableModel::noteIdsChanged(int first, int last)
{
    if (!m_idIndexValid)
        return;
    const int column = fieldIndex(kId);
    for (int row = first; row <= last; ++row) {
        if (row >= m_idOfRow.size() ||
            data(index(row, column), Qt::DisplayRole).toInt() != m_idOfRow.at(row)) {
            m_idIndexValid = false;
            return;
        }
    }
}

// Keeps the sort column and order, which submitAllAndFetchAppended checks before it re-reads
// appended rows alone.
void MXVSqlTableModel::setSort(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    QSqlTableModel::setSort(column, order);
}

// Re-reads each row from the table and collects its id. Without a filter that is enough; with one,
// one count query checks that every id still matches it. For ids 40, 41 and 42 the statement ends
// in IN (?,?,?) and the count must be 3, or the caller reads the whole table.
bool MXVSqlTableModel::readAppendedRows(const QList<int>& rows)
{
    QStringList marks;
    QVariantList ids;
    const int idColumn = fieldIndex(kId);
    for (int row : rows) {
        // A row past the end, a failed selectRow or a null id abandons the shortcut.
        if (row >= rowCount() || !selectRow(row))
            return false;
        const QVariant id = data(index(row, idColumn), Qt::EditRole);
        if (id.isNull())
            return false;
        ids << id;
        marks << QStringLiteral("?");
    }
    // Every row read back still belongs to the model's rows.
    if (filter().isEmpty())
        return true;
    QSqlQuery count(database());
    count.setForwardOnly(true);
    if (!count.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE (%2) AND %3 IN (%4)")
                           .arg(database().driver()->escapeIdentifier(tableName(), QSqlDriver::TableName),
                                filter(), database().driver()->escapeIdentifier(kId, QSqlDriver::FieldName),
                                marks.join(QLatin1Char(',')))))
        return false;
    for (int i = 0; i < ids.size(); ++i)
        count.bindValue(i, ids.at(i));
    return count.exec() && count.next() && count.value(0).toInt() == ids.size();
}

// Has three paths: re-read appended rows, re-read noted changed rows, or read the whole table;
// only the full read resets the tracking state.
bool MXVSqlTableModel::select()
{
    // Whatever was given is written, or dropped with the model's changes.
    m_rewrittenFields.clear();
    // Set only by submitAllAndFetchAppended; if the appended rows cannot be confirmed, control
    // falls through to the full read.
    if (m_readingAppendedRows) {
        QList<int> rows = m_changedRows.values();
        std::sort(rows.begin(), rows.end());
        m_changedRows.clear();
        if (readAppendedRows(rows))
            return true;
        // The whole table, as without the shortcut.
    } else if (m_readingChangedRows) {
        // What submitAll wrote, row by row.
        QList<int> rows = m_changedRows.values();
        std::sort(rows.begin(), rows.end());
        m_changedRows.clear();
        // Noted rows now beyond the end are skipped; a failing selectRow fails the whole select.
        for (int row : qAsConst(rows)) {
            if (row < rowCount() && !selectRow(row))
                return false;
        }
        return true;
    }
    const bool ok = QSqlTableModel::select();
    m_changedRows.clear();
    m_readAllAfterSubmit = false;
    m_rowsReadAlone = 0;
    m_idIndexValid = false;
    return ok;
}

bool MXVSqlTableModel::submitAllAndFetchChanged(QString* errorText)
{
    // The full path is taken without tracking, when a full read is already due, or once rows
    // re-read alone since the last full read would pass the limit: 250 earlier plus 10 now gives
    // 260, which is over 256.
    if (!m_tracksRows || m_readAllAfterSubmit || m_rowsReadAlone + m_changedRows.size() > kRowsReadAloneLimit)
        return submitAllAndFetch(errorText);
    // Counted before submitting, so the budget is spent even if the write fails.
    m_rowsReadAlone += m_changedRows.size();
    m_readingChangedRows = true;
    const bool ok = submitAllAndFetch(errorText);
    m_readingChangedRows = false;
    return ok;
}

// With tracking this is the changed-rows path. Without it, only the trailing "*" rows, at most 64,
// are re-read alone, and only if every earlier row has no pending change at column 0 and the sort
// is ascending on a column whose values rise strictly through the appended rows.
bool MXVSqlTableModel::submitAllAndFetchAppended(QString* errorText)
{
    if (m_tracksRows)
        return submitAllAndFetchChanged(errorText);
    fetchAll();
    const int rows = rowCount();
    const int idColumn = fieldIndex(kId);
    // Rows read back alone, at most; more are cheaper read whole.
    const int limit = 64;
    bool alone = m_sortColumn >= 0 && m_sortOrder == Qt::AscendingOrder && idColumn >= 0;
    int firstAppended = rows;
    for (int row = rows - 1; alone && row >= 0; --row) {
        const QString mark = QSqlTableModel::headerData(row, Qt::Vertical, Qt::DisplayRole).toString();
        if (mark != QLatin1String("*"))
            break;
        firstAppended = row;
    }
    alone = alone && firstAppended < rows && rows - firstAppended <= limit;
    // The rows before are as read; the appended ones follow them in sort order.
    for (int row = 0; alone && row < firstAppended; ++row)
        alone = !isDirty(index(row, 0));
    qint64 previous = 0;
    bool hasPrevious = false;
    // Starts at the last row already read, so the appended keys must exceed it: after 17, appended
    // keys 18 and 20 pass, while 15 forces a full read.
    for (int row = qMax(0, firstAppended - 1); alone && row < rows; ++row) {
        const QVariant value = data(index(row, m_sortColumn), Qt::EditRole);
        bool number = false;
        const qint64 key = value.toLongLong(&number);
        alone = !value.isNull() && number && (!hasPrevious || key > previous);
        previous = key;
        hasPrevious = true;
    }
    if (!alone)
        return submitAllAndFetch(errorText);
    // The rows to re-read are handed to select() through m_changedRows, which is emptied again
    // afterwards.
    m_changedRows.clear();
    for (int row = firstAppended; row < rows; ++row)
        m_changedRows.insert(row);
    m_readingAppendedRows = true;
    const bool ok = submitAllAndFetch(errorText);
    m_readingAppendedRows = false;
    m_changedRows.clear();
    return ok;
}

// Compares column 0 of each row's current record and returns the first match, or -1.
int MXVSqlTableModel::rowByFirstColumn(int value)
{
    fetchAll();
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        if (record(row).value(0).toInt() == value)
            return row;
    }
    return -1;
}

QModelIndex MXVSqlTableModel::indexAt(int row, int column) const
{
    return index(row, column);
}

QModelIndex MXVSqlTableModel::indexByField(int row, const QString& field) const
{
    return index(row, fieldIndex(field));
}

// An unknown id gives an invalid index; an unknown field on a found row gives an invalid index
// too.
QModelIndex MXVSqlTableModel::indexById(int id, const QString& field)
{
    const int row = rowById(id);
    if (row < 0)
        return QModelIndex();
    return indexByField(row, field);
}

// Starts from 0, so an empty table, an unknown field or only negative values give 0; ids 3, 9 and
// 4 give 9.
int MXVSqlTableModel::maxOfField(const QString& field)
{
    fetchAll();
    const int column = fieldIndex(field);
    int result = 0;
    if (column < 0)
        return result;
    for (int row = 0; row < rowCount(); ++row)
        result = qMax(result, data(index(row, column), Qt::DisplayRole).toInt());
    return result;
}

int MXVSqlTableModel::maxId()
{
    return maxOfField(kId);
}

int MXVSqlTableModel::maxPos()
{
    return maxOfField(kPos);
}

// All rows are loaded before submitting so every pending change is in the buffer, and again after,
// since the repopulation reads only the first batch. Inside a document transaction the document is
// told about this submit. On failure the error text is logged and passed to errorText when given.
bool MXVSqlTableModel::submitAllAndFetch(QString* errorText)
{
    fetchAll();
    if (m_document && m_document->transactionDepth() > 0)
        m_document->noteSubmitInTransaction(this);
    const bool ok = submitAll();
    if (!ok) {
        const QString error = lastError().text();
        qDebug("SQL-Error: %s\n", error.toLocal8Bit().constData());
        if (errorText)
            *errorText = error;
    }
    fetchAll();
    return ok;
}

// Inserts count rows with one prepared statement, outside the model's buffer, then submits pending
// model changes and re-reads so the new rows appear. Every field is checked before anything runs.
// If a row fails, rows written before it stay in the table.
bool MXVSqlTableModel::appendRows(const QStringList& fields, int count, const RowValues& rowValues)
{
    if (count > 0) {
        QSqlDatabase db = database();
        const QSqlDriver* driver = db.driver();
        QStringList columns;
        QStringList marks;
        for (const QString& field : fields) {
            if (fieldIndex(field) < 0) {
                setLastError(QSqlError(QStringLiteral("no such column: %1").arg(field), QString(),
                                       QSqlError::StatementError));
                return false;
            }
            columns << driver->escapeIdentifier(field, QSqlDriver::FieldName);
            marks << QStringLiteral("?");
        }
        if (m_document && m_document->transactionDepth() > 0)
            m_document->noteSubmitInTransaction(this);
        QSqlQuery insert(db);
        bool ok = insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(driver->escapeIdentifier(tableName(), QSqlDriver::TableName),
                                          columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        // The vector is reused from row to row without clearing, so rowValues should fill every
        // slot each time.
        QVector<QVariant> values(fields.size());
        for (int row = 0; ok && row < count; ++row) {
            rowValues(row, values);
            for (int i = 0; i < values.size(); ++i)
                insert.bindValue(i, valueToWrite(fields.at(i), values.at(i)));
            ok = insert.exec();
        }
        if (!ok) {
            setLastError(insert.lastError());
            qDebug("SQL-Error: %s\n", insert.lastError().text().toLocal8Bit().constData());
            return false;
        }
    }
    return submitAllAndFetch();
}

// Works only when company_id is declared Int through setFieldType. Each id of 1 or more not
// already in ids is added with -1, for the caller to fill with its new id.
void MXVSqlTableModel::collectCompanyIds(QMap<int, int>& ids)
{
    const int column = fieldIndex(kCompanyId);
    if (column < 0 || fieldType(column) != QVariant::Int)
        return;
    fetchAll();
    for (int row = 0; row < rowCount(); ++row) {
        const int id = data(index(row, column), Qt::EditRole).toInt();
        if (id >= 1 && !ids.contains(id))
            ids.insert(id, -1);
    }
}

// Replaces each company id that has a mapping other than -1, then submits; a table without a typed
// company_id column succeeds without writing.
bool MXVSqlTableModel::remapCompanyIds(const QMap<int, int>& ids)
{
    const int column = fieldIndex(kCompanyId);
    if (column < 0 || fieldType(column) != QVariant::Int)
        return true;
    fetchAll();
    for (int row = 0; row < rowCount(); ++row) {
        const int id = data(index(row, column), Qt::EditRole).toInt();
        if (id >= 1 && ids.contains(id) && ids.value(id) != -1)
            setData(index(row, column), ids.value(id), Qt::EditRole);
    }
    return submitAllAndFetch();
}

// Sets relation_id to -1 on matching rows in the buffer; nothing is submitted here.
void MXVSqlTableModel::clearRelation(int relationId)
{
    const int column = fieldIndex(kRelationId);
    if (column < 0)
        return;
    fetchAll();
    for (int row = 0; row < rowCount(); ++row) {
        if (data(index(row, column), Qt::EditRole).toInt() == relationId)
            setData(index(row, column), -1, Qt::EditRole);
    }
}

// Gives every row with this relation, except exceptedRow, the new company in the buffer; pass -1
// to except none.
void MXVSqlTableModel::setCompanyOfRelatedRows(int relationId, int companyId, int exceptedRow)
{
    const int relationColumn = fieldIndex(kRelationId);
    const int companyColumn = fieldIndex(kCompanyId);
    if (relationColumn < 0 || companyColumn < 0)
        return;
    fetchAll();
    for (int row = 0; row < rowCount(); ++row) {
        if (row == exceptedRow)
            continue;
        if (data(index(row, relationColumn), Qt::EditRole).toInt() == relationId)
            setData(index(row, companyColumn), companyId, Qt::EditRole);
    }
}

bool MXVSqlTableModel::isWatched() const
{
    // The model itself never listens to its own dataChanged.
    return isSignalConnected(QMetaMethod::fromSignal(&QAbstractItemModel::dataChanged));
}

void MXVSqlTableModel::blockModelSignals()
{
    // Blocked signals also silence the handlers set up by trackChangedRows, so changes made
    // meanwhile are not noted.
    blockSignals(true);
}

void MXVSqlTableModel::unblockModelSignals()
{
    blockSignals(false);
}
