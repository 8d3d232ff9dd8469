/*
 * Builds the preview texts of the two company output formats from a sample list. Each format reads
 * its field numbers and bracket flags from the formatting globals and starts with the first field.
 * The later fields go through shared helpers that pass along one open-bracket flag. A middle field
 * may leave its bracket open for the next field, and the last field closes whatever is still open.
 */
#include "masterdata/CompanyFormatExample.h"

#include "document/CompanyFormat.h"

#include <QCoreApplication>

namespace {
QString sampleText(const QStringList& sample, int field)
{
    // value() gives an empty string for a number outside the sample, so such a field shows
    // nothing.
    return sample.value(field);
}

// The last field of either format: joined to the text so far, opening a
// bracket unless one is open, and closing whatever is open at the end.
void appendLastField(QString& text, bool& open, const QStringList& sample, int field, bool bracket)
{
    if (field != CompanyFieldEmpty) {
        if (!text.isEmpty())
            text += open ? QStringLiteral(",  ") : QStringLiteral("  ");
        if (bracket && !open)
            text += QLatin1Char('(');
        text += sampleText(sample, field);
        open = bracket;
    }
    // Runs even when the last field is empty, so a bracket left open by the middle field is still
    // closed.
    if (open)
        text += QLatin1Char(')');
}

// A middle field that may open a bracket; it closes the bracket again unless
// the next field is bracketed too.
void appendMiddleField(QString& text, bool& open, const QStringList& sample, int field, bool bracket,
                       bool nextBracket)
{
    if (field == CompanyFieldEmpty)
        return;
    if (!text.isEmpty())
        text += QStringLiteral("  ");
    if (bracket) {
        text += QLatin1Char('(');
        open = true;
    }
    text += sampleText(sample, field);
    // Left open when the next field is bracketed too, so appendLastField continues inside the same
    // brackets.
    if (bracket && !nextBracket) {
        text += QLatin1Char(')');
        open = false;
    }
}

QString firstField(const QStringList& sample, int field)
{
    return field != CompanyFieldEmpty ? sampleText(sample, field) : QString();
}
} // namespace

namespace CompanyFormatExample {

QStringList sampleCompany()
{
    const auto tr = [](const char* text) {
        return QCoreApplication::translate("MXVProjectDataWidget", text);
    };
    return {QString(),
            tr("Architekt"),
            tr("Karl"),
            tr("Mustermann"),
            tr("Mustermann & Söhne"),
            tr("Musterstraße. 99"),
            tr("12345"),
            tr("Musterstadt"),
            tr("Tel. 0123-45678"),
            tr("Fax 0123-456789"),
            tr("Mobil 0178-7654321"),
            tr("info@mustermann-soehne.example")};
}

QString format1(const QStringList& sample)
{
    QString text = firstField(sample, getCompanyOutputFormat1FieldIdx1());
    bool open = false;
    appendMiddleField(text, open, sample, getCompanyOutputFormat1FieldIdx2(),
                      getCompanyOutputFormat1Field2InBrackets(), getCompanyOutputFormat1Field3InBrackets());
    appendLastField(text, open, sample, getCompanyOutputFormat1FieldIdx3(),
                    getCompanyOutputFormat1Field3InBrackets());
    return text;
}

QString format2(const QStringList& sample)
{
    QString text = firstField(sample, getCompanyOutputFormat2FieldIdx1());
    bool open = false;
    // Field 2 of format 2 has no brackets.
    appendMiddleField(text, open, sample, getCompanyOutputFormat2FieldIdx2(), false, false);
    appendMiddleField(text, open, sample, getCompanyOutputFormat2FieldIdx3(),
                      getCompanyOutputFormat2Field3InBrackets(), getCompanyOutputFormat2Field4InBrackets());
    appendLastField(text, open, sample, getCompanyOutputFormat2FieldIdx4(),
                    getCompanyOutputFormat2Field4InBrackets());
    return text;
}

} // namespace CompanyFormatExample
