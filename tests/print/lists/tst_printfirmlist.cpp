#include "TestMain.h"

#include "../PrintTestSupport.h"
#include "DesktopRecorder.h"
#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "document/MXVGlobals.h"
#include "print/CBtConfig.h"
#include "print/CBtTexts.h"
#include "print/lists/CBtPrintFirmList.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtMath>

#include <memory>

namespace {
struct Company
{
    int category;
    QString type;
    QString firstname;
    QString lastname;
    QString company;
    QString plz;
    QString city;
    QString email;
    int pos;
};
} // namespace

class TestPrintFirmList : public QObject
{
    Q_OBJECT

    std::unique_ptr<DiaryFixture> diary;
    QTemporaryDir out;
    int nextId = 1;

    void clearCompanies()
    {
        QSqlQuery q(diary->db());
        QVERIFY(q.exec(QStringLiteral("DELETE FROM company")));
    }
    // Columns are NOT NULL: an empty text, never a null one.
    static QString text(const QString& value) { return value.isNull() ? QStringLiteral("") : value; }
    void add(const Company& c)
    {
        QVERIFY(diary->insert(QStringLiteral("company"), {{QStringLiteral("id"), nextId++},
                                                          {QStringLiteral("category"), c.category},
                                                          {QStringLiteral("type"), text(c.type)},
                                                          {QStringLiteral("firstname"), text(c.firstname)},
                                                          {QStringLiteral("lastname"), text(c.lastname)},
                                                          {QStringLiteral("company"), text(c.company)},
                                                          {QStringLiteral("plz"), text(c.plz)},
                                                          {QStringLiteral("city"), text(c.city)},
                                                          {QStringLiteral("email"), text(c.email)},
                                                          {QStringLiteral("pos"), c.pos}}));
    }
    void addMany(int category, int count, const QString& prefix)
    {
        for (int i = 0; i < count; ++i)
            add({category, QStringLiteral("Typ"), QString(), QStringLiteral("%1%2").arg(prefix).arg(i),
                 QStringLiteral("%1 Firma %2").arg(prefix).arg(i), QString(), QString(), QString(), i});
    }

    // Prints into a PDF and returns its path ("" when a message box showed).
    QString printPdf(const QString& name, bool separate, CBtPrintFirmList* printout = nullptr)
    {
        const QString path = out.filePath(name);
        QFile::remove(path);
        FileDialogRecorder dialogs;
        dialogs.enqueue(path);
        DesktopRecorder desktop;
        MessageBoxRecorder boxes;
        std::unique_ptr<CBtPrintFirmList> own;
        if (!printout) {
            own = std::make_unique<CBtPrintFirmList>(nullptr);
            printout = own.get();
        }
        printout->print(separate, true, name, out.path());
        lastCardsPerPage = printout->cardsPerPage();
        return boxes.isEmpty() ? path : QString();
    }

    // Cards per page with the test fonts, measured by one run.
    int cardsPerPage()
    {
        clearCompanies();
        addMany(1, 1, QStringLiteral("P"));
        printPdf(QStringLiteral("probe.pdf"), false);
        return lastCardsPerPage;
    }

    int lastCardsPerPage = 0;

    // A company row with every card text filled, numbered by n.
    void addFullCard(int category, int n, const QString& company, const QString& email)
    {
        QVERIFY(diary->insert(QStringLiteral("company"),
                              {{QStringLiteral("id"), nextId++},
                               {QStringLiteral("category"), category},
                               {QStringLiteral("type"), QStringLiteral("Statik")},
                               {QStringLiteral("firstname"), QStringLiteral("Eva%1").arg(n)},
                               {QStringLiteral("lastname"), QStringLiteral("Kurz%1").arg(n)},
                               {QStringLiteral("company"), company},
                               {QStringLiteral("street"), QStringLiteral("Lindenweg %1").arg(n)},
                               {QStringLiteral("plz"), QStringLiteral("70173")},
                               {QStringLiteral("city"), QStringLiteral("Stuttgart")},
                               {QStringLiteral("telephone"), QStringLiteral("0711 555%1").arg(n)},
                               {QStringLiteral("telefax"), QStringLiteral("0711 666%1").arg(n)},
                               {QStringLiteral("mobile"), QStringLiteral("0171 777%1").arg(n)},
                               {QStringLiteral("email"), email},
                               {QStringLiteral("pos"), n}}));
    }

