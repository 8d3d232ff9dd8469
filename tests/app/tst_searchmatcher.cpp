/*
 * Checks SearchTermMatcher against QString's own matching. In substring mode the matcher, built
 * with its second argument false, must give what QString::contains gives with case ignored, and
 * with that argument true it must give case-sensitive contains. In whole-word mode, the third
 * argument true, it must give what a QRegExp with \b on both sides of the term finds. The data
 * rows cover umlauts, letters whose case forms are other letters, surrogate pairs, partial and
 * repeated starts, and a long text, and one test walks every code unit of the basic plane.
 */
#include "app/FullTextSearch.h"

#include "TestMain.h"

#include <QRegExp>

// The search term matcher against QString's own comparison: texts with
// umlauts, letters that fold to plain Latin ones, and characters outside the
// basic plane.
class TestSearchMatcher : public QObject
{
    Q_OBJECT

private slots:
    void substringWithoutCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("hit");

        // Each of these differs from its look-alike or its other case form: the Kelvin sign must
        // match k, the long s must match s, the capital sharp s must match ß and final sigma must
        // match Σ. The two Deseret letters are an upper/lower pair stored as surrogate pairs.
        const QString kelvin = QString(QChar(0x212A));
        const QString longS = QString(QChar(0x017F));
        const QString capitalSharpS = QString(QChar(0x1E9E));
        const QString finalSigma = QString(QChar(0x03C2));
        const QString deseretCapital = QString::fromUcs4(U"\U00010400");
        const QString deseretSmall = QString::fromUcs4(U"\U00010428");

