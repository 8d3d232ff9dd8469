/*
 * Exercises the deficiency, obstruction and delay list printouts against a diary database filled
 * per test, checking the rows they read, their sort orders, their photo records and the PDF files
 * they write. Each test starts from emptied tables, fills entries, companies, progress rows and
 * photos through the add helpers, then either inspects a printout's rows and fields directly or
 * prints through printDeficiencies. Printing runs under recorders that answer the save dialog with
 * a path and catch opened URLs and message boxes. The PDF is read back as page texts, words and
 * pdfimages listings, and the German locale set once fixes the date texts the expected strings
 * contain.
 */
#include "TestMain.h"

#include "../PrintTestSupport.h"
#include "DesktopRecorder.h"
#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "document/MXVDocument.h"
#include "print/CBtConfig.h"
#include "print/CBtTexts.h"
#include "print/lists/CBtMangelPrintout.h"
#include "print/lists/CBtPrintoutDelays.h"
#include "print/lists/CBtPrintoutObstructions.h"

#include <QBitArray>
#include <QDate>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>
#include <numeric>

namespace {
// Builds a bit array of the given size with only the listed bits set: flags({1}) gives the three
// bits 0,1,0 and flags({}, 2) gives two clear bits. Every listed bit must be below size.
QBitArray flags(std::initializer_list<int> bits, int size = 3)
{
    QBitArray array(size);
    for (int b : bits)
        array.setBit(b);
    return array;
}

// An empty text for a NOT NULL column.
QString notNull(const QString& text)
{
    // A null text becomes a non-null empty one, so an omitted argument stores an empty string and
    // not NULL.
    return text.isNull() ? QStringLiteral("") : text;
}

// Takes one cell from each row, in row order; QStringList::value yields an empty string when a row
// is shorter than cell, so a short row adds an empty entry instead of failing.
QStringList column(const QList<QStringList>& rows, int cell)
{
    QStringList texts;
    for (const QStringList& row : rows)
        texts << row.value(cell);
    return texts;
}

// Images per page of a PDF file, by pdfimages.
QList<int> imagesPerPage(const QString& path, int pages)
{
    // One zero per page first, so a page without images still reports 0 and the list always has
    // exactly pages entries.
    QList<int> perPage;
    for (int i = 0; i < pages; ++i)
        perPage << 0;
    const QStringList lines =
        QString::fromUtf8(runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}))
            .split(QLatin1Char('\n'));
    // pdfimages -list prints two header lines before one line per image, which mid(2) skips;
    // simplified() collapses the column padding so field 0 is the page number. A line for page 2
    // raises perPage[1], and an empty trailing line gives page 0 and is ignored, as is any page
    // outside 1..pages.
    for (const QString& line : lines.mid(2)) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        const int page = fields.value(0).toInt();
        if (page >= 1 && page <= pages)
            ++perPage[page - 1];
    }
    return perPage;
}
} // namespace

// Owns the diary fixture for the whole run and a temporary directory for the PDFs; the fixture is
// created in initTestCase and reset in cleanupTestCase, so every helper needs diary to be set.
class TestProgressLists : public QObject
{
    Q_OBJECT

    std::unique_ptr<DiaryFixture> diary;
    QTemporaryDir out;

    // Empties every table the tests fill, so ids can be reused in each test function and no rows
    // of one test reach another's lists.
    void clear()
    {
        QSqlQuery q(diary->db());
        for (const char* table : {"entry", "entry_progress", "entry_photo", "image", "company"})
            QVERIFY(q.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    }
    // An omitted deficiencies text is stored as an empty string through notNull.
    void addEntry(int id, const QString& date, const QString& deficiencies = QString())
    {
        QVERIFY(diary->insert(QStringLiteral("entry"),
                              {{QStringLiteral("id"), id},
                               {QStringLiteral("inspection_date"), date},
                               {QStringLiteral("deficiencies"), notNull(deficiencies)}}));
    }
    void addCompany(int id, const QString& name)
    {
        QVERIFY(diary->insert(QStringLiteral("company"),
                              {{QStringLiteral("id"), id}, {QStringLiteral("company"), name}}));
    }
    // Company and deadline go to their columns as given, so an invalid QVariant leaves them
    // without a value; photos sets image_cnt, the count the deficiency text reports, separately
    // from how many entry_photo rows exist.
    void addProgress(int id, int entry, int type, const QString& description, const QVariant& company,
                     const QVariant& deadline = QVariant(), int photos = 0, const QString& room = QString(),
                     const QString& number = QString())
    {
        QVERIFY(diary->insert(QStringLiteral("entry_progress"),
                              {{QStringLiteral("id"), id},
                               {QStringLiteral("entry_id"), entry},
                               {QStringLiteral("type"), type},
                               {QStringLiteral("description"), description},
                               {QStringLiteral("company_id"), company},
                               {QStringLiteral("date"), deadline},
                               {QStringLiteral("roomname"), notNull(room)},
                               {QStringLiteral("roombook_number"), notNull(number)},
                               {QStringLiteral("image_cnt"), photos}}));
    }
    // A photo stored through the document's image store.
    int addPhoto(int entry, int type, const QVariant& relation, const QVariant& company, QSize size,
                 const QString& caption = QString())
    {
        // next is shared by every call in the run, so photo ids keep rising from one test function
        // to the next; clear empties entry_photo, so they never collide. The hue steps by 37
        // degrees, 37 for the first photo and 74 for the second, so neighbouring photos differ in
        // colour.
        static int next = 1;
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv((next * 37) % 360, 200, 200));
        const int imageId = diary->document()->insertImage(QPixmap::fromImage(picture));
        const int id = next++;
        // The insert is not wrapped in QVERIFY because that macro returns without a value and this
        // function returns an int; the photo id is written as pos as well.
        diary->insert(QStringLiteral("entry_photo"),
                      {{QStringLiteral("id"), id},
                       {QStringLiteral("entry_id"), entry},
                       {QStringLiteral("pos"), id},
                       {QStringLiteral("type"), type},
                       {QStringLiteral("photo_image_id"), imageId},
                       {QStringLiteral("relation_id"), relation},
                       {QStringLiteral("company_id"), company},
                       {QStringLiteral("caption"), notNull(caption)},
                       {QStringLiteral("date"), QStringLiteral("2024-03-04")}});
        return id;
    }

