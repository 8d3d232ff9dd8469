/*
 * Exposes the open document's tables to a report template under five source names, each mapped to
 * a model. The persons, companies and reports sources pass rows through unchanged. The single-row
 * sources project and report accept only row 0, which is translated to the project row or to the
 * report row given at construction. rowCount, text and image all go through modelFor. text passes
 * every value through displayText, which writes dates and times in day.month.year form and turns
 * stored HTML into plain text.
 */
#include "app/MXVReportTemplateData.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTextDocumentFragment>
#include <QTime>

namespace {

const QString kProject = QStringLiteral("project");
const QString kPersons = QStringLiteral("persons");
const QString kCompanies = QStringLiteral("companies");
const QString kReports = QStringLiteral("reports");
const QString kReport = QStringLiteral("report");

} // namespace

MXVReportTemplateData::MXVReportTemplateData(const MXVDocument* document, int currentReportRow)
    : m_document(document), m_currentReportRow(currentReportRow)
{
}

// Prefers the project record whose id is 1. With three rows and id 1 in row 2 the result is 2;
// with no id 1 it falls back to row 0; with no document, no model or no rows it is -1.
int MXVReportTemplateData::projectRow() const
{
    MXVSqlTableModel* project = m_document ? m_document->modelMxv() : nullptr;
    if (!project || project->rowCount() == 0)
        return -1;
    for (int row = 0; row < project->rowCount(); ++row)
        if (project->record(row).value(QStringLiteral("id")).toInt() == 1)
            return row;
    return 0;
}

// modelRow is written even when nullptr is returned. For project and report, any row other than 0
// becomes -1, which every caller treats as out of range.
MXVSqlTableModel* MXVReportTemplateData::modelFor(const QString& source, int row, int* modelRow) const
{
    *modelRow = row;
    if (!m_document)
        return nullptr;
    if (source == kProject) {
        *modelRow = row == 0 ? projectRow() : -1;
        return m_document->modelMxv();
    }
    if (source == kPersons)
        return m_document->modelCompany1();
    if (source == kCompanies)
        return m_document->modelCompany2();
    if (source == kReports)
        return m_document->modelEntryAll();
    if (source == kReport) {
        *modelRow = row == 0 ? m_currentReportRow : -1;
        return m_document->modelEntryAll();
    }
    return nullptr;
}

// -1 marks an unknown source, as opposed to 0 for a known source with no rows. Project and report
// count at most one row.
int MXVReportTemplateData::rowCount(const QString& source) const
{
    int modelRow = 0;
    MXVSqlTableModel* model = modelFor(source, 0, &modelRow);
    if (!model)
        return -1;
    if (source == kProject)
        return projectRow() < 0 ? 0 : 1;
    if (source == kReport)
        return m_currentReportRow >= 0 && m_currentReportRow < model->rowCount() ? 1 : 0;
    return model->rowCount();
}

// Returns false only for an unknown source or field. A known field on a row out of range, such as
// row 1 of project, gives true with an empty value.
bool MXVReportTemplateData::text(const QString& source, int row, const QString& field, QString& value) const
{
    value.clear();
    int modelRow = 0;
    MXVSqlTableModel* model = modelFor(source, row, &modelRow);
    if (!model)
        return false;
    const QSqlRecord record = model->record(modelRow);
    const int column = record.indexOf(field);
    if (column < 0)
        return false;
    if (modelRow >= 0 && modelRow < model->rowCount())
        value = displayText(record.value(column));
    return true;
}

// Only the project's two logo fields count as images, so false means the field is not an image
// field. A missing row or an image id of 0 or less still returns true, with a null image.
bool MXVReportTemplateData::image(const QString& source, int row, const QString& field, QImage& picture) const
{
    picture = QImage();
    if (source != kProject || (field != QLatin1String("logo") && field != QLatin1String("logo2")))
        return false;
    int modelRow = 0;
    MXVSqlTableModel* model = modelFor(source, row, &modelRow);
    if (!model || modelRow < 0)
        return true;
    const QString column =
        field == QLatin1String("logo") ? QStringLiteral("logo_image_id") : QStringLiteral("logo2_image_id");
    const int imageId = model->record(modelRow).value(column).toInt();
    if (imageId > 0)
        picture = m_document->getImagePixmap(imageId).toImage();
    return true;
}

QString MXVReportTemplateData::displayText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.type() == QVariant::Date)
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (value.type() == QVariant::DateTime)
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    if (value.type() == QVariant::Time)
        return value.toTime().toString(QStringLiteral("hh:mm"));
    const QString text = value.toString();
    static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression dateTime(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[T ]\\d{2}:\\d{2}(:\\d{2})?"));
    static const QRegularExpression time(QStringLiteral("^\\d{2}:\\d{2}(:\\d{2})?$"));
    if (date.match(text).hasMatch())
        return QDate::fromString(text, Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy"));
    // left(19) keeps the value up to the seconds, index 10 becomes T so a space separator also
    // parses as ISO, and a 16-character value without seconds gets ":00" to reach 19. Anything
    // after the seconds is dropped, and an unparsable stamp falls through to the later checks.
    if (dateTime.match(text).hasMatch()) {
        QString iso = text.left(19);
        iso[10] = QLatin1Char('T');
        const QDateTime stamp =
            QDateTime::fromString(iso.size() == 16 ? iso + QStringLiteral(":00") : iso, Qt::ISODate);
        if (stamp.isValid())
            return stamp.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    }
    // Only exact hh:mm or hh:mm:ss values match, and left(5) cuts off the seconds.
    if (time.match(text).hasMatch())
        return text.left(5);
    // The report's formatted texts are stored as whole HTML documents.
    if (text.startsWith(QLatin1String("<!DOCTYPE")) || text.startsWith(QLatin1String("<html")))
        return QTextDocumentFragment::fromHtml(text).toPlainText();
    return text;
}
