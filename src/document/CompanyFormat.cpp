/*
 * Holds the two process-wide company display formats and renders a company by one of them from
 * three kinds of input: a column-name map, a model row, or just company, last name and type. Each
 * input becomes a ValueOf callback that gives a field's text, or nothing when the field takes no
 * part. Each entry point picks a Style, and applyFormat1 or applyFormat2 feed the configured
 * fields, in order, through one Builder's first, middle and last calls. The getters and setters
 * read and write g_format1 and g_format2 directly, with no check on the numbers.
 */
#include "document/CompanyFormat.h"

#include <QAbstractItemModel>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSqlTableModel>

#include <functional>
#include <optional>

namespace {

// Field numbers and bracket flags of format 1. When both flags are set, the second and third
// fields share one pair of brackets.
struct Format1
{
    int field1 = CompanyFieldEmpty;
    int field2 = CompanyFieldLastname;
    int field3 = CompanyFieldCompany;
    bool field2InBrackets = false;
    bool field3InBrackets = false;
};

// Format 2 has no bracket flag for its second field: applyFormat2 always passes false for it.
struct Format2
{
    int field1 = CompanyFieldEmpty;
    int field2 = CompanyFieldLastname;
    int field3 = CompanyFieldCompany;
    int field4 = CompanyFieldType;
    bool field3InBrackets = false;
    bool field4InBrackets = false;
};

Format1 g_format1;
Format2 g_format2;

// Keyed by number and kept in ascending order, which companyFieldIndex relies on to return the
// smallest match.
const QMap<int, QString>& fieldNames()
{
    static const QMap<int, QString> names{{CompanyFieldEmpty, QStringLiteral("empty")},
                                          {CompanyFieldType, QStringLiteral("type")},
                                          {CompanyFieldFirstname, QStringLiteral("firstname")},
                                          {CompanyFieldLastname, QStringLiteral("lastname")},
                                          {CompanyFieldCompany, QStringLiteral("company")},
                                          {CompanyFieldStreet, QStringLiteral("street")},
                                          {CompanyFieldPlz, QStringLiteral("plz")},
                                          {CompanyFieldCity, QStringLiteral("city")},
                                          {CompanyFieldTelephone, QStringLiteral("telephone")},
                                          {CompanyFieldTelefax, QStringLiteral("telefax")},
                                          {CompanyFieldMobile, QStringLiteral("mobile")},
                                          {CompanyFieldEmail, QStringLiteral("email")}};
    return names;
}

QString configuredName(int field)
{
    // Field 0 gives empty text here rather than the name "empty"; an unknown number still gives
    // "empty".
    return field == CompanyFieldEmpty ? QString() : companyFieldName(field);
}

// The value of a field, or nothing when the field takes no part at all.
using ValueOf = std::function<std::optional<QString>(int field)>;

// How the three forms differ.
struct Style
{
    QString separator;     // between values
    QString openSeparator; // before the last value inside an open bracket
    QString lastSeparator; // before the last value otherwise
    bool skipEmpty = true; // empty values are left out with their separator
    // In the parts form, a bracket opened by middle is closed even when the last field gives
    // nothing.
    bool partsForm = false;
};

class Builder
{
public:
    Builder(const ValueOf& valueOf, const Style& style) : m_valueOf(valueOf), m_style(style) {}

    // The first field never takes a separator or a bracket. Nothing leaves the result empty.
    void first(int field)
    {
        if (const auto v = m_valueOf(field))
            m_result = *v;
    }

    // A field between the first and the last one; may open a bracket that the
    // last field shares.
    void middle(int field, bool inBrackets, bool lastInBrackets)
    {
        const auto v = m_valueOf(field);
        // A field that takes no part is always skipped; an empty value is skipped only when
        // skipEmpty is set.
        if (!v || (m_style.skipEmpty && v->isEmpty()))
            return;
        if (!m_result.isEmpty())
            m_result += m_style.separator;
        if (inBrackets) {
            m_result += QLatin1Char('(');
            m_open = true;
        }
        m_result += *v;
        // The bracket closes at once unless the last field shares it; then m_open tells last to
        // close it.
        if (inBrackets && !lastInBrackets) {
            m_result += QLatin1Char(')');
            m_open = false;
        }
    }

    void last(int field, bool inBrackets)
    {
        const auto t = m_valueOf(field);
        if (!t) {
            if (m_style.partsForm && m_open)
                m_result += QLatin1Char(')');
            return;
        }
        // With skipEmpty off, an empty last value still gets its separator and brackets. Example:
        // separator " ", last name "L", an empty company in brackets gives "L ()".
        const bool present = !m_style.skipEmpty || !t->isEmpty();
        if (present) {
            if (!m_result.isEmpty())
                m_result += m_open ? m_style.openSeparator : m_style.lastSeparator;
            if (inBrackets && !m_open)
                m_result += QLatin1Char('(');
            m_result += *t;
        }
        // This closes the last field's own bracket or the one middle left open, even when the last
        // value was dropped. Example: the map style with a bracketed last name "L" shared with an
        // empty last field gives "(L)".
        if ((present && inBrackets) || m_open)
            m_result += QLatin1Char(')');
        m_open = false;
    }

