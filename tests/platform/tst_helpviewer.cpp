/*
 * Checks how HelpViewer picks the help page for a locale and a topic, and what it hands to the
 * desktop. initTestCase fills a temporary Help folder once, with a full German set and one English
 * page, and every later test reads that same tree, so the data rows depend on exactly those files.
 * languageFolder maps a locale to a folder name. pagePath turns folder, language and topic into a
 * file path. show is expected to open that same path as a file URL.
 */
#include "platform/HelpViewer.h"

#include "DesktopRecorder.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class TestHelpViewer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Only a path; nothing exists under it until initTestCase writes the pages.
    QString helpFolder() const { return m_dir.filePath(QStringLiteral("Help")); }

    bool writePage(const QString& language, const QString& page)
    {
        // mkpath creates Help and the language folder as needed and also succeeds when they
        // already exist, so several pages can be written per language.
        QDir().mkpath(helpFolder() + QLatin1Char('/') + language);
        QFile file(helpFolder() + QLatin1Char('/') + language + QLatin1Char('/') + page);
        // A page counts as written only if the file opened and took at least one byte; the content
        // never matters, since the tests look only at paths.
        return file.open(QIODevice::WriteOnly) && file.write("<html></html>") > 0;
    }

private slots:
    void initTestCase()
    {
        // isValid is false if the temporary directory could not be created; every later path would
        // then point nowhere.
        QVERIFY(m_dir.isValid());
        // German is complete; English has one page of its own.
        for (const char* page : {"index.htm", "Tagesdaten.htm", "Kurzlehrgang.htm"})
            QVERIFY(writePage(QStringLiteral("de"), QLatin1String(page)));
        QVERIFY(writePage(QStringLiteral("en"), QStringLiteral("Kurzlehrgang.htm")));
    }

    void languageFolder_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("folder");
        // Only the language counts: Austrian German shares the German folder, while French and
        // Chinese get English.
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "de";
        QTest::newRow("Austrian German") << QLocale(QLocale::German, QLocale::Austria) << "de";
        // Spanish maps to es although no es folder is written; languageFolder sees only the
        // locale, and the missing folder is left to pagePath's fallback row.
        QTest::newRow("Spanish") << QLocale(QLocale::Spanish, QLocale::Spain) << "es";
        QTest::newRow("British English") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "en";
        QTest::newRow("US English") << QLocale(QLocale::English, QLocale::UnitedStates) << "en";
        QTest::newRow("French") << QLocale(QLocale::French, QLocale::France) << "en";
        QTest::newRow("Chinese") << QLocale(QLocale::Chinese, QLocale::China) << "en";
    }

    void languageFolder()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, folder);
        QCOMPARE(HelpViewer::languageFolder(locale), folder);
    }

    // The language's own page where it exists, the German one otherwise; no
    // topic is the start page; a topic never leads out of the help folder.
    void pagePath_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("page");
        QTest::newRow("German topic") << "de"
                                      << "/Tagesdaten.htm"
                                      << "de/Tagesdaten.htm";
        QTest::newRow("English has it") << "en"
                                        << "/Kurzlehrgang.htm"
                                        << "en/Kurzlehrgang.htm";
        QTest::newRow("English lacks it") << "en"
                                          << "/Tagesdaten.htm"
                                          << "de/Tagesdaten.htm";
        QTest::newRow("Spanish folder missing") << "es"
                                                << "/Kurzlehrgang.htm"
                                                << "de/Kurzlehrgang.htm";
        // A null topic and an empty one behave alike: both expect the German start page, even for
        // English, as en has no index.htm.
        QTest::newRow("null topic") << "en" << QString() << "de/index.htm";
        QTest::newRow("empty topic") << "de"
                                     << ""
                                     << "de/index.htm";
        // The climbing steps must not leave the folder, and secret.htm is expected under de
        // although no such file exists, so the German fallback yields a path whether or not the
        // page is there.
        QTest::newRow("climbing topic") << "de"
                                        << "/../../secret.htm"
                                        << "de/secret.htm";
    }

    void pagePath()
    {
        QFETCH(QString, language);
        QFETCH(QString, topic);
        QFETCH(QString, page);
        // The expected path is helpFolder, a slash and the row's page, so pagePath must return
        // exactly that spelling.
        QCOMPARE(HelpViewer::pagePath(helpFolder(), language, topic), helpFolder() + QLatin1Char('/') + page);
    }

    void showOpensThePageThroughTheDesktop()
    {
        DesktopRecorder desktop;
        // English lacks Tagesdaten.htm, so the German page is expected; the second call should
        // open the German start page for a null topic.
        QVERIFY(HelpViewer::show(helpFolder(), QLocale(QLocale::English, QLocale::UnitedKingdom),
                                 QStringLiteral("/Tagesdaten.htm")));
        QVERIFY(HelpViewer::show(helpFolder(), QLocale(QLocale::German, QLocale::Germany), QString()));
        // One recorded URL is expected per call, in call order.
        QCOMPARE(desktop.urls.size(), 2);
        QCOMPARE(desktop.urls.at(0),
                 QUrl::fromLocalFile(helpFolder() + QStringLiteral("/de/Tagesdaten.htm")));
        QCOMPARE(desktop.urls.at(1), QUrl::fromLocalFile(helpFolder() + QStringLiteral("/de/index.htm")));
    }
};

RVZ_TEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
