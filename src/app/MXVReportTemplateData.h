#pragma once

#include "platform/ReportData.h"

#include <QString>

class MXVDocument;
class MXVSqlTableModel;

// The open diary as report templates see it. Record sets:
// - "project": the project row, with the pictures "logo" and "logo2";
// - "persons" and "companies": the two company lists;
// - "reports": every report of the report list, in its order;
// - "report": the report the editor shows (no row when it shows none).
// Fields are the tables' column names; dates read "dd.MM.yyyy", times
// "hh:mm", formatted texts as plain text.
class MXVReportTemplateData : public ReportData
{
public:
    // currentReportRow: the editor's row in the report list, -1 for none.
    MXVReportTemplateData(const MXVDocument* document, int currentReportRow);

    int rowCount(const QString& source) const override;
    bool text(const QString& source, int row, const QString& field, QString& value) const override;
    bool image(const QString& source, int row, const QString& field, QImage& picture) const override;

    // A stored value as a template shows it.
    static QString displayText(const QVariant& value);

private:
    // The model behind a record set and the model row of a set row; null when
    // there is no such set.
    MXVSqlTableModel* modelFor(const QString& source, int row, int* modelRow) const;
    int projectRow() const;

    const MXVDocument* m_document;
    int m_currentReportRow;
};