    QString result() const { return m_result; }

private:
    // Builder keeps references only, so it must not outlive the ValueOf and Style it was given.
    // The apply functions keep all three inside one call.
    const ValueOf& m_valueOf;
    const Style& m_style;
    QString m_result;
    bool m_open = false;
};

QString applyFormat1(const ValueOf& valueOf, const Style& style)
{
    Builder b(valueOf, style);
    b.first(g_format1.field1);
    b.middle(g_format1.field2, g_format1.field2InBrackets, g_format1.field3InBrackets);
    b.last(g_format1.field3, g_format1.field3InBrackets);
    return b.result();
}

QString applyFormat2(const ValueOf& valueOf, const Style& style)
{
    Builder b(valueOf, style);
    b.first(g_format2.field1);
    b.middle(g_format2.field2, false, false);
    b.middle(g_format2.field3, g_format2.field3InBrackets, g_format2.field4InBrackets);
    b.last(g_format2.field4, g_format2.field4InBrackets);
    return b.result();
}

Style mapStyle(bool lineBreak)
{
    Style s;
    s.separator = QStringLiteral(", ");
    s.openSeparator = QStringLiteral(", ");
    // The line break applies only outside an open bracket. Inside one, openSeparator ", " is used,
    // so a bracket never spans lines.
    s.lastSeparator = lineBreak ? QStringLiteral("\n") : QStringLiteral(" ");
    return s;
}

Style separatorStyle(const QString& separator, bool partsForm)
{
    Style s;
    s.separator = separator;
    // With one or two blanks, the last value inside a shared bracket gets a comma. Example:
    // separator " ", fields "F", "L", "C" with both brackets give "F (L, C)".
    const bool blanks = separator == QLatin1String(" ") || separator == QLatin1String("  ");
    s.openSeparator = blanks ? QLatin1Char(',') + separator : separator;
    s.lastSeparator = separator;
    s.skipEmpty = !partsForm;
    s.partsForm = partsForm;
    return s;
}

ValueOf mapValues(const QMap<QString, QString>& company)
{
    // The map is captured by reference, so the callback is valid only during the call that made
    // it. A missing key gives empty text, which counts as present but empty.
    return [&company](int field) -> std::optional<QString> {
        if (field == CompanyFieldEmpty)
            return std::nullopt;
        return company.value(companyFieldName(field));
    };
}

int columnOf(const QAbstractItemModel* model, const QString& name)
{
    // A QSqlTableModel would also pass the QSqlQueryModel cast, so it is tried first to use
    // fieldIndex.
    if (const auto* table = qobject_cast<const QSqlTableModel*>(model))
        return table->fieldIndex(name);
    if (const auto* query = qobject_cast<const QSqlQueryModel*>(model))
        return query->record().indexOf(name);
    return -1;
}

ValueOf modelValues(const QAbstractItemModel* model, int row)
{
    return [model, row](int field) -> std::optional<QString> {
        if (field == CompanyFieldEmpty)
            return std::nullopt;
        const int column = columnOf(model, companyFieldName(field));
        // A missing column gives empty text, not nothing, so skipEmpty drops it with its
        // separator.
        if (column < 0)
            return QString();
        return model->data(model->index(row, column), Qt::EditRole).toString();
    };
}

ValueOf partValues(const QString& company, const QString& lastname, const QString& type)
{
    // The three strings are captured by reference and are used only within
    // companyDisplayName*FromParts.
    return [&](int field) -> std::optional<QString> {
        switch (field) {
        case CompanyFieldCompany:
            return company;
        case CompanyFieldLastname:
            return lastname;
        case CompanyFieldType:
            return type;
        default:
            // Every other field, first name for example, takes no part, so Builder writes neither
            // its value nor a separator for it.
            return std::nullopt;
        }
    };
}

} // namespace

QString companyFieldName(int field)
{
    return fieldNames().value(field, QStringLiteral("empty"));
}

int companyFieldIndex(const QString& name)
{
    const auto& names = fieldNames();
    // A linear scan in ascending key order. It returns 0 both for "empty" and for unknown names.
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        if (it.value() == name)
            return it.key();
    return CompanyFieldEmpty;
}

