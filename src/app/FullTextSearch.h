#pragma once

#include <QHash>
#include <QList>
#include <QRegExp>
#include <QSqlDatabase>
#include <QString>
#include <QStringMatcher>
#include <QVariant>
#include <QVector>

#include <array>

class MXVDocument;
class QLocale;

// How the full-text search compares one value with the term: as a substring
// (with or without regard to case) or, for whole words, as the regular
// expression "\b<term>\b" exactly as typed, always case-sensitive. A term that
// is no valid expression finds nothing in whole-word mode.
class SearchTermMatcher
{
public:
    SearchTermMatcher(const QString& term, bool caseSensitive, bool wholeWord);

    bool matchesText(const QString& text) const;
    // The value as text (valueText) matched against the term.
    bool matchesValue(const QVariant& value) const;
    // A value as the search reads it: "Ja"/"Nein" for a flag, dates and times
    // in the default locale's short format, anything else as plain text
    // (numbers with a point as decimal separator).
    static QString valueText(const QVariant& value);
    static QString valueText(const QVariant& value, const QLocale& locale);

private:
    bool containsFolded(const QString& text) const;
    bool containsWord(const QString& text) const;

    QString m_term;
    Qt::CaseSensitivity m_caseSensitivity;
    bool m_wholeWord;
    // The whole-word expression is the term itself between word boundaries:
    // it is matched as the term's occurrences with a boundary on either side.
    bool m_literalWord;
    QRegExp m_wordExpression;
    QStringMatcher m_exactTerm; // the term as it stands, case-sensitive
    // The term case-folded unit by unit, for the case-insensitive substring
    // search; empty where QString's own search is used (empty term, surrogates).
    QVector<ushort> m_foldedTerm;
};

// Counts the hits of a search term in every report of a diary, group by group:
// one hit per field value that matches. The rows are read with read-only
// queries on the diary connection, one pass per table, and each value is
// turned into the type the report editor's models give it before it is matched,
// so the counts are those of the values the user sees. Memory stays flat: only
// the counts per report are kept.
class FullTextSearch
{
public:
    // The groups of fields, in the order the results show them.
    enum Group
    {
        GroupProgress,     // "Bautenstand"
        GroupAttendance,   // "Anwesende"
        GroupDisturbances, // "Störungen"
        GroupNotes,        // "Vermerke"
        GroupWorkflow,     // "Bauablauf"
        GroupMaterials,    // "Baustoffe"
        GroupDeliveries,   // "Planlieferung"
        GroupEquipment,    // "Geräte und Maschinen"
        GroupPhotos,       // "Bilder"
        GroupCount
    };

    using Counts = std::array<int, GroupCount>; // hits per group

    // One report with hits: its id, its row in the report model and its counts.
    struct ReportHits
    {
        int entryId = 0;
        int row = -1;
        Counts counts{};
        int total() const;
    };

    explicit FullTextSearch(const SearchTermMatcher& matcher);

    // The translated label of a group.
    static QString groupLabel(int group);

    // The SELECT statements of the search, one per pass, in the order they run.
    static QStringList statements();

    // Hits per report id over the whole diary; reports without hits are left
    // out. False when a query fails (the counts read so far are kept).
    bool countHits(QSqlDatabase db, QHash<int, Counts>& hits) const;

    // The reports with hits, in the order of the document's report model.
    QVector<ReportHits> run(MXVDocument* document) const;

private:
    struct HitTable;
    bool scan(QSqlDatabase db, HitTable& hits) const;

    struct CompanyNames
    {
        QString lastname;
        QString company;
        QString type;
    };
    bool matchesCompanyId(int id, const QHash<int, CompanyNames>& companies, QHash<int, bool>& known) const;

    SearchTermMatcher m_matcher;
};
