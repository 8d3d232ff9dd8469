#include "TestMain.h"

#include "../PrintTestSupport.h"
#include "DesktopRecorder.h"
#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "document/MXVGlobals.h"
#include "print/CBtTexts.h"
#include "print/lists/CBtPrintFirmList.h"

#include <QRegularExpression>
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

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        pinPrintFonts();
        diary = std::make_unique<DiaryFixture>();
        QVERIFY(diary->isValid());
        QVERIFY(out.isValid());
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
        // Each column gets its widest text plus a third of the rest.
        list.computeColumnWidths(&painter, 1000);
        QVERIFY(list.column2 > m2);
        QCOMPARE(list.column2 - m2, list.column1 - m1);
        QVERIFY(list.column1 + list.column2 + list.column3 <= 1000);
        QVERIFY(list.column1 + list.column2 + list.column3 >= 998);
        // Too narrow for the widest texts: the first two get theirs, the third the rest.
        list.computeColumnWidths(&painter, 300);
        QCOMPARE(list.column1, m1);
        QCOMPARE(list.column2, m2);
        QCOMPARE(list.column1 + list.column2 + list.column3, 300);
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

    // A too-long e-mail line ends 60 px beyond the content's right edge.
    void longEmail()
    {
        clearCompanies();
        const QString mail = QString(90, QLatin1Char('m')) + QStringLiteral("@x.de");
        add({1, "Typ", "", "Lang", "", "", "", mail, 1});
        CBtPrintFirmList printout(nullptr);
        const QString pdf = printPdf(QStringLiteral("mail.pdf"), false, &printout);
        QVERIFY(!pdf.isEmpty());
        // Word boxes in points: the card's type starts at the content's left edge.
        const QString boxes = QString::fromUtf8(
            runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
        const QRegularExpression word(QStringLiteral(
            "xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"([-\\d.]+)\" yMax=\"[-\\d.]+\">([^<]*)</word>"));
        double typeLeft = -1;
        double mailRight = -1;
        QMap<QString, double> lineTops;
        for (auto it = word.globalMatch(boxes); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString text = m.captured(4);
            lineTops.insert(text, m.captured(2).toDouble());
            if (text == QLatin1String("Typ"))
                typeLeft = m.captured(1).toDouble();
            if (text.contains(QLatin1String("@x.de")))
                mailRight = m.captured(3).toDouble();
        }
        QVERIFY2(typeLeft > 0 && mailRight > 0,
                 qPrintable(boxes.mid(boxes.indexOf(QLatin1String("<word")), 1500)));
        const double pointsPerPixel = 72.0 / 150; // PDF files are laid out at 150 dpi
        const double expected = typeLeft + (printout.printableWidth + 60) * pointsPerPixel;
        QVERIFY2(qAbs(mailRight - expected) < 3.0,
                 qPrintable(QStringLiteral("%1 vs %2").arg(mailRight).arg(expected)));
        // Empty street and place texts still take their lines: the labels do not overprint.
        QVERIFY(lineTops.value(QStringLiteral("Telefon:")) < lineTops.value(QStringLiteral("Telefax:")));
        QVERIFY(lineTops.value(QStringLiteral("Telefax:")) < lineTops.value(QStringLiteral("Handy:")));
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