int getCompanyOutputFormat1FieldIdx1()
{
    return g_format1.field1;
}
int getCompanyOutputFormat1FieldIdx2()
{
    return g_format1.field2;
}
int getCompanyOutputFormat1FieldIdx3()
{
    return g_format1.field3;
}
bool getCompanyOutputFormat1Field2InBrackets()
{
    return g_format1.field2InBrackets;
}
bool getCompanyOutputFormat1Field3InBrackets()
{
    return g_format1.field3InBrackets;
}
int getCompanyOutputFormat2FieldIdx1()
{
    return g_format2.field1;
}
int getCompanyOutputFormat2FieldIdx2()
{
    return g_format2.field2;
}
int getCompanyOutputFormat2FieldIdx3()
{
    return g_format2.field3;
}
int getCompanyOutputFormat2FieldIdx4()
{
    return g_format2.field4;
}
bool getCompanyOutputFormat2Field3InBrackets()
{
    return g_format2.field3InBrackets;
}
bool getCompanyOutputFormat2Field4InBrackets()
{
    return g_format2.field4InBrackets;
}

// The setters store any number unchecked; companyFieldName later maps unknown ones to "empty".
void setCompanyOutputFormat1FieldIdx1(int field)
{
    g_format1.field1 = field;
}
void setCompanyOutputFormat1FieldIdx2(int field)
{
    g_format1.field2 = field;
}
void setCompanyOutputFormat1FieldIdx3(int field)
{
    g_format1.field3 = field;
}
void setCompanyOutputFormat1Field2InBrackets(bool on)
{
    g_format1.field2InBrackets = on;
}
void setCompanyOutputFormat1Field3InBrackets(bool on)
{
    g_format1.field3InBrackets = on;
}
void setCompanyOutputFormat2FieldIdx1(int field)
{
    g_format2.field1 = field;
}
void setCompanyOutputFormat2FieldIdx2(int field)
{
    g_format2.field2 = field;
}
void setCompanyOutputFormat2FieldIdx3(int field)
{
    g_format2.field3 = field;
}
void setCompanyOutputFormat2FieldIdx4(int field)
{
    g_format2.field4 = field;
}
void setCompanyOutputFormat2Field3InBrackets(bool on)
{
    g_format2.field3InBrackets = on;
}
void setCompanyOutputFormat2Field4InBrackets(bool on)
{
    g_format2.field4InBrackets = on;
}

QString getCompanyOutputFormat1FieldName1()
{
    return configuredName(g_format1.field1);
}
QString getCompanyOutputFormat1FieldName2()
{
    return configuredName(g_format1.field2);
}
QString getCompanyOutputFormat1FieldName3()
{
    return configuredName(g_format1.field3);
}
QString getCompanyOutputFormat2FieldName1()
{
    return configuredName(g_format2.field1);
}
QString getCompanyOutputFormat2FieldName2()
{
    return configuredName(g_format2.field2);
}
QString getCompanyOutputFormat2FieldName3()
{
    return configuredName(g_format2.field3);
}
QString getCompanyOutputFormat2FieldName4()
{
    return configuredName(g_format2.field4);
}

QString companyDisplayName1(const QMap<QString, QString>& company, bool lineBreak)
{
    // An empty map gives empty text before any format runs.
    if (company.isEmpty())
        return QString();
    return applyFormat1(mapValues(company), mapStyle(lineBreak));
}

QString companyDisplayName2(const QMap<QString, QString>& company, bool lineBreak)
{
    if (company.isEmpty())
        return QString();
    return applyFormat2(mapValues(company), mapStyle(lineBreak));
}

QString companyDisplayName1FromModel(const QAbstractItemModel* model, int row, const QString& separator)
{
    if (!model || row < 0)
        return QString();
    return applyFormat1(modelValues(model, row), separatorStyle(separator, false));
}

QString companyDisplayName2FromModel(const QAbstractItemModel* model, int row, const QString& separator)
{
    if (!model || row < 0)
        return QString();
    return applyFormat2(modelValues(model, row), separatorStyle(separator, false));
}

QString companyDisplayName1FromParts(const QString& company, const QString& lastname, const QString& type,
                                     const QString& separator)
{
    // The parts entry points have no guard and always apply the format.
    return applyFormat1(partValues(company, lastname, type), separatorStyle(separator, true));
}

QString companyDisplayName2FromParts(const QString& company, const QString& lastname, const QString& type,
                                     const QString& separator)
{
    return applyFormat2(partValues(company, lastname, type), separatorStyle(separator, true));
}

QString joinWithBrackets(const QString& bracketed, const QString& main, bool lineBreak)
{
    QString result = main;
    // Example: bracketed "C" and main "L" give "L (C)" without lineBreak; with main empty the
    // result is just "C".
    if (bracketed.isEmpty())
        return result;
    if (!main.isEmpty())
        result += lineBreak ? QStringLiteral("\n(") : QStringLiteral(" (");
    result += bracketed;
    if (!main.isEmpty())
        result += QLatin1Char(')');
    return result;
}