    // Prints a deficiency list (all reports, photos as asked) into a PDF file.
    QString printDeficiencies(const QString& name, bool annex, bool unrelated, bool inList,
                              int sortCriterion = 0, CBtMangelPrintout** keep = nullptr)
    {
        // The save dialog the printout opens is answered with this path; the recorders live until
        // the function returns, so they cover the whole print.
        const QString path = out.filePath(name);
        QFile::remove(path);
        FileDialogRecorder dialogs;
        dialogs.enqueue(path);
        DesktopRecorder desktop;
        MessageBoxRecorder boxes;
        // Allocated on the heap so a caller can take it through keep and read its layout fields
        // after printing; otherwise it is deleted here.
        auto* printout = new CBtMangelPrintout(nullptr, 1);
        const QBitArray filter = flags({1});
        // The same filter and annex flag go to reading and to the album step, so rows and photos
        // are selected alike.
        if (!printout->read_data(filter, false, QDate(), QDate(), {}, annex))
            return QString();
        // Both sort flag bits are set; the sort test sets bit 1 for ascending and leaves it clear
        // for descending.
        printout->sort_data(sortCriterion, flags({0, 1}, 2));
        printout->addImagesInfo2Album(filter, false, QDate(), QDate(), {}, annex, unrelated);
        printout->photosInList = inList;
        printout->print(true, name, 0.28, 0.28, 0.2, 0.24, out.path());
        if (keep)
            *keep = printout;
        else
            delete printout;
        // An empty result signals failure: any message box shown during the print makes the
        // caller's check fail.
        return boxes.isEmpty() ? path : QString();
    }

private slots:
    void initTestCase()
    {
        // The German locale yields texts such as "Mittwoch, 10.01.2024" that the expected rows
        // contain.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        pinPrintFonts();
        diary = std::make_unique<DiaryFixture>();
        QVERIFY(diary->isValid());
        QVERIFY(out.isValid());
    }
    void cleanupTestCase() { diary.reset(); }
    // clear runs before every test function, so each one starts from empty tables.
    void init() { clear(); }

