// What a printed daily report contains: its sections in their fixed order,
// each with its reader, label and layout, the separator lines between the
// section groups, and the photo pages after the last section.
#include "print/CBtPrintoutReport.h"

#include "print/CBtTexts.h"

#include <QLocale>

namespace {
using PhotoMap = QMap<int, QList<PrintPhoto>>;

// A section label: the title in the label font.
QList<PrintTextCell> sectionLabel(int textIndex)
{
    return {PrintTextCell(CBtTexts::text(textIndex))};
}
} // namespace

// Builds at most two lines, operating time first; the result is empty when both counts are zero or
// negative, so the equipment label then gets no extra cell. For example, 90 operating minutes and
// 0 downtime minutes give only text(65), then durationText(90), then " Stunden", with no newline.
QString CBtPrintoutReport::equipmentHoursSummary(int operatingMinutes, int downtimeMinutes)
{
    QString summary;
    if (operatingMinutes > 0)
        summary = CBtTexts::text(65) + durationText(operatingMinutes) + QLatin1Char(' ') + tr("Stunden");
    if (downtimeMinutes > 0) {
        // The newline goes only between two parts, so a summary with downtime alone has no leading
        // blank line.
        if (!summary.isEmpty())
            summary += QLatin1Char('\n');
        summary += CBtTexts::text(66) + durationText(downtimeMinutes) + QLatin1Char(' ') + tr("Stunden");
    }
    return summary;
}

void CBtPrintoutReport::addSmallLabelCell(QList<PrintTextCell>& label, const QString& text) const
{
    // Empty text adds no cell, so callers can pass a photo reference or an hours summary without
    // checking it first.
    if (!text.isEmpty())
        label << PrintTextCell(text, smallBodyFont, true);
}

void CBtPrintoutReport::endSectionGroup(QPainter* painter)
{
    // The separator is drawn only if a section printed since the last call. A group whose sections
    // were all empty therefore leaves no line, and two empty groups in a row never draw two lines.
    if (groupPrinted)
        drawGroupSeparator(painter);
    // Reset in every case, so the next group starts out as unprinted.
    groupPrinted = false;
}

