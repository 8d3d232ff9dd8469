/*
 * Checks how the print configuration singleton reads its fields from QSettings, falls back to
 * defaults, derives fonts and writes every key when it is deleted. Each test starts from
 * freshConfig, which deletes the current instance so it saves itself, wipes the store, writes only
 * the given values and then lets CBtConfig::instance() build a new object that reads them. Tests
 * that clear the store after loading use the destructor or load() to show what the object itself
 * holds, not what the store held.
 */
#include "TestMain.h"

#include "print/CBtConfig.h"
#include "print/PrintSettingsKeys.h"

#include <QSettings>

namespace {
// Every key destructionWritesEveryKey expects to find in the store after the configuration is
// deleted.
const char* const kAllKeys[] = {
    PrintSettingsKeys::HeaderFont,   PrintSettingsKeys::HeadingsFont,    PrintSettingsKeys::BodyFont,
    PrintSettingsKeys::FooterFont,   PrintSettingsKeys::SmallFooterFont, PrintSettingsKeys::PdfDirectory,
    PrintSettingsKeys::LeftMargin,   PrintSettingsKeys::RightMargin,     PrintSettingsKeys::TopMargin,
    PrintSettingsKeys::BottomMargin, PrintSettingsKeys::LogoDirectory};

// Used between steps so the next object or check sees no leftover key; sync pushes the emptied
// store out before anything reads it again.
void clearStore()
{
    QSettings settings;
    settings.clear();
    settings.sync();
}

// A configuration made from what the store holds now (the old one saves itself
// when it goes, so the store is cleared after that).
CBtConfig* freshConfig(const QVariantMap& stored = {})
{
    // Deleting first matters: the destructor writes all fields back, so clearing the store before
    // it would be undone by that save.
    delete CBtConfig::instance();
    clearStore();
    QSettings settings;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        settings.setValue(it.key(), it.value());
    // Synced so that the instance created on the next line reads exactly these values and nothing
    // else.
    settings.sync();
    return CBtConfig::instance();
}
} // namespace

class TestPrintConfig : public QObject
{
    Q_OBJECT

private slots:
    void emptyStoreGivesDefaults()
    {
        const CBtConfig* config = freshConfig();
        // Parented to the application object, so Qt deletes it, and it saves, when the application
        // goes.
        QCOMPARE(config->parent(), QCoreApplication::instance());
        QCOMPARE(config->leftMargin, 15);
        QCOMPARE(config->rightMargin, 15);
        QCOMPARE(config->topMargin, 10);
        QCOMPARE(config->bottomMargin, 10);
        // With nothing stored, both folders fall back to the application's own directory.
        QCOMPARE(config->pdfDirectory, QCoreApplication::applicationDirPath());
        QCOMPARE(config->logoDirectory, QCoreApplication::applicationDirPath());

        // The stored texts keep the blank before the size; Qt must still read the size.
        const struct
        {
            QFont font;
            int size;
            bool bold;
        } fonts[] = {{config->headerFont, 10, true},
                     {config->headingsFont, 17, true},
                     {config->bodyFont, 9, false},
                     {config->footerFont, 7, false},
                     {config->smallFooterFont, 5, false}};
        for (const auto& f : fonts) {
            QCOMPARE(f.font.family(), QStringLiteral("Arial"));
            QCOMPARE(f.font.pointSize(), f.size);
            QCOMPARE(f.font.bold(), f.bold);
        }
    }