    // Every card of the PDF whole and in place: each of its words in one of
    // the three columns, none past the content's right edge, none on or below
    // the footer line, none past the page; every card with its four number
    // lines, their labels at the third column; on page 1 nothing drawn right
    // of the content. The columns are those of the run; the content's left
    // and right edges on the page come from page 1's first grey band.
    void verifyCardsInPlace(const QString& pdf, const CBtPrintFirmList& printout, int cards,
                            int* contentLeft = nullptr)
    {
        const QImage first = renderFirstPage(pdf).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!first.isNull());
        const auto grey = [&first](int x, int y) { return qAbs(qGray(first.pixel(x, y)) - 235) <= 3; };
        int bandRow = -1;
        for (int y = 0; y < first.height() && bandRow < 0; ++y) {
            int count = 0;
            for (int x = 0; x < first.width(); ++x)
                count += grey(x, y) ? 1 : 0;
            if (count > first.width() / 2)
                bandRow = y;
        }
        QVERIFY(bandRow >= 0);
        int left = 0;
        while (!grey(left, bandRow))
            ++left;
        int right = first.width() - 1;
        while (!grey(right, bandRow))
            --right;
        ++right; // the first pixel right of the content
        // Nothing drawn right of the content on page 1.
        for (int x = right + 2; x < first.width(); ++x)
            for (int y = 0; y < first.height(); ++y)
                QVERIFY2(qGray(first.pixel(x, y)) > 245,
                         qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));

        // PDF files are laid out at 150 dpi, pages rendered at 150 dpi.
        QVERIFY2(qAbs(right - left - printout.printableWidth) <= 1,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(left).arg(right).arg(printout.printableWidth)));
        const int gap = CBtPrintFirmList::ColumnGap;
        const int x2 = left + printout.column1 + gap;
        const int x3 = x2 + printout.column2 + gap;
        if (contentLeft)
            *contentLeft = left;
        const QList<QPair<int, int>> columns{
            {left, left + printout.column1}, {x2, x2 + printout.column2}, {x3, right}};

        const QList<PdfWord> words = pdfWords(pdf);
        const QSet<QString> footer{QStringLiteral("Fusszeile"), QStringLiteral("Rivuvoroziz"),
                                   QStringLiteral("Harventis"), QStringLiteral("Seite")};
        QMap<int, double> footerTop;
        for (const PdfWord& word : words)
            if (footer.contains(word.text))
                footerTop[word.page] =
                    qMin(footerTop.value(word.page, word.pageSize.height()), word.box.top());
        const double toPixels = 150.0 / 72;
        const double tolerance = 2; // pixels: glyph boxes and rounding
        // The body line: from a card's "Telefon:" line to its "Telefax:" line.
        double telephoneTop = -1;
        double bodyLine = -1;
        for (const PdfWord& word : words) {
            if (word.page == 1 && word.text == QLatin1String("Telefon:") && telephoneTop < 0)
                telephoneTop = word.box.top();
            if (word.page == 1 && word.text == QLatin1String("Telefax:") && bodyLine < 0)
                bodyLine = word.box.top() - telephoneTop;
        }
        QVERIFY(telephoneTop > 0 && bodyLine > 0);
        // The content area ends its height below the first band's top; each
        // card's last line keeps the empty line that ends the card inside it.
        const double contentEnd = (bandRow + printout.contentHeight) / toPixels;
        QMap<QString, int> labels;
        for (const PdfWord& word : words) {
            if (footer.contains(word.text) || word.text.contains(QLatin1Char('/')) ||
                word.text == QLatin1String("Firmenliste"))
                continue;
            const QString where =
                QStringLiteral("'%1' on page %2 at %3,%4..%5,%6 (columns %7/%8/%9, right %10)")
                    .arg(word.text)
                    .arg(word.page)
                    .arg(word.box.left() * toPixels)
                    .arg(word.box.top() * toPixels)
                    .arg(word.box.right() * toPixels)
                    .arg(word.box.bottom() * toPixels)
                    .arg(left)
                    .arg(x2)
                    .arg(x3)
                    .arg(right);
            QVERIFY2(word.box.bottom() <= footerTop.value(word.page, 0),
                     qPrintable(where + " below the footer"));
            QVERIFY2(word.box.bottom() + bodyLine <= contentEnd + tolerance / toPixels,
                     qPrintable(where + QStringLiteral(" and its card's empty line end below the content "
                                                       "area (%1 px)")
                                            .arg(contentEnd * toPixels)));
            QVERIFY2(word.box.right() <= word.pageSize.width() && word.box.bottom() <= word.pageSize.height(),
                     qPrintable(where + " past the page"));
            const double l = word.box.left() * toPixels;
            const double r = word.box.right() * toPixels;
            bool inColumn = false;
            for (const auto& column : columns)
                inColumn = inColumn || (l >= column.first - tolerance && r <= column.second + tolerance);
            QVERIFY2(inColumn, qPrintable(where + " out of its column"));
            if (word.text == QLatin1String("Telefon:") || word.text == QLatin1String("Telefax:") ||
                word.text == QLatin1String("Handy:") || word.text == QLatin1String("E-mail:")) {
                ++labels[word.text];
                QVERIFY2(qAbs(l - x3) <= tolerance + 1, qPrintable(where + " not at the third column"));
            }
        }
        for (const char* label : {"Telefon:", "Telefax:", "Handy:", "E-mail:"})
            QVERIFY2(
                labels.value(QLatin1String(label)) == cards,
                qPrintable(QStringLiteral("%1 %2 times").arg(QLatin1String(label)).arg(labels.value(label))));
        // The columns and their gaps fill the content width.
        QVERIFY2(printout.column1 >= 0 && printout.column2 >= 0 && printout.column3 >= 0 &&
                     x3 + printout.column3 == right,
                 qPrintable(QStringLiteral("%1 %2 %3 in %4")
                                .arg(printout.column1)
                                .arg(printout.column2)
                                .arg(printout.column3)
                                .arg(printout.printableWidth)));
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        pinPrintFonts();
        diary = std::make_unique<DiaryFixture>();
        QVERIFY(diary->isValid());
        QVERIFY(out.isValid());
        // Footer texts, so that the footer line is on every page.
        QVERIFY(diary->insert(QStringLiteral("mxv"),
                              {{QStringLiteral("id"), 1},
                               {QStringLiteral("footer_left"), QStringLiteral("Fusszeile")},
                               {QStringLiteral("footer_center"), QStringLiteral("Rivuvoroziz")},
                               {QStringLiteral("footer_right"), QStringLiteral("Harventis")}}));
        CBtTexts::instance()->reset();
    }
    void cleanupTestCase() { diary.reset(); }
    void init()
    {
        g_companyList1SortField = QStringLiteral("pos");
        g_companyList2SortField = QStringLiteral("pos");
        g_companyListSortOrders[0] = g_companyListSortOrders[1] = Qt::AscendingOrder;
    }

    // The page count is known in advance and the footer agrees with the pages made.
    void pageCount_data()
    {
        QTest::addColumn<int>("persons"); // in cards per page k, plus extra
        QTest::addColumn<int>("personsExtra");
        QTest::addColumn<int>("trades");
        QTest::addColumn<int>("tradesExtra");
        QTest::addColumn<bool>("separate");
        QTest::addColumn<int>("pages"); // in k-independent pages
        QTest::newRow("joined, exactly 2k") << 1 << 0 << 1 << 0 << false << 2;
        QTest::newRow("joined, 2k+1") << 1 << 0 << 1 << 1 << false << 3;
        QTest::newRow("separated, k and k+1") << 1 << 0 << 1 << 1 << true << 3;
        QTest::newRow("separated, 1 and 1") << 0 << 1 << 0 << 1 << true << 2;
        QTest::newRow("joined, 1 and 1") << 0 << 1 << 0 << 1 << false << 1;
        QTest::newRow("separated, firms only") << 0 << 0 << 0 << 2 << true << 1;
    }
    void pageCount()
    {
        QFETCH(int, persons);
        QFETCH(int, personsExtra);
        QFETCH(int, trades);
        QFETCH(int, tradesExtra);
        QFETCH(bool, separate);
        QFETCH(int, pages);
        const int k = cardsPerPage();
        QVERIFY(k > 1);
        clearCompanies();
        addMany(1, persons * k + personsExtra, QStringLiteral("Person"));
        addMany(2, trades * k + tradesExtra, QStringLiteral("Gewerk"));
        const QString pdf = printPdf(QStringLiteral("count.pdf"), separate);
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(pdfPageCount(pdf), pages);
        const QStringList texts = pdfPageTexts(pdf);
        QCOMPARE(texts.size(), pages);
        for (int i = 0; i < pages; ++i)
            QVERIFY2(texts.at(i).contains(QStringLiteral("Seite %1/%2").arg(i + 1).arg(pages)),
                     qPrintable(texts.at(i)));
    }

    // Separated lists: each under its own title, the firms on a page of their own;
    // with firms only the list starts on page 1.
    void separatedTitles()
    {
        clearCompanies();
        add({2, "Rohbau", "", "Huber", "Huber Bau", "12345", "Berg", "", 1});
        QString pdf = printPdf(QStringLiteral("firms.pdf"), true);
        QStringList pages = pdfPageTexts(pdf);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages.at(0).contains(QStringLiteral("Gewerke / Baufirmen")));
        QVERIFY(pages.at(0).contains(QStringLiteral("Huber Bau")));

        add({1, "Bauherr", "Anna", "Meier", "", "", "Tal", "", 1});
        pdf = printPdf(QStringLiteral("both.pdf"), true);
        pages = pdfPageTexts(pdf);
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages.at(0).contains(QStringLiteral("Am Bau beteiligte Personen")));
        QVERIFY(pages.at(0).contains(QStringLiteral("Anna Meier")));
        QVERIFY(!pages.at(0).contains(QStringLiteral("Huber Bau")));
        QVERIFY(pages.at(1).contains(QStringLiteral("Gewerke / Baufirmen")));

        pdf = printPdf(QStringLiteral("joined.pdf"), false);
        pages = pdfPageTexts(pdf);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages.at(0).contains(QStringLiteral("Firmenliste")));
        QVERIFY(pages.at(0).indexOf(QStringLiteral("Anna Meier")) <
                pages.at(0).indexOf(QStringLiteral("Huber Bau")));
    }

    // The card texts: labels, names without a leading blank, a city without a postcode.
    void cardTexts()
    {
        clearCompanies();
        add({1, "Architekt", "", "Meier", "Planbüro", "", "Tal", "m@x.de", 1});
        add({1, "Statiker", "Eva", "Kurz", "Kurz  Ing.", "8000", "Stadt", "", 2});
        const QString pdf = printPdf(QStringLiteral("texts.pdf"), false);
        const QString text = pdfPageTexts(pdf).join(QLatin1Char('\n'));
        QVERIFY(text.contains(QStringLiteral("Meier")));
        QVERIFY(text.contains(QStringLiteral("8000 Stadt")));
        QVERIFY(text.contains(QStringLiteral("Kurz Ing.")));
        QVERIFY(text.contains(QStringLiteral("Eva Kurz")));
        for (const char* label : {"Telefon:", "Telefax:", "Handy:", "E-mail: m@x.de"})
            QVERIFY2(text.contains(QLatin1String(label)), label);

        // The row texts themselves.
        CBtPrintFirmList list(nullptr);
        QVERIFY(list.read_data(1));
        QCOMPARE(list.rows.size(), 2);
        QCOMPARE(list.rows.at(0).size(), int(CBtPrintFirmList::FieldCount));
        QCOMPARE(CBtPrintFirmList::personName(list.rows.at(0)), QStringLiteral("Meier"));
        QCOMPARE(CBtPrintFirmList::placeLine(list.rows.at(0)), QStringLiteral("Tal"));
        QCOMPARE(CBtPrintFirmList::placeLine(list.rows.at(1)), QStringLiteral("8000 Stadt"));
        QCOMPARE(list.rows.at(1).at(CBtPrintFirmList::Company), QStringLiteral("Kurz Ing."));
    }

    // The order: the print order "pos", or the last header sort; an unknown field falls back to "pos".
    void order_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("sortOrder");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("pos") << "pos" << int(Qt::AscendingOrder) << QStringList{"Zorn", "Adler", "Mayr"};
        QTest::newRow("lastname") << "lastname" << int(Qt::AscendingOrder)
                                  << QStringList{"Adler", "Mayr", "Zorn"};
        QTest::newRow("lastname desc")
            << "lastname" << int(Qt::DescendingOrder) << QStringList{"Zorn", "Mayr", "Adler"};
        QTest::newRow("not a column")
            << "pos; DROP TABLE company" << int(Qt::AscendingOrder) << QStringList{"Zorn", "Adler", "Mayr"};
    }
    void order()
    {
        QFETCH(QString, field);
        QFETCH(int, sortOrder);
        QFETCH(QStringList, names);
        clearCompanies();
        add({1, "", "", "Zorn", "", "", "", "", 1});
        add({1, "", "", "Adler", "", "", "", "", 2});
        add({1, "", "", "Mayr", "", "", "", "", 3});
        add({2, "", "", "Firma", "", "", "", "", 0});
        g_companyList1SortField = field;
        g_companyListSortOrders[0] = sortOrder;
        MessageBoxRecorder boxes;
        CBtPrintFirmList list(nullptr);
        QVERIFY(list.read_data(0));
        QStringList read;
        for (const QStringList& row : qAsConst(list.rows))
            read << row.at(CBtPrintFirmList::Lastname);
        QCOMPARE(read, names + QStringList{"Firma"});
        QVERIFY(boxes.isEmpty());
        QCOMPARE(diary->count(QStringLiteral("company")), 4);

        // The printed order is the same.
        const QString text = pdfPageTexts(printPdf(QStringLiteral("order.pdf"), false)).join(QString());
        QVERIFY2(text.indexOf(names.at(0)) < text.indexOf(names.at(1)), qPrintable(text));
        QVERIFY(text.indexOf(names.at(1)) < text.indexOf(names.at(2)));
    }

    // The column widths: start widths, widened to the widest texts.
    void columnWidths()
    {
        QImage image(2000, 100, QImage::Format_RGB32);
        QPainter painter(&image);
        CBtPrintFirmList list(nullptr);
        list.rows = {QStringList{"a", "", "b", "c", "", "", "", "", "", "", ""}};
        list.computeColumnWidths(&painter, 1000);
        QCOMPARE(list.column1, 200);
        QCOMPARE(list.column2, 370);
        QCOMPARE(list.column3, 1000 - 60 - 200 - 370);

        list.rows[0][CBtPrintFirmList::Company] = QString(60, QLatin1Char('W'));
        painter.setFont(list.cardBoldFont);
        const int m1 = CBtPrintout::textExtent(&painter, QStringLiteral("a")).width();
        const int m2 = CBtPrintout::textExtent(&painter, list.rows[0][CBtPrintFirmList::Company]).width();
        QVERIFY(m2 > 370);
        // Each column gets its widest text plus a third of the rest; the gaps
        // come off the width.
        list.computeColumnWidths(&painter, 1000);
        QVERIFY(list.column2 > m2);
        QCOMPARE(list.column2 - m2, list.column1 - m1);
        QVERIFY(list.column1 + list.column2 + list.column3 + 60 <= 1000);
        QVERIFY(list.column1 + list.column2 + list.column3 + 60 >= 998);
        // Too narrow for the widest texts: the narrow columns keep theirs, the
        // wide one gets the rest and its texts wrap; the columns end at the width.
        list.computeColumnWidths(&painter, 300);
        QCOMPARE(list.column1, m1);
        QVERIFY(list.column2 < m2);
        QVERIFY(list.column3 >= 0);
        QCOMPARE(list.column1 + list.column2 + list.column3 + 60, 300);
    }

    // A font so large that no card fits: one card per page, clipped, no crash.
    void hugeFont()
    {
        clearCompanies();
        addMany(1, 3, QStringLiteral("Riese"));
        CBtPrintFirmList printout(nullptr);
        printout.cardFont.setPointSize(150);
        printout.cardBoldFont.setPointSize(150);
        const QString pdf = printPdf(QStringLiteral("huge.pdf"), false, &printout);
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(lastCardsPerPage, 1);
        QCOMPARE(pdfPageCount(pdf), 3);
    }

    // A too-long e-mail address breaks inside the third column: all of it is
    // printed, nothing past the content's right edge.
    void longEmail()
    {
        clearCompanies();
        const QString mail = QString(90, QLatin1Char('m')) + QStringLiteral("@x.de");
        add({1, "Typ", "", "Lang", "", "", "", mail, 1});
        CBtPrintFirmList printout(nullptr);
        const QString pdf = printPdf(QStringLiteral("mail.pdf"), false, &printout);
        QVERIFY(!pdf.isEmpty());
        verifyCardsInPlace(pdf, printout, 1);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(pdfJoinedText(pdf).contains(QStringLiteral("E-mail:") + mail));
        QMap<QString, double> lineTops;
        int mailLines = 0;
        for (const PdfWord& word : pdfWords(pdf)) {
            lineTops.insert(word.text, word.box.top());
            mailLines += word.text.startsWith(QLatin1Char('m')) ? 1 : 0;
        }
        QVERIFY2(mailLines >= 2, qPrintable(QString::number(mailLines)));
        // Empty street and place texts still take their lines: the labels do not overprint.
        QVERIFY(lineTops.value(QStringLiteral("Telefon:")) < lineTops.value(QStringLiteral("Telefax:")));
        QVERIFY(lineTops.value(QStringLiteral("Telefax:")) < lineTops.value(QStringLiteral("Handy:")));
        QVERIFY(lineTops.value(QStringLiteral("Handy:")) < lineTops.value(QStringLiteral("E-mail:")));
    }

    // The rule under a card's heading band runs clear of the heading and of
    // the address and telephone lines below it, at every body font size.
    void ruleClearOfText_data()
    {
        QTest::addColumn<int>("pointSize"); // 0: the print settings' font
        QTest::newRow("print settings font") << 0;
        QTest::newRow("large font") << 16;
    }
    void ruleClearOfText()
    {
        QFETCH(int, pointSize);
        clearCompanies();
        add({2, "Rohbau", "Anna", "Meier", "Planbüro", "70173", "Stuttgart", "", 1});
        QSqlQuery q(diary->db());
        QVERIFY(q.prepare(QStringLiteral("UPDATE company SET street = ?, telephone = ?")));
        q.addBindValue(QStringLiteral("Weg 38"));
        q.addBindValue(QStringLiteral("0711 123"));
        QVERIFY(q.exec());
        CBtPrintFirmList printout(nullptr);
        if (pointSize > 0) {
            printout.cardFont.setPointSize(pointSize);
            printout.cardBoldFont.setPointSize(pointSize);
        }
        const QString pdf = printPdf(QStringLiteral("rule.pdf"), false, &printout);
        QVERIFY(!pdf.isEmpty());
        const QImage page = renderFirstPage(pdf).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!page.isNull());
        const auto dark = [&page](int x, int y) { return qGray(page.pixel(x, y)) < 160; };

        // The heading band: the first rows mostly of its light grey.
        const auto bandRow = [&page](int y) {
            int grey = 0;
            for (int x = 0; x < page.width(); ++x)
                grey += qAbs(qGray(page.pixel(x, y)) - 235) <= 3 ? 1 : 0;
            return grey > page.width() / 2;
        };
        int bandBottom = -1;
        for (int y = 0; y < page.height() && bandBottom < 0; ++y) {
            if (!bandRow(y))
                continue;
            int end = y;
            while (end + 1 < page.height() && bandRow(end + 1))
                ++end;
            bandBottom = end;
        }
        QVERIFY(bandBottom > 0);
        // The rule: the first rows below the band dark across most of the page.
        const auto ruleRow = [&](int y) {
            int ink = 0;
            for (int x = 0; x < page.width(); ++x)
                ink += dark(x, y) ? 1 : 0;
            return ink > page.width() / 2;
        };
        int ruleTop = bandBottom + 1;
        while (ruleTop < page.height() && !ruleRow(ruleTop))
            ++ruleTop;
        QVERIFY2(ruleTop < bandBottom + 40, qPrintable(QString::number(ruleTop - bandBottom)));
        int ruleBottom = ruleTop;
        while (ruleRow(ruleBottom + 1))
            ++ruleBottom;

        // The words' boxes, in pixels of the page as rendered.
        const QString boxes = QString::fromUtf8(
            runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
        const QRegularExpression word(
            QStringLiteral("xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"([-\\d.]+)\" "
                           "yMax=\"([-\\d.]+)\">([^<]*)</word>"));
        const double pixelsPerPoint = 150.0 / 72; // pages are rendered at 150 dpi
        QMap<QString, QRect> words;
        for (auto it = word.globalMatch(boxes); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            words.insert(m.captured(5), QRect(QPoint(qFloor(m.captured(1).toDouble() * pixelsPerPoint),
                                                     qFloor(m.captured(2).toDouble() * pixelsPerPoint)),
                                              QPoint(qCeil(m.captured(3).toDouble() * pixelsPerPoint),
                                                     qCeil(m.captured(4).toDouble() * pixelsPerPoint))));
        }
        for (const char* heading : {"Rohbau", "Planbüro", "Meier"}) {
            const QRect box = words.value(QString::fromUtf8(heading));
            QVERIFY2(box.isValid(), heading);
            // No ink of the heading reaches the rule.
            for (int x = box.left(); x <= box.right(); ++x)
                QVERIFY2(!dark(x, ruleTop - 1), heading);
        }
        for (const char* below : {"Weg", "Telefon:"}) {
            const QRect box = words.value(QLatin1String(below));
            QVERIFY2(box.isValid(), below);
            // The rule lies above the line's text ...
            QVERIFY2(ruleBottom < box.top(), qPrintable(QStringLiteral("%1: rule %2..%3, text from %4")
                                                            .arg(QLatin1String(below))
                                                            .arg(ruleTop)
                                                            .arg(ruleBottom)
                                                            .arg(box.top())));
            // ... and a blank row parts it from the ink of the text.
            bool blank = true;
            for (int x = box.left(); x <= box.right(); ++x)
                blank = blank && !dark(x, ruleBottom + 1);
            QVERIFY2(blank, below);
            int inked = 0;
            for (int y = ruleBottom + 1; y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    inked += dark(x, y) ? 1 : 0;
            QVERIFY2(inked > 0, below);
        }
        // The rule runs unbroken from the card's left edge to the right margin.
        const QRect type = words.value(QStringLiteral("Rohbau"));
        int x = type.left() + 2;
        while (x < page.width() && dark(x, ruleTop))
            ++x;
        QVERIFY2(x > page.width() * 3 / 4, qPrintable(QString::number(x)));
    }

    // A long company name wraps inside its grey band, which grows with it;
    // every card keeps the lines of its three columns, and nothing is drawn
    // past the content's right edge.
    void longCompanyName_data()
    {
        QTest::addColumn<QString>("name");
        const QString words = longCompanyWords();
        QCOMPARE(words.size(), 201);
        QTest::newRow("20 characters") << QStringLiteral("Huber Hochbau Gmbh A");
        QTest::newRow("77 characters") << words.left(77);
        QTest::newRow("120 characters") << words.left(120);
        QTest::newRow("128 characters") << words.left(128);
        QTest::newRow("201 characters") << words;
        const QString unbroken = QString(words).remove(QLatin1Char(' ')).repeated(2).left(201);
        QTest::newRow("201 characters, no blank") << unbroken;
    }
    void longCompanyName()
    {
        QFETCH(QString, name);
        name = name.simplified();
        clearCompanies();
        addFullCard(1, 0, name, QStringLiteral("info@huber-hochbau.de"));
        for (int i = 1; i < 12; ++i)
            addFullCard(i % 2 + 1, i, QStringLiteral("Planbüro %1").arg(i),
                        QStringLiteral("p%1@plan.de").arg(i));
        CBtPrintFirmList printout(nullptr);
        const QString pdf = printPdf(QStringLiteral("longname.pdf"), false, &printout);
        QVERIFY(!pdf.isEmpty());
        int left = 0;
        verifyCardsInPlace(pdf, printout, 12, &left);
        if (QTest::currentTestFailed())
            return;
        // The whole name, in its order.
        const QString joined = pdfJoinedText(pdf);
        QVERIFY2(joined.contains(QString(name).remove(QLatin1Char(' '))), qPrintable(joined.left(600)));

        // The name's lines lie in the first card's band.
        const QImage page = renderFirstPage(pdf).convertToFormat(QImage::Format_RGB32);
        const int bandX = left + printout.column1 + CBtPrintFirmList::ColumnGap / 2;
        const QList<PdfWord> words = pdfWords(pdf);
        double firstNumbers = -1;
        for (const PdfWord& word : words)
            if (word.page == 1 && word.text == QLatin1String("Telefon:") && firstNumbers < 0)
                firstNumbers = word.box.top();
        const double toPixels = 150.0 / 72;
        int nameLines = 0;
        double lastTop = -1;
        for (const PdfWord& word : words) {
            if (word.page != 1 || word.box.top() > firstNumbers || word.text.size() < 4 ||
                !name.contains(word.text))
                continue;
            if (word.box.top() > lastTop + 1) {
                ++nameLines;
                lastTop = word.box.top();
            }
            for (int y = qCeil(word.box.top() * toPixels) + 1; y < qFloor(word.box.bottom() * toPixels) - 1;
                 ++y)
                QVERIFY2(
                    qAbs(qGray(page.pixel(bandX, y)) - 235) <= 3,
                    qPrintable(QStringLiteral("'%1': no band at %2,%3").arg(word.text).arg(bandX).arg(y)));
        }
        QVERIFY2(nameLines >= 1, qPrintable(name));
        if (name.size() > 100)
            QVERIFY2(nameLines >= 2, qPrintable(QString::number(nameLines)));
    }

    // Any text of a card, 200 characters without a blank, breaks inside its
    // column: every card stays in place, nothing is drawn past the margins,
    // and the whole text is printed.
    void longWordInEveryCardText_data()
    {
        QTest::addColumn<QString>("column");
        for (const char* column : {"type", "company", "firstname", "lastname", "street", "plz", "city",
                                   "telephone", "telefax", "mobile", "email"})
            QTest::newRow(column) << QString::fromLatin1(column);
    }
    void longWordInEveryCardText()
    {
        QFETCH(QString, column);
        const QString word = unbrokenCompanyName(201).remove(QLatin1Char('-'));
        QCOMPARE(word.size(), 200);
        clearCompanies();
        for (int i = 0; i < 3; ++i)
            addFullCard(i % 2 + 1, i, QStringLiteral("Planbüro %1").arg(i),
                        QStringLiteral("p%1@plan.de").arg(i));
        QSqlQuery q(diary->db());
        QVERIFY(q.prepare(QStringLiteral("UPDATE company SET %1=:word WHERE id=(SELECT MIN(id) FROM company)")
                              .arg(column)));
        q.bindValue(QStringLiteral(":word"), word);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QCOMPARE(q.numRowsAffected(), 1);

        CBtPrintFirmList printout(nullptr);
        const QString pdf = printPdf(QStringLiteral("longword.pdf"), false, &printout);
        QVERIFY(!pdf.isEmpty());
        verifyCardsInPlace(pdf, printout, 3);
        if (QTest::currentTestFailed())
            return;
        const QStringList past = wordsPastMargins(pdfWords(pdf));
        QVERIFY2(past.isEmpty(), qPrintable(past.join(QLatin1Char('\n'))));
        QCOMPARE(pdfJoinedText(pdf).count(word), 1);
    }

    // At every print font size the cards that a page takes end, with their
    // closing empty line, inside the content area and above the footer line:
    // the pages are counted with the room of the rule under each heading band.
    void fontSizes_data()
    {
        QTest::addColumn<int>("pointSize");
        for (int size : {7, 8, 9, 11, 12, 14})
            QTest::addRow("%d pt", size) << size;
    }
    void fontSizes()
    {
        QFETCH(int, pointSize);
        CBtConfig* config = CBtConfig::instance();
        const QFont saved = config->bodyFont;
        const auto restore = qScopeGuard([config, saved] { config->setBodyFont(saved); });
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(pointSize);
        config->setBodyFont(font);
        clearCompanies();
        for (int i = 0; i < 25; ++i)
            addFullCard(i % 2 + 1, i, QStringLiteral("Planbüro %1").arg(i),
                        QStringLiteral("p%1@plan.de").arg(i));
        CBtPrintFirmList printout(nullptr);
        QCOMPARE(printout.cardFont.pointSize(), pointSize);
        const QString pdf = printPdf(QStringLiteral("sizes.pdf"), false, &printout);
        QVERIFY(!pdf.isEmpty());
        QVERIFY(pdfPageCount(pdf) >= 2);
        verifyCardsInPlace(pdf, printout, 25);
    }

    // Cancelling the file choice prints nothing.
    void cancelled()
    {
        clearCompanies();
        addMany(1, 1, QStringLiteral("X"));
        FileDialogRecorder dialogs;
        dialogs.enqueueCancel();
        CBtPrintFirmList printout(nullptr);
        printout.print(false, true, QStringLiteral("none.pdf"), out.path());
        QCOMPARE(dialogs.count(), 1);
        QVERIFY(!QFile::exists(out.filePath(QStringLiteral("none.pdf"))));
        QCOMPARE(printout.currentPage, 0);
    }
};

RVZ_TEST_MAIN(TestPrintFirmList)
#include "tst_printfirmlist.moc"
