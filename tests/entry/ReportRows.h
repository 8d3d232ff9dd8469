#pragma once

#include "DiaryFixture.h"

#include <QList>
#include <QString>

// One row of table entry as the report list and calendar tests need it.
struct ReportRow
{
    int id;
    QString number;
    QString date;
    int locked;
    QString userId;
};

// Writes the project row, the reports and the id counter of a small diary.
inline bool insertReports(DiaryFixture& diary, const QList<ReportRow>& reports)
{
    bool ok = diary.isValid() &&
              diary.insert("mxv", {{"id", 1}, {"name", "Neubau"}, {"entrycounter", reports.size()}});
    for (const ReportRow& r : reports)
        ok = ok && diary.insert("entry", {{"id", r.id},
                                          {"number", r.number},
                                          {"inspection_date", r.date},
                                          {"locked", r.locked},
                                          {"user_id", r.userId}});
    return ok && diary.insert("id_generator", {{"id_table", "entry"}, {"id_counter", reports.size()}});
}