    void storedValues_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QList<int>>("margins");
        QTest::newRow("left only") << QVariantMap{{PrintSettingsKeys::LeftMargin, 20}}
                                   << QList<int>{20, 15, 10, 10};
        QTest::newRow("all four") << QVariantMap{{PrintSettingsKeys::LeftMargin, 1},
                                                 {PrintSettingsKeys::RightMargin, 2},
                                                 {PrintSettingsKeys::TopMargin, 3},
                                                 {PrintSettingsKeys::BottomMargin, 4}}
                                  << QList<int>{1, 2, 3, 4};
        // A text that is not a number is read as 0 for that margin, not as the default 15; the
        // other three margins keep their defaults.
        QTest::newRow("not a number") << QVariantMap{{PrintSettingsKeys::LeftMargin, QStringLiteral("abc")}}
                                      << QList<int>{0, 15, 10, 10};
    }
    void storedValues()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QList<int>, margins);
        const CBtConfig* config = freshConfig(stored);
        QCOMPARE(
            (QList<int>{config->leftMargin, config->rightMargin, config->topMargin, config->bottomMargin}),
            margins);
    }

    void storedFontsAndFolders()
    {
        // In QFont::toString form the fields are family, point size 11, pixel size -1, style hint,
        // weight 50 and italic 1, so the body font must come out as italic 11 pt.
        const CBtConfig* config =
            freshConfig({{PrintSettingsKeys::BodyFont, QStringLiteral("DejaVu Sans,11,-1,5,50,1,0,0,0,0")},
                         {PrintSettingsKeys::PdfDirectory, QStringLiteral("/srv/pdf")},
                         {PrintSettingsKeys::LogoDirectory, QStringLiteral("/srv/logos")}});
        QCOMPARE(config->bodyFont.family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(config->bodyFont.pointSize(), 11);
        QVERIFY(config->bodyFont.italic());
        QCOMPARE(config->headerFont.family(), QStringLiteral("Arial")); // absent: default
        QCOMPARE(config->pdfDirectory, QStringLiteral("/srv/pdf"));
        QCOMPARE(config->logoDirectory, QStringLiteral("/srv/logos"));
    }

    // setBodyFont also carries family and italic over into the small footer font but leaves that
    // font's own size of 5 pt in place.
    void bodyFontCarriesSmallFooterAlong()
    {
        CBtConfig* config = freshConfig();
        QFont times(QStringLiteral("Times"), 12);
        times.setItalic(true);
        config->setBodyFont(times);
        QCOMPARE(config->bodyFont.family(), QStringLiteral("Times"));
        QCOMPARE(config->bodyFont.pointSize(), 12);
        QVERIFY(config->bodyFont.italic());
        QCOMPARE(config->smallFooterFont.family(), QStringLiteral("Times"));
        QCOMPARE(config->smallFooterFont.pointSize(), 5);
        QVERIFY(config->smallFooterFont.italic());
    }

    void destructionWritesEveryKey()
    {
        CBtConfig* config = freshConfig();
        config->topMargin = 12;
        config->logoDirectory = QStringLiteral("/srv/logos");
        clearStore(); // nothing in the store, not even what loading saw
        delete config;

        // Every key is present although only two fields changed and the store was empty, so the
        // destructor writes all fields, and LeftMargin comes back as its default 15.
        const QSettings settings;
        for (const char* key : kAllKeys)
            QVERIFY2(settings.contains(QString::fromUtf8(key)), key);
        QCOMPARE(settings.value(QLatin1String(PrintSettingsKeys::TopMargin)).toInt(), 12);
        QCOMPARE(settings.value(QLatin1String(PrintSettingsKeys::LogoDirectory)).toString(),
                 QStringLiteral("/srv/logos"));
        QCOMPARE(settings.value(QLatin1String(PrintSettingsKeys::LeftMargin)).toInt(), 15);

        // A new object reads back what the old one wrote.
        CBtConfig* again = CBtConfig::instance();
        QVERIFY(again != nullptr);
        QCOMPARE(again->topMargin, 12);
        // Nothing stored a header font before the save, so the value read back equals the default
        // header font.
        QCOMPARE(again->headerFont.toString(), QFont(again->defaultHeaderFont()).toString());
    }

    void defaultFontOperationsUseScratchFont()
    {
        // defaultHeadingsFont builds the default into scratchFont and returns it, so the heading
        // font set just before keeps its 30 pt.
        CBtConfig* config = freshConfig();
        config->headingsFont = QFont(QStringLiteral("DejaVu Sans"), 30);
        const QFont headings = config->defaultHeadingsFont();
        QCOMPARE(headings.pointSize(), 17);
        QCOMPARE(config->scratchFont, headings);
        QCOMPARE(config->headingsFont.pointSize(), 30); // the font in use stays
        QCOMPARE(config->defaultFooterFont().pointSize(), 7);
    }

    void load_keepsFontsWhenKeysAreGone()
    {
        // RightMargin is loaded as 30 first so that the fall back to 15 after load() on an empty
        // store is visible.
        CBtConfig* config = freshConfig({{PrintSettingsKeys::RightMargin, 30}});
        config->footerFont = QFont(QStringLiteral("DejaVu Sans"), 8);
        clearStore();
        config->load();
        // Fonts and folders stay; margins fall back to their defaults.
        QCOMPARE(config->footerFont.pointSize(), 8);
        QCOMPARE(config->rightMargin, 15);
    }
};

RVZ_TEST_MAIN(TestPrintConfig)
#include "tst_printconfig.moc"