        QTest::newRow("plain") << "Bodenplatte betoniert"
                               << "BETON" << true;
        QTest::newRow("at the very end") << "Stahlbeton"
                                         << "beton" << true;
        // The text ends one letter short of the term, so a partial match that runs into the end of
        // the text must not count as a hit.
        QTest::newRow("cut off at the end") << "Stahlbeto"
                                            << "beton" << false;
        QTest::newRow("term longer than text") << "Bet"
                                               << "Beton" << false;
        QTest::newRow("empty text") << ""
                                    << "Beton" << false;
        QTest::newRow("one letter") << "x-Achse"
                                    << "X" << true;
        QTest::newRow("umlaut") << "STÖRUNG im Bauablauf"
                                << "störung" << true;
        QTest::newRow("umlaut is no plain letter") << "Storung"
                                                   << "störung" << false;
        QTest::newRow("sharp s, capital") << "STRA" + capitalSharpS + "E"
                                          << "straße" << true;
        QTest::newRow("sharp s is not ss") << "Strasse"
                                           << "straße" << false;
        QTest::newRow("Kelvin sign in the text") << "300 " + kelvin << "300 k" << true;
        QTest::newRow("Kelvin sign in the term") << "300 k"
                                                 << "300 " + kelvin << true;
        QTest::newRow("long s") << "Maß" + longS << "maßS" << true;
        QTest::newRow("final sigma") << "ΛΟΓΟΣ"
                                     << "λογο" + finalSigma << true;
        QTest::newRow("surrogates in the text") << deseretCapital + "Beton"
                                                << "beton" << true;
        QTest::newRow("surrogates in the term") << "x" + deseretCapital << deseretSmall << true;
        QTest::newRow("html markup") << "<span style=\" font-size:10pt;\">"
                                     << "FONT-SIZE" << true;
        // Naive restarting would miss this hit. The attempt at index 0 matches "be" and then fails
        // on b against t, and the hit starts at index 4, inside the part already looked at.
        QTest::newRow("repeated start") << "bebebeton"
                                        << "beton" << true;
        QTest::newRow("digits") << "Achse 1-12"
                                << "12" << true;
        // The hit lies past 600 units and a surrogate pair, so the matcher must keep its place
        // over a long prefix. The second row's term is one letter longer than what is left of the
        // text.
        const QString longText =
            QString(600, QLatin1Char('x')) + deseretCapital + QStringLiteral("Bodenplatte");
        QTest::newRow("long text") << longText << "BODENPLATTE" << true;
        QTest::newRow("long text, no hit") << longText << "BODENPLATTEN" << false;
    }

    void substringWithoutCase()
    {
        QFETCH(QString, text);
        QFETCH(QString, term);
        QFETCH(bool, hit);
        // This first checks that QString gives the row's result, so each row records QString's
        // behaviour as well as the matcher's.
        QCOMPARE(text.contains(term, Qt::CaseInsensitive), hit);
        QCOMPARE(SearchTermMatcher(term, false, false).matchesText(text), hit);
        // Case-sensitive mode is compared with plain contains rather than with the hit column,
        // because rows such as "umlaut" hit only when case is ignored.
        QCOMPARE(SearchTermMatcher(term, true, false).matchesText(text), text.contains(term));
    }

    // Every letter of the basic plane folds as QString folds it: a term of one
    // letter against itself and its upper and lower case forms.
    void everyLetterFoldsLikeQString()
    {
        QStringList differing;
        // Lone surrogate halves are skipped because on their own they are no character; pairs are
        // covered by the data rows above.
        for (int unit = 1; unit <= 0xFFFF; ++unit) {
            const QChar c(static_cast<char16_t>(unit));
            if (c.isSurrogate())
                continue;
            const QString letter(c);
            // The case forms of one letter can be longer than one unit (ß uppercases to SS), so
            // terms and texts of two letters are tried as well.
            for (const QString& term : {letter, letter.toUpper(), letter.toLower()}) {
                const SearchTermMatcher matcher(term, false, false);
                for (const QString& text : {letter, letter.toUpper(), letter.toLower()}) {
                    // Each mismatch is recorded as U+ and four hex digits, for example U+00DF.
                    if (matcher.matchesText(text) != text.contains(term, Qt::CaseInsensitive))
                        differing << QStringLiteral("U+%1").arg(unit, 4, 16, QLatin1Char('0'));
                }
            }
        }
        // One code point can fail in up to nine term/text pairs, so it is listed once.
        differing.removeDuplicates();
        // Only the first 20 code points go into the failure message, which keeps it readable.
        QVERIFY2(differing.isEmpty(), qPrintable(differing.mid(0, 20).join(QLatin1Char(' '))));
    }

    void wholeWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("hit");

        QTest::newRow("second occurrence is a word") << "Stahlbeton, Beton"
                                                     << "Beton" << true;
        // Underscore, letters such as ö and combining marks all count as word characters, so none
        // of them ends the word.
        QTest::newRow("underscore joins words") << "Beton_Stahl"
                                                << "Beton" << false;
        QTest::newRow("umlaut joins words") << "Betonö"
                                            << "Beton" << false;
        QTest::newRow("digits") << "Achse 12."
                                << "12" << true;
        QTest::newRow("expression") << "Beton C25/30"
                                    << "C\\d+" << true;
        QTest::newRow("alternatives") << "Stahl"
                                      << "Beton|Stahl" << true;
        const QString acute = QString(QChar(0x0301));
        QTest::newRow("combining mark joins words") << "Beton" + acute << "Beton" << false;
        // A term that starts with a non-word character has a boundary before it only if a word
        // character precedes it. The B in "B-12" gives one; the space in " -12" does not.
        QTest::newRow("term starts with a non-word character") << "Achse B-12 Ost"
                                                               << "-12" << true;
        QTest::newRow("no word before a non-word start") << "Achse -12 Ost"
                                                         << "-12" << false;
        QTest::newRow("term with a space") << "Beton C25"
                                           << "Beton C25" << true;
        QTest::newRow("at the very start and end") << "Beton"
                                                   << "Beton" << true;
        QTest::newRow("case is kept") << "beton"
                                      << "Beton" << false;
    }

    void wholeWord()
    {
        QFETCH(QString, text);
        QFETCH(QString, term);
        QFETCH(bool, hit);
        // The term goes into the expression unescaped, so rows such as "expression" and
        // "alternatives" are read as patterns. QRegExp is case sensitive by default, which is why
        // "case is kept" expects no hit.
        const QRegExp expression(QStringLiteral("\\b") + term + QStringLiteral("\\b"));
        QCOMPARE(expression.indexIn(text) != -1, hit);
        // Whole-word mode, with its second argument false, must still give the expression's
        // result, case included.
        QCOMPARE(SearchTermMatcher(term, false, true).matchesText(text), hit);
    }
};

RVZ_TEST_MAIN(TestSearchMatcher)
#include "tst_searchmatcher.moc"