    // An empty list is printed, not dropped: one page with the list's title
    // in its header and the footer, opened like every printed PDF.
    void emptyListPrintsItsPage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("deficiencies") << 0;
        QTest::newRow("obstructions") << 1;
        QTest::newRow("delays") << 2;
    }

    void emptyListPrintsItsPage()
    {
        QFETCH(int, kind);
        const QString name = QStringLiteral("leer%1.pdf").arg(kind);
        const QString path = out.filePath(name);
        FileDialogRecorder dialogs;
        dialogs.enqueue(path);
        DesktopRecorder desktop;
        MessageBoxRecorder boxes;
        // Held through the CBtProgressPrintout base so title, rows and print are reached alike for
        // the three kinds; read_data is called on the concrete type because the deficiency list
        // takes an extra annex argument.
        std::unique_ptr<CBtProgressPrintout> printout;
        if (kind == 0)
            printout = std::make_unique<CBtMangelPrintout>(nullptr, 1);
        else if (kind == 1)
            printout = std::make_unique<CBtPrintoutObstructions>(nullptr, 1);
        else
            printout = std::make_unique<CBtPrintoutDelays>(nullptr, 1);
        const QString title = printout->title;
        bool read = false;
        if (kind == 0)
            read = static_cast<CBtMangelPrintout*>(printout.get())
                       ->read_data(flags({1}), false, {}, {}, {}, false);
        else if (kind == 1)
            read = static_cast<CBtPrintoutObstructions*>(printout.get())
                       ->read_data(flags({}), false, {}, {}, {});
        else
            read = static_cast<CBtPrintoutDelays*>(printout.get())->read_data(flags({}), false, {}, {}, {});
        QVERIFY(read);
        QVERIFY(printout->rows.isEmpty());
        printout->print(true, name, 0.28, 0.28, 0.2, 0.24, out.path());
        QVERIFY(boxes.isEmpty());
        // Exactly one URL, the file just written, shows the PDF was opened once after printing.
        QCOMPARE(desktop.urls.size(), 1);
        QCOMPARE(desktop.urls.first().toLocalFile(), path);
        const QStringList pages = pdfPageTexts(path);
        QCOMPARE(pages.size(), 1);
        // The title is trimmed because the text extracted from the page need not keep its
        // surrounding blanks.
        QVERIFY2(pages.first().contains(title.trimmed()), qPrintable(pages.first()));
        QVERIFY(pages.first().contains(QStringLiteral("Seite 1/1")));
    }

    // Rows trace how room, number and photo count enter the text: room and number give "Bad
    // (R12)", a number alone stands on its own line, and the photo line appears only with annex
    // set, singular for 1 and plural for 3; without annex three photos add nothing.
    void deficiencyText_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("annex");
        QTest::addColumn<int>("photos");
        QTest::addColumn<QString>("expected");
        QTest::newRow("room, number, text") << "Bad"
                                            << "R12"
                                            << "Fliese" << false << 0 << "Bad (R12)\nFliese";
        QTest::newRow("number, text") << ""
                                      << "R12"
                                      << "Fliese" << false << 0 << "R12\nFliese";
        QTest::newRow("text alone") << ""
                                    << ""
                                    << "Fliese" << false << 0 << "Fliese";
        QTest::newRow("note without annex") << ""
                                            << ""
                                            << "Fliese" << false << 3 << "Fliese";
        QTest::newRow("one photo") << ""
                                   << ""
                                   << "Fliese" << true << 1 << "Fliese\n1 Bild im Anhang";
        QTest::newRow("three photos") << "Bad"
                                      << ""
                                      << "Fliese" << true << 3 << "Bad\nFliese\n3 Bilder im Anhang";
    }
    void deficiencyText()
    {
        QFETCH(QString, room);
        QFETCH(QString, number);
        QFETCH(QString, description);
        QFETCH(bool, annex);
        QFETCH(int, photos);
        QFETCH(QString, expected);
        QCOMPARE(CBtMangelPrintout::deficiencyText(room, number, description, annex, photos), expected);
    }

    // Expected row letters after sorting. For date ascending, f without a date leads, a and b
    // share 2024-01-02 and keep their row order, d and e share 2024-02-01, then c. For deadline,
    // the rows without one, c and e, come last in both directions, and in both company orders b
    // and d stay next to each other in row order.
    void sort_data()
    {
        QTest::addColumn<int>("criterion");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QString>("order");
        // An empty date comes first; "zeta" sorts before "ärger" by code units.
        QTest::newRow("date ascending") << 0 << true << "fabdec";
        QTest::newRow("date descending") << 0 << false << "cdeabf";
        QTest::newRow("deadline ascending") << 1 << true << "dfabec";
        QTest::newRow("deadline descending") << 1 << false << "bafdce";
        QTest::newRow("company ascending") << 2 << true << "fcabde";
        QTest::newRow("company descending") << 2 << false << "ebdacf";
    }
    // Six rows: the cell 0 letter names the row; cell 1 company, 4 date, 5 deadline.
    void sort()
    {
        QFETCH(int, criterion);
        QFETCH(bool, ascending);
        QFETCH(QString, order);
        CBtMangelPrintout printout(nullptr, 0);
        // Rows of eight cells, the shape read_data gives deficiency rows (see filters): the
        // letter, the company, two empty cells, the date, the deadline, then "1" and "0".
        const auto row = [](const char* name, const QString& company, const QString& date,
                            const QString& deadline) {
            return QStringList{
                QLatin1String(name), company, QString(), QString(), date, deadline, QStringLiteral("1"),
                QStringLiteral("0")};
        };
        printout.rows = {
            row("a", QStringLiteral("Bau"), QStringLiteral("2024-01-02"), QStringLiteral("2024-06-01")),
            row("b", QStringLiteral("zeta"), QStringLiteral("2024-01-02"), QStringLiteral("2024-07-01")),
            row("c", QStringLiteral("Anton"), QStringLiteral("2024-03-01"), QString()),
            row("d", QStringLiteral("Zeta"), QStringLiteral("2024-02-01"), QStringLiteral("2024-05-01")),
            row("e", QStringLiteral("Ärger"), QStringLiteral("2024-02-01"), QString()),
            row("f", QString(), QString(), QStringLiteral("2024-06-01"))};
        // Ascending sets bit 1 of the two sort flags; descending leaves both clear.
        printout.sort_data(criterion, ascending ? flags({1}, 2) : flags({}, 2));
        QCOMPARE(column(printout.rows, 0).join(QString()), order);
    }

    // Deficiencies with and without company, free texts, filters and photos.
    void filters()
    {
        // Entry 1's free text has blanks around it that the expected row no longer shows; entry
        // 2's free text is blanks only and gives no row.
        addEntry(1, QStringLiteral("2024-01-10"), QStringLiteral("  Frei notiert  "));
        addEntry(2, QStringLiteral("2024-02-10"), QStringLiteral("   "));
        addCompany(5, QStringLiteral("Maler"));
        addCompany(6, QStringLiteral("Dach"));
        // Row 10 has a deadline and counts two photos; 13 points at a company id that does not
        // exist, 14 has a blank description and 15 another type, and no expected list below
        // contains 14 or 15.
        addProgress(10, 1, 4, QStringLiteral("Riss"), 5, QStringLiteral("2024-03-01"), 2);
        addProgress(11, 2, 4, QStringLiteral("Loch"), 6, QVariant(), 0);
        addProgress(12, 2, 4, QStringLiteral("Ohne"), QVariant(), QVariant(), 0);
        addProgress(13, 2, 4, QStringLiteral("Weg"), 99, QVariant(), 0);
        addProgress(14, 2, 4, QStringLiteral("   "), 5);
        addProgress(15, 2, 2, QStringLiteral("Behinderung"), 5);

        // Returns the first cells of the rows read, or the single entry "failed" when read_data
        // fails or a message box appears, so a failure shows up in the comparison output.
        const auto read = [&](const QBitArray& f, bool dates, QDate from, QDate to, const QList<int>& ids) {
            CBtMangelPrintout printout(nullptr, 1);
            MessageBoxRecorder boxes;
            const bool ok = printout.read_data(f, dates, from, to, ids, false);
            return ok && boxes.isEmpty() ? column(printout.rows, 0) : QStringList{QStringLiteral("failed")};
        };
        // With no bits only rows whose company exists are expected; with bit 1 the free text and
        // the rows without or with a missing company follow; the id list {6} drops Riss, whose
        // company is 5. The reversed date range below is expected to give the same January rows as
        // the ordered one.
        QCOMPARE(read(flags({}), false, {}, {}, {}), (QStringList{"Riss", "Loch"}));
        QCOMPARE(read(flags({1}), false, {}, {}, {}),
                 (QStringList{"Riss", "Loch", "Frei notiert", "Ohne", "Weg"}));
        QCOMPARE(read(flags({1, 2}), false, {}, {}, {6}),
                 (QStringList{"Loch", "Frei notiert", "Ohne", "Weg"}));
        QCOMPARE(read(flags({0, 1}), false, {}, {}, {}), (QStringList{"Riss", "Frei notiert"}));
        const QDate jan(2024, 1, 1);
        const QDate endJan(2024, 1, 31);
        QCOMPARE(read(flags({1}), true, jan, endJan, {}), (QStringList{"Riss", "Frei notiert"}));
        QCOMPARE(read(flags({1}), true, endJan, jan, {}), (QStringList{"Riss", "Frei notiert"}));

        CBtMangelPrintout printout(nullptr, 1);
        QVERIFY(printout.read_data(flags({1}), false, {}, {}, {}, false));
        // The free-text row keeps the eight-cell shape: empty company and deadline cells, the ISO
        // date in cell 4, and "-1" and "0" at the end.
        const QStringList free = printout.rows.at(2);
        QCOMPARE(free, (QStringList{"Frei notiert", "", "Erfasst am: Mittwoch, 10.01.2024", "", "2024-01-10",
                                    "", "-1", "0"}));
        QCOMPARE(printout.rows.at(0).value(3), QStringLiteral("Beseitigung bis: Freitag, 01.03.2024"));
        QCOMPARE(printout.rows.at(0).value(1), QStringLiteral("Maler"));
    }

    // Related photos are keyed by the sorted row; unrelated ones need a company without bit 1.
    void photoRecords()
    {
        addEntry(1, QStringLiteral("2024-01-10"));
        addEntry(2, QStringLiteral("2024-02-10"));
        addCompany(5, QStringLiteral("Maler"));
        addProgress(10, 1, 4, QStringLiteral("Früh"), 5, QVariant(), 2);
        addProgress(11, 2, 4, QStringLiteral("Spät"), 5, QVariant(), 1);
        addProgress(12, 2, 4, QStringLiteral("Ohne Zähler"), 5, QVariant(), 0);
        // a and b belong to row 10 and c to 11; the photo of 12 is stored although 12 counts none,
        // loose has no relation, and anonymous has relation 0 and no company.
        const int a = addPhoto(1, 2, 10, 5, {40, 30});
        const int b = addPhoto(1, 1, 10, 5, {30, 40}); // another category still belongs to it
        const int c = addPhoto(2, 2, 11, 5, {40, 30});
        addPhoto(2, 2, 12, 5, {40, 30}); // its deficiency counts no photos
        const int loose = addPhoto(2, 2, QVariant(), 5, {40, 30});
        const int anonymous = addPhoto(2, 2, 0, QVariant(), {40, 30});

        const auto ids = [](const QList<PrintPhoto>& photos) {
            QList<int> list;
            for (const PrintPhoto& p : photos)
                list << p.id;
            return list;
        };
        // Both sort directions are run so that the relatedPhotos keys are shown to be row indices
        // after sorting: early and late swap places between the runs while their photo lists
        // follow them.
        for (bool ascending : {true, false}) {
            CBtMangelPrintout printout(nullptr, 1);
            QVERIFY(printout.read_data(flags({}), false, {}, {}, {}, true));
            printout.sort_data(0, ascending ? flags({0, 1}, 2) : flags({0}, 2));
            printout.addImagesInfo2Album(flags({}), false, {}, {}, {}, true, true);
            const QStringList texts = column(printout.rows, 0);
            const int early = texts.indexOf(QStringLiteral("Früh\n2 Bilder im Anhang"));
            const int late = texts.indexOf(QStringLiteral("Spät\n1 Bild im Anhang"));
            QCOMPARE(early < late, ascending);
            QCOMPARE(printout.relatedPhotos.keys().size(), 2);
            QCOMPARE(ids(printout.relatedPhotos.value(early)), (QList<int>{a, b}));
            QCOMPARE(ids(printout.relatedPhotos.value(late)), (QList<int>{c}));
            // Three related photos in all, a, b and c; the photo of row 12 is not counted.
            QCOMPARE(printout.relatedPhotoCount, 3);
            QCOMPARE(ids(printout.unrelatedPhotos.value(2)), (QList<int>{loose}));
            QCOMPARE(printout.unrelatedPhotoCount, 1);
            QCOMPARE(printout.relatedPhotos.value(early).at(1).width, 30);
            QCOMPARE(printout.relatedPhotos.value(early).at(1).type, 1);
        }
        // Read with bit 1 and with annex false for the album: no related photos are kept, and
        // anonymous joins loose among the unrelated ones.
        CBtMangelPrintout all(nullptr, 1);
        QVERIFY(all.read_data(flags({1}), false, {}, {}, {}, true));
        all.addImagesInfo2Album(flags({1}), false, {}, {}, {}, false, true);
        QVERIFY(all.relatedPhotos.isEmpty());
        QCOMPARE(ids(all.unrelatedPhotos.value(2)), (QList<int>{loose, anonymous}));
    }

    void obstructionsAndDelays()
    {
        addEntry(1, QStringLiteral("2024-01-10"));
        addCompany(5, QStringLiteral("Maler"));
        for (int type = 1; type <= 4; ++type) {
            addProgress(10 + type, 1, type, QStringLiteral("Typ %1").arg(type), 5,
                        QStringLiteral("2024-05-02"));
            addProgress(20 + type, 1, type, QStringLiteral("Gelöscht %1").arg(type), 77);
        }
        {
            CBtPrintoutObstructions printout(nullptr, 1);
            QCOMPARE(printout.title, CBtTexts::text(12));
            QVERIFY(printout.read_data(flags({}), false, {}, {}, {}));
            QCOMPARE(printout.rows, (QList<QStringList>{{"Typ 2", "Maler", "Erfasst am: Mittwoch, 10.01.2024",
                                                         "Beseitigung bis: Donnerstag, 02.05.2024",
                                                         "2024-01-10", "2024-05-02"}}));
            QVERIFY(printout.read_data(flags({1}), false, {}, {}, {}));
            QCOMPARE(printout.rows.last(), (QStringList{"Gelöscht 2", "", "Erfasst am: Mittwoch, 10.01.2024",
                                                        "", "2024-01-10", ""}));
        }
        CBtPrintoutDelays delays(nullptr, 1);
        QCOMPARE(delays.title, CBtTexts::text(11));
        QVERIFY(delays.read_data(flags({1}), false, {}, {}, {}));
        QCOMPARE(column(delays.rows, 0), (QStringList{"Typ 1", "Gelöscht 1"}));
        QCOMPARE(delays.rows.first().value(3), QStringLiteral("Aufarbeitung bis: Donnerstag, 02.05.2024"));
    }

    // Each orientations string lists photos, L for landscape and P for portrait, and codes lists
    // the group codes annexGroups returns, in order; for example seven photos LLPPPPP form three
    // groups, while LLL forms one.
    void groups_data()
    {
        QTest::addColumn<QString>("orientations");
        QTest::addColumn<QString>("codes");
        QTest::newRow("LLPPPPP") << "LLPPPPP"
                                 << "2 15 10";
        QTest::newRow("LPL") << "LPL"
                             << "3 1";
        QTest::newRow("PPPL") << "PPPL"
                              << "13 1";
        QTest::newRow("PL") << "PL"
                            << "12";
        QTest::newRow("LLL") << "LLL"
                             << "4";
        QTest::newRow("LPP") << "LPP"
                             << "5";
        QTest::newRow("PPL") << "PPL"
                             << "14";
        QTest::newRow("PP") << "PP"
                            << "11";
        QTest::newRow("L") << "L"
                           << "1";
        QTest::newRow("LLP") << "LLP"
                             << "2 10";
    }
    void groups()
    {
        QFETCH(QString, orientations);
        QFETCH(QString, codes);
        QList<PrintPhoto> photos;
        // Only the aspect ratio matters here: 40x30 for L and 30x40 for P.
        for (QChar c : orientations) {
            PrintPhoto photo;
            photo.width = c == QLatin1Char('L') ? 40 : 30;
            photo.height = c == QLatin1Char('L') ? 30 : 40;
            photos << photo;
        }
        QStringList found;
        for (const CBtTablePrintout::AnnexGroup& group : CBtTablePrintout::annexGroups(photos))
            found << QString::number(group.code);
        QCOMPARE(found.join(QLatin1Char(' ')), codes);
    }

    // Numbering restarts per deficiency; the unrelated photos count on after the related ones.
    void annexNumbering()
    {
        addEntry(1, QStringLiteral("2024-01-10"));
        addCompany(5, QStringLiteral("Maler"));
        // The counts 3 and 2 match the photos stored for each deficiency, giving "Bild n von 3"
        // and "Bild n von 2".
        addProgress(10, 1, 4, QStringLiteral("Erster Mangel"), 5, QVariant(), 3);
        addProgress(11, 1, 4, QStringLiteral("Zweiter Mangel"), 5, QVariant(), 2);
        for (int i = 0; i < 3; ++i)
            addPhoto(1, 2, 10, 5, {40, 30}, i == 0 ? QStringLiteral("Nordwand") : QString());
        addPhoto(1, 1, 11, 5, {40, 30}); // last of its group, of another category
        addPhoto(1, 2, 11, 5, {40, 30});
        // Three photos without a relation; numbered after the five related ones, they are expected
        // as 6, 7 and 8 of 8.
        for (int i = 0; i < 3; ++i)
            addPhoto(1, 2, QVariant(), 5, {40, 30});

        const QString pdf = printDeficiencies(QStringLiteral("numbering.pdf"), true, true, false);
        QVERIFY(!pdf.isEmpty());
        const QString text = pdfPageTexts(pdf).join(QLatin1Char('\n')).simplified();
        for (const char* expected :
             {"Bild 1 von 3 zu Mangel:", "Bild 2 von 3 zu Mangel:", "Bild 3 von 3 zu Mangel:",
              "Bild 1 von 2 zu Mangel:", "Bild 2 von 2 zu Mangel:", "Bild 6 von 8 von Mängel",
              "Bild 7 von 8 von Mängel", "Bild 8 von 8 von Mängel", "Fototitel: Nordwand"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // Only the first photo has a caption, so "Fototitel:" appears once.
        QCOMPARE(text.count(QStringLiteral("Fototitel:")), 1);
        // Short captions fit their boxes whole.
        QCOMPARE(text.count(QStringLiteral("Firma: Maler")), 8);
        QVERIFY(!text.contains(QStringLiteral("usw...")));
        // Texts 85 and 86 of the text table are each expected once in the printed file.
        QCOMPARE(text.count(CBtTexts::text(85)), 1);
        QCOMPARE(text.count(CBtTexts::text(86)), 1);
        // Every annex photo is printed, whatever the category of its group's last one.
        const int pages = pdfPageCount(pdf);
        const QList<int> perPage = imagesPerPage(pdf, pages);
        QCOMPARE(std::accumulate(perPage.cbegin(), perPage.cend(), 0), 8);
        // The first page holds the list alone, with no images.
        QCOMPARE(perPage.first(), 0);
    }

    // A list without rows: an empty first page, then the annex pages, numbered
    // among themselves.
    void annexWithoutRows()
    {
        addEntry(1, QStringLiteral("2024-01-10"));
        // Portrait and landscape by turns: three annex pages (codes 12, 12, 10).
        for (int i = 0; i < 5; ++i)
            addPhoto(1, 2, QVariant(), QVariant(), i % 2 == 0 ? QSize(30, 40) : QSize(40, 30));
        const QString pdf = printDeficiencies(QStringLiteral("norows.pdf"), true, true, false);
        QVERIFY(!pdf.isEmpty());
        // One empty list page plus three annex pages; the footers count only the annex pages, 1/3
        // to 3/3.
        QCOMPARE(pdfPageCount(pdf), 4);
        const QStringList pages = pdfPageTexts(pdf);
        QVERIFY2(pages.at(0).trimmed().isEmpty(), qPrintable(pages.at(0)));
        QVERIFY(pages.at(1).contains(QStringLiteral("Bild 1 von 5 von Mängel")));
        QVERIFY(pages.at(3).contains(QStringLiteral("Bild 5 von 5 von Mängel")));
        for (int page = 1; page <= 3; ++page) {
            const QString footer = QStringLiteral("Seite %1/3").arg(page);
            QVERIFY2(pages.at(page).contains(footer), qPrintable(pages.at(page)));
        }
        // No image on the list page, then 2, 2 and 1 for the five photos.
        QCOMPARE(imagesPerPage(pdf, 4), (QList<int>{0, 2, 2, 1}));
    }

    // Thumbnails under the deficiency rows: at the 1.6-inch box, a row's text
    // never parted from its first thumbnail row, a long run of thumbnails
    // continuing on the next page, followed directly by the next row.
    void thumbnailsInList()
    {
        addCompany(5, QStringLiteral("Maler"));
        // Rows of one to six lines with one photo each, so that page ends fall
        // between a row's text and its thumbnail as well as elsewhere.
        const int rows = 16;
        // Row i gets i % 6 extra lines, so rows cycle through one to six lines; the number is
        // padded to two digits so a search for row 1 cannot also hit row 10.
        for (int i = 0; i < rows; ++i) {
            addEntry(i + 1, QDate(2024, 1, 1).addDays(i).toString(Qt::ISODate));
            QStringList lines{QStringLiteral("Mangel M%1").arg(i, 2, 10, QLatin1Char('0'))};
            for (int l = 0; l < i % 6; ++l)
                lines << QStringLiteral("Putzschaden an der Wand, Zeile %1").arg(l);
            addProgress(100 + i, i + 1, 4, lines.join(QLatin1Char('\n')), 5, QVariant(), 1);
            addPhoto(i + 1, 2, 100 + i, 5, {40, 30});
        }
        // A row with more thumbnails than a page holds, then one more row.
        addEntry(rows + 1, QStringLiteral("2024-03-01"));
        // image_cnt 40 matches the forty photos stored for this row.
        addProgress(200, rows + 1, 4, QStringLiteral("Mangel viele Bilder"), 5, QVariant(), 40);
        for (int p = 0; p < 40; ++p)
            addPhoto(rows + 1, 2, 200, 5, {40, 30});
        addEntry(rows + 2, QStringLiteral("2024-03-02"));
        addProgress(201, rows + 2, 4, QStringLiteral("Mangel danach"), 5);

        const QString pdf = printDeficiencies(QStringLiteral("thumbnails.pdf"), false, false, true);
        QVERIFY(!pdf.isEmpty());
        const int pageCount = pdfPageCount(pdf);
        const QStringList pages = pdfPageTexts(pdf);
        QCOMPARE(pages.size(), pageCount);
        const QList<int> perPage = imagesPerPage(pdf, pageCount);
        QCOMPARE(std::accumulate(perPage.cbegin(), perPage.cend(), 0), rows + 40);

        // Each single-photo row's thumbnail on the page of its text.
        const auto pageOf = [&](const QString& text) {
            for (int i = 0; i < pages.size(); ++i)
                if (pages.at(i).contains(text))
                    return i;
            return -1;
        };
        // expected counts, per page, the one thumbnail of each single-photo row on the page where
        // its text was found.
        QList<int> expected;
        for (int i = 0; i < pageCount; ++i)
            expected << 0;
        for (int i = 0; i < rows; ++i) {
            const int page = pageOf(QStringLiteral("Mangel M%1").arg(i, 2, 10, QLatin1Char('0')));
            QVERIFY(page >= 0);
            ++expected[page];
        }
        const int many = pageOf(QStringLiteral("Mangel viele Bilder"));
        const int after = pageOf(QStringLiteral("Mangel danach"));
        QVERIFY(many >= 0);
        QVERIFY2(after > many, "the forty thumbnails fill more than the rest of a page");
        // The thumbnails run from the row's page on, the next row follows the last of them.
        int rest = 40;
        for (int page = many; page <= after; ++page) {
            const int taken = perPage.at(page) - expected.at(page);
            QVERIFY2(taken > 0, qPrintable(QStringLiteral("page %1").arg(page + 1)));
            rest -= taken;
        }
        QCOMPARE(rest, 0);
        // Pages before the long row hold only the single-photo thumbnails.
        for (int page = 0; page < many; ++page)
            QCOMPARE(perPage.at(page), expected.at(page));

        // Every thumbnail at the 1.6-inch box: 240 pixels wide at 150 dpi for a 4:3 photo.
        const QStringList list =
            QString::fromUtf8(runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}))
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                .mid(2);
        // The list is split with empty parts skipped, so it holds exactly one line per image.
        QCOMPARE(list.size(), rows + 40);
        for (const QString& line : list) {
            const QStringList fields = line.simplified().split(QLatin1Char(' '));
            // 1.6 inches at 150 dpi is 240 pixels, and a 40x30 photo scaled to that width is 180
            // high; fields 3 and 4 of a pdfimages line are width and height.
            QCOMPARE(fields.value(3).toInt(), 240);
            QCOMPARE(fields.value(4).toInt(), 180);
        }
    }

    // Every image and caption of every layout stays inside the photo area.
    void annexStaysInBody_data()
    {
        QTest::addColumn<QString>("orientations");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("captionLines");
        // Eleven orientation sets, two aspect ratios and two caption lengths give 44 rows.
        for (const char* set : {"L", "LL", "LLL", "LP", "LPP", "P", "PP", "PL", "PPP", "PPL", "PPPP"}) {
            for (double ratio : {1.0, 3.5}) {
                for (int lines : {1, 30})
                    QTest::addRow("%s %.1f %d", set, ratio, lines)
                        << QString::fromLatin1(set) << ratio << lines;
            }
        }
    }
    void annexStaysInBody()
    {
        QFETCH(QString, orientations);
        QFETCH(double, ratio);
        QFETCH(int, captionLines);
        addEntry(1, QStringLiteral("2024-01-10"));
        addCompany(5, QStringLiteral("Maler"));
        QStringList caption;
        for (int i = 0; i < captionLines; ++i)
            caption << QStringLiteral("Zeile %1 einer langen Bildbeschreibung").arg(i);
        addProgress(10, 1, 4, caption.join(QLatin1Char('\n')), 5, QVariant(), orientations.size());
        for (QChar c : orientations) {
            // With ratio 3.5 the long side is 210; with 1.0 it would equal 60, so the max with 61
            // keeps L strictly wider and P strictly taller.
            const int shortSide = 60;
            const int longSide = int(shortSide * ratio);
            const QSize size = c == QLatin1Char('L') ? QSize(std::max(longSide, shortSide + 1), shortSide)
                                                     : QSize(shortSide, std::max(longSide, shortSide + 1));
            addPhoto(1, 2, 10, 5, size, caption.join(QLatin1Char(' ')));
        }
        CBtMangelPrintout* printout = nullptr;
        const QString pdf = printDeficiencies(QStringLiteral("body.pdf"), true, false, false, 0, &printout);
        // The printout came back through keep, so this test owns and frees it.
        std::unique_ptr<CBtMangelPrintout> owner(printout);
        QVERIFY(!pdf.isEmpty());
        // The body rectangle comes from the printout's own layout fields; every annex box, with or
        // without an image, must lie inside it.
        const QRect body(printout->leftMarginPx, printout->contentTop, printout->printableWidth,
                         printout->contentHeight);
        int images = 0;
        for (const CBtTablePrintout::AnnexBox& box : printout->annexBoxes) {
            QVERIFY2(body.contains(box.rect), qPrintable(QStringLiteral("code %1").arg(box.code)));
            images += box.image ? 1 : 0;
        }
        QCOMPARE(images, orientations.size());
        // Captions of the lines form end with "usw..." when cut; the split form
        // keeps its block (here the long photo title) and may drop the head whole.
        if (captionLines > 1 && (orientations.contains(QLatin1Char('L')) || orientations.size() <= 2))
            QVERIFY(pdfPageTexts(pdf).join(QString()).contains(QStringLiteral("usw...")));
    }

    // A company name of 200 characters without a blank breaks inside the
    // caption box of every annex layout: every word stays inside the page's
    // margins, and the whole name is printed in every caption.
    void annexLongNameInsideItsBox_data()
    {
        QTest::addColumn<QString>("orientations");
        for (const char* set : {"L", "LL", "LLL", "LP", "LPP", "P", "PP", "PL", "PPP", "PPL", "PPPP"})
            QTest::newRow(set) << QString::fromLatin1(set);
    }
    void annexLongNameInsideItsBox()
    {
        QFETCH(QString, orientations);
        // The helper's name with its hyphens removed must be exactly 200 characters, so no hyphen
        // offers a break point.
        const QString name = unbrokenCompanyName(201).remove(QLatin1Char('-'));
        QCOMPARE(name.size(), 200);
        addEntry(1, QStringLiteral("2024-01-10"));
        addCompany(5, name);
        addProgress(10, 1, 4, QStringLiteral("Wandriss"), 5, QVariant(), orientations.size());
        for (QChar c : orientations)
            addPhoto(1, 2, 10, 5, c == QLatin1Char('L') ? QSize(400, 300) : QSize(300, 400));
        const QString pdf = printDeficiencies(QStringLiteral("longname.pdf"), true, false, false);
        QVERIFY(!pdf.isEmpty());

        const QList<PdfWord> words = pdfWords(pdf);
        QVERIFY(!words.isEmpty());
        const QStringList past = wordsPastMargins(words);
        QVERIFY2(past.isEmpty(), qPrintable(past.join(QLatin1Char('\n'))));
        // In the table row and in the caption of every photo.
        const QString joined = pdfJoinedText(pdf);
        // Once in the table row plus once in each photo's caption.
        QCOMPARE(joined.count(name), 1 + orientations.size());
        QVERIFY(!joined.contains(QStringLiteral("usw...")));
    }

    // The split form keeps number, title, date and company and cuts the description.
    void splitCaption()
    {
        const QString path = out.filePath(QStringLiteral("split.pdf"));
        {
            // Drawn straight onto a 150 dpi PDF writer, with no printout run, so both caption
            // routines are tested alone; the scope ends the painter and the writer before the file
            // is read.
            QPdfWriter writer(path);
            writer.setResolution(150);
            QPainter painter(&writer);
            painter.setFont(CBtConfig::instance()->bodyFont);
            CBtMangelPrintout printout(nullptr, 0);
            const QList<PrintTextCell> cells{
                QStringLiteral("Bild 1 von 1 zu Mangel:"), QStringLiteral("Wort ").repeated(300).trimmed(),
                QStringLiteral("Fototitel: Dach"), QStringLiteral("Datum: Montag, 04.03.2024"),
                QStringLiteral("Firma: Maler")};
            // One line of the body font; the split box is 6 lines and the joined box 4 lines high,
            // both too small for the 300-word description.
            const int line = CBtPrintout::textExtent(&painter, QStringLiteral("Xy")).height();
            printout.drawSplitCaptionInBox(&painter, QRect(0, 0, 400, 6 * line),
                                           CBtPrintout::dfcyCaptionText(cells, false));
            printout.drawCaptionInBox(&painter, QRect(0, 10 * line, 400, 4 * line),
                                      CBtPrintout::joinLines(cells));
        }
        const QString text = pdfPageTexts(path).join(QString()).simplified();
        QVERIFY2(text.startsWith(QStringLiteral("Bild 1 von 1 zu Mangel: Wort")), qPrintable(text));
        // Each box cuts once, and each keeps the opening "Bild 1 von 1 zu Mangel:" line.
        QCOMPARE(text.count(QStringLiteral("usw...")), 2);
        QVERIFY(
            text.contains(QStringLiteral("usw... Fototitel: Dach Datum: Montag, 04.03.2024, Firma: Maler")));
        QCOMPARE(text.count(QStringLiteral("Bild 1 von 1 zu Mangel:")), 2);
    }
};

RVZ_TEST_MAIN(TestProgressLists)
#include "tst_progresslists.moc"
