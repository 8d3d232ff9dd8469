#pragma once

#include <QImage>
#include <QString>

// The data a report template's fields are bound to: named record sets ("project",
// "companies", ...) of rows with named fields. The program hands the renderer
// one of these for the open diary.
class ReportData
{
public:
    virtual ~ReportData() = default;

    // The number of rows of the record set; -1 when there is no such set.
    virtual int rowCount(const QString& source) const = 0;
    // The field of that row as text; false when the set has no such field.
    virtual bool text(const QString& source, int row, const QString& field, QString& value) const = 0;
    // The picture a field stands for (a null image when the row has none);
    // false when the set has no such picture field.
    virtual bool image(const QString& source, int row, const QString& field, QImage& picture) const = 0;
};