void CBtPrintoutReport::composeReport(QPainter* painter)
{
    const int id = currentEntryId;
    PhotoMap photos[5];
    // The photos are read once, before any section. The labels of sections 9, 15, 21 and 25 refer
    // to them, and the photo pages at the end print them.
    get_photo_idents(id, &photos[0], &photos[1], &photos[2], &photos[3], &photos[4]);
    // Categories run from 1 to 5 and map to photos[0] to photos[4]. Progress uses 1, defects 2,
    // invalidities 3, measures 4 and materials 5.
    const auto photoReference = [&](int category) {
        return photoReferenceText(photos[category - 1], category);
    };
    // The layouts of the fitted sections set groupPrinted themselves; the
    // others report whether they printed.
    const auto printed = [this](bool result) {
        // The flag is only ever set here; only endSectionGroup clears it.
        if (result)
            groupPrinted = true;
    };

    {
        ReportColumn text;
        get_weather(id, text);
        printed(printOneColumnSection(painter, sectionLabel(0), text));
    }
    endSectionGroup(painter);

    {
        ReportColumn companies, comments;
        get_attendee(id, companies, comments);
        // The last argument is 0 for most two-column sections, but 2 for measures and 1 for
        // concerns.
        printed(printTwoColumnSection(painter, sectionLabel(6), companies, comments, 0));
    }
    {
        ReportColumn workforce, counts, types, times, breaks, hours;
        double manHours = 0;
        const int persons = get_workforce(id, workforce, counts, types, times, breaks, hours, manHours);
        QList<PrintTextCell> label = sectionLabel(7);
        if (persons > 0)
            addSmallLabelCell(label, CBtTexts::text(8).arg(persons));
        if (manHours > 0)
            addSmallLabelCell(label, CBtTexts::text(50).arg(QLocale().toString(manHours, 'f', 2)));
        printed(printWorkforceSection(painter, label, workforce, counts, types, times, breaks, hours));
    }
    endSectionGroup(painter);

    {
        ReportColumn text;
        get_progress(id, text);
        QList<PrintTextCell> label = sectionLabel(9);
        addSmallLabelCell(label, photoReference(1));
        printed(printRichTextSection(painter, label, text));
    }
    {
        ReportColumn text;
        get_incidents(id, text);
        printed(printRichTextSection(painter, sectionLabel(24), text));
    }
    {
        ReportColumn companies, descriptions;
        get_acceptance(id, companies, descriptions);
        printed(printTwoColumnSection(painter, sectionLabel(13), companies, descriptions, 0));
    }
    endSectionGroup(painter);

    {
        ReportColumn companies, descriptions, dates;
        get_defects(id, companies, descriptions, dates);
        // A fitted section reports a count, and any count above zero counts as printed. The three
        // trailing values add up to 1 here, and in every other fitted section as well
        // (0.42/0.42/0.16 and 0.15/0.15/0.7).
        printed(printFittedSection(painter, CBtTexts::text(15), photoReference(2), companies, descriptions,
                                   dates, 0.2, 0.6, 0.2) > 0);
    }
    {
        ReportColumn companies, descriptions, dates;
        get_advantage(id, companies, descriptions, dates);
        printed(printFittedSection(painter, CBtTexts::text(11), QString(), companies, descriptions, dates,
                                   0.2, 0.6, 0.2) > 0);
    }
    {
        ReportColumn companies, descriptions, dates;
        get_invalidities(id, companies, descriptions, dates);
        printed(printFittedSection(painter, CBtTexts::text(12), photoReference(3), companies, descriptions,
                                   dates, 0.2, 0.6, 0.2) > 0);
    }
    endSectionGroup(painter);

    {
        ReportColumn measures, times;
        get_measures(id, measures, times);
        QList<PrintTextCell> label = sectionLabel(21);
        addSmallLabelCell(label, photoReference(4));
        printed(printTwoColumnSection(painter, label, measures, times, 2));
    }
    {
        ReportColumn companies, descriptions;
        // Type 1 here and type 2 for section 19 read two separate sets of rows from the same task
        // reader.
        get_tasks(id, 1, companies, descriptions);
        printed(printTwoColumnSection(painter, sectionLabel(18), companies, descriptions, 0));
    }
    {
        ReportColumn text;
        get_interventions(id, text);
        printed(printRichTextSection(painter, sectionLabel(23), text));
    }
    endSectionGroup(painter);

    {
        ReportColumn companies, descriptions;
        get_tasks(id, 2, companies, descriptions);
        printed(printTwoColumnSection(painter, sectionLabel(19), companies, descriptions, 0));
    }
    {
        ReportColumn companies, descriptions;
        get_concerns(id, companies, descriptions);
        printed(printTwoColumnSection(painter, sectionLabel(49), companies, descriptions, 1));
    }
    {
        ReportColumn text;
        get_tests(id, text);
        printed(printRichTextSection(painter, sectionLabel(22), text));
    }
    // The telephone notices are read only when the entry's flag is set. A flag query that fails
    // reads as false, so the section is skipped.
    if (get_printStatus4TelephoneNotice(id)) {
        ReportColumn companies, descriptions, times;
        get_telephone_notice(id, companies, descriptions, times);
        printed(printFittedSection(painter, CBtTexts::text(48), QString(), companies, descriptions, times,
                                   0.42, 0.42, 0.16) > 0);
    }
    if (get_printStatus4Notice(id)) {
        ReportColumn text;
        get_notice(id, text);
        printed(printRichTextSection(painter, sectionLabel(47), text));
    }
    endSectionGroup(painter);

    {
        ReportColumn materials;
        get_materials(id, materials);
        QList<PrintTextCell> label = sectionLabel(25);
        addSmallLabelCell(label, photoReference(5));
        printed(printOneColumnSection(painter, label, materials));
    }
    {
        ReportColumn text;
        get_sample(id, text);
        printed(printOneColumnSection(painter, sectionLabel(30), text));
    }
    endSectionGroup(painter);

    {
        ReportColumn plans, dates, recipients;
        get_documents(id, plans, dates, recipients);
        printed(printFittedSection(painter, CBtTexts::text(32), QString(), plans, dates, recipients, 0.15,
                                   0.15, 0.7) > 0);
    }
    endSectionGroup(painter);

    {
        ReportColumn equipment, times, notes;
        int operatingMinutes = 0;
        int downtimeMinutes = 0;
        get_equipment(id, equipment, times, notes, operatingMinutes, downtimeMinutes);
        QList<PrintTextCell> label = sectionLabel(59);
        // The operating and downtime minutes from get_equipment are used only for this label cell.
        addSmallLabelCell(label, equipmentHoursSummary(operatingMinutes, downtimeMinutes));
        printed(printEquipmentSection(painter, label, equipment, times, notes));
    }

    // Each category on pages of its own, after the last section.
    for (int category = 1; category <= 5; ++category)
        printPhotoPages(painter, photos[category - 1], CBtTexts::text(76 + category));
}
