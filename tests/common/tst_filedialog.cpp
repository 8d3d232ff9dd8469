/*
 * Tests the purpose-based file and folder dialogs. A purpose number picks a settings key under
 * "fileDialogPaths", and after a confirmed choice the folder of the chosen path is stored under
 * that key. The start folder of the next dialog comes from the stored key, from
 * "currentDirectory", from Documents in the home folder, or from home, in an order the startFolder
 * rows fix. FileDialogRecorder is given queued answers or a cancel and records each dialog's
 * request: kind, start directory, caption, filter and options. init clears the settings, removes
 * Documents, and creates a/b in the temporary folder, so every case starts from the same state.
 */
#include "FileDialogRecorder.h"
#include "TestMain.h"

#include "common/MXVFileDialog.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

// Folder memory of the file and folder dialogs, tested against the real
// settings file in the test's home folder.
class TestFileDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // startFolder checks that the platform's documents location is this same folder before relying
    // on it.
    QString documents() const { return QDir::homePath() + QStringLiteral("/Documents"); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    static QVariant stored(const QString& key) { return QSettings().value(key); }
    // Lists only the keys stored directly in the group; an empty list means no purpose folder was
    // stored.
    static QStringList storedPurposeKeys()
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("fileDialogPaths"));
        return settings.childKeys();
    }

    // The order matters: the names array is indexed by these values and the table loops from
    // OpenFile to ExistingFile.
    enum Function
    {
        OpenFile,
        OpenFiles,
        SaveFile,
        Folder,
        SubFolder,
        ExistingFile
    };

    // Runs one dialog of the purpose; returns what the function returned.
    static QStringList choose(Function function, int purpose, QString* selectedFilter = nullptr,
                              bool* cancelled = nullptr)
    {
        const QString caption = QStringLiteral("Datei wählen");
        const QString filter = QStringLiteral("Bautagebuch (*.bb2)");
        switch (function) {
        case OpenFile:
            // Single results are wrapped in a one-element list, so every kind compares the same
            // way as the multi-file choice.
            return {
                getOpenFileName4Purpose(nullptr, caption, QString(), filter, selectedFilter, {}, purpose)};
        case OpenFiles:
            return getOpenFileNames4Purpose(nullptr, caption, QString(), filter, selectedFilter, {}, purpose);
        case SaveFile:
            return {
                getSaveFileName4Purpose(nullptr, caption, QString(), filter, selectedFilter, {}, purpose)};
        case Folder:
            return {getExistingDirectory4Purpose(nullptr, caption, QFileDialog::ShowDirsOnly, purpose)};
        case SubFolder:
            return {getExistingSubDirectory4Purpose(nullptr, caption, QStringLiteral("sub"), {}, purpose)};
        case ExistingFile:
            // Only this function reports a cancel through an out-parameter.
            return {selectExistingFile4Purpose(cancelled, nullptr, caption, filter, {}, purpose)};
        }
        // Gives every path a return value; no enumerator reaches it.
        return {};
    }

    static bool choosesFolder(Function function) { return function == Folder || function == SubFolder; }

private slots:
    void init()
    {
        QSettings().clear();
        QDir(documents()).removeRecursively();
        QDir().mkpath(path(QStringLiteral("a/b")));
    }

    // Each purpose and kind of choice: which key the chosen folder lands under.
    void purposeTable_data()
    {
        QTest::addColumn<int>("function");
        QTest::addColumn<int>("purpose");
        QTest::addColumn<QString>("key");
        // Indexed by purpose: purpose 2 gives "DBSavePath". Purposes 0, 8 and 9 give an empty key,
        // and value() also gives an empty string for -1, so those purposes store nothing.
        const QStringList keys = {QString(),
                                  QStringLiteral("DBOpenPath"),
                                  QStringLiteral("DBSavePath"),
                                  QStringLiteral("documentAddPath"),
                                  QStringLiteral("importExportPath"),
                                  QStringLiteral("imageAddPath"),
                                  QStringLiteral("imageAddDirectoryPath"),
                                  QStringLiteral("reportExchangeFilePath"),
                                  QString(),
                                  QString()};
        const char* names[] = {"open", "open several", "save", "folder", "sub-folder", "existing file"};
        // Six kinds of choice times purposes -1 to 9 give 66 rows.
        for (int function = OpenFile; function <= ExistingFile; ++function)
            for (int purpose = -1; purpose <= 9; ++purpose)
                QTest::addRow("%s, purpose %d", names[function], purpose)
                    << function << purpose << keys.value(purpose);
    }

    void purposeTable()
    {
        QFETCH(int, function);
        QFETCH(int, purpose);
        QFETCH(QString, key);
        const QString gdrive = path(QStringLiteral("gdrive"));
        // Set beforehand so the last check shows that no choice overwrites this separately stored
        // folder.
        QSettings().setValue(QStringLiteral("syncCloud/activeGDriveFolder"), gdrive);

        FileDialogRecorder dialogs;
        const Function f = Function(function);
        const QString folder = path(QStringLiteral("a/b"));
        // Folder choices answer the folder itself; file choices answer two files, the first one
        // inside a/b.
        const QStringList answer = choosesFolder(f) ? QStringList{folder}
                                                    : QStringList{folder + QStringLiteral("/report.bb2"),
                                                                  path(QStringLiteral("other.bb2"))};
        // Only the multi-file choice is answered with both files.
        const QStringList expected = f == OpenFiles ? answer : QStringList{answer.first()};
        dialogs.enqueue(expected);
        // Starts as true, so the check shows that the function itself set it to false.
        bool cancelled = true;
        const QStringList result = choose(f, purpose, nullptr, &cancelled);

        QCOMPARE(result, expected);
        if (f == ExistingFile)
            QVERIFY(!cancelled);
        // A multi-file choice remembers the folder of its first file only.
        QCOMPARE(storedPurposeKeys(), key.isEmpty() ? QStringList() : QStringList{key});
        if (!key.isEmpty())
            QCOMPARE(stored(QStringLiteral("fileDialogPaths/") + key).toString(), folder);
        QCOMPARE(stored(QStringLiteral("syncCloud/activeGDriveFolder")).toString(), gdrive);
    }

    void cancelStoresNothing_data()
    {
        QTest::addColumn<int>("function");
        QTest::newRow("open") << int(OpenFile);
        QTest::newRow("open several") << int(OpenFiles);
        QTest::newRow("save") << int(SaveFile);
        QTest::newRow("folder") << int(Folder);
        QTest::newRow("sub-folder") << int(SubFolder);
        QTest::newRow("existing file") << int(ExistingFile);
    }

    void cancelStoresNothing()
    {
        QFETCH(int, function);
        const QString before = path(QStringLiteral("a"));
        // Purpose 1 stores under "DBOpenPath", so a cancel that stored anything would replace "a".
        QSettings().setValue(QStringLiteral("fileDialogPaths/DBOpenPath"), before);

        FileDialogRecorder dialogs;
        dialogs.enqueueCancel();
        QString selectedFilter = QStringLiteral("Bautagebuch (*.bb2)");
        bool cancelled = false;
        const QStringList result = choose(Function(function), 1, &selectedFilter, &cancelled);

        QCOMPARE(dialogs.count(), 1);
        // The joined text is empty both for an empty list and for a list holding one empty string,
        // so one check covers every kind.
        QVERIFY(result.join(QString()).isEmpty());
        if (function == ExistingFile)
            QVERIFY(cancelled);
        QCOMPARE(stored(QStringLiteral("fileDialogPaths/DBOpenPath")).toString(), before);
        QCOMPARE(storedPurposeKeys(), QStringList{QStringLiteral("DBOpenPath")});
        // A cancel leaves the caller's selected filter as it was.
        QCOMPARE(selectedFilter, QStringLiteral("Bautagebuch (*.bb2)"));
    }

    // Where a dialog starts, by what the settings hold.
    void startFolder_data()
    {
        QTest::addColumn<int>("purpose");
        QTest::addColumn<bool>("haveDocuments");
        QTest::addColumn<QString>("currentDirectory"); // null: not in the settings
        QTest::addColumn<QString>("storedKey");
        QTest::addColumn<QString>("storedValue");
        QTest::addColumn<QString>("expected"); // "<documents>", "<home>" or a path below the test folder

        QTest::newRow("nothing stored, no Documents")
            << 1 << false << QString() << QString() << QString() << "<home>";
        QTest::newRow("nothing stored, Documents")
            << 1 << true << QString() << QString() << QString() << "<documents>";
        QTest::newRow("currentDirectory wins over Documents")
            << 4 << true << "cur" << QString() << QString() << "cur";
        QTest::newRow("stored folder") << 2 << true << QString() << "fileDialogPaths/DBSavePath"
                                       << "a/b"
                                       << "a/b";
        QTest::newRow("other purpose's folder not used")
            << 3 << true << QString() << "fileDialogPaths/DBSavePath"
            << "a/b"
            << "<documents>";
        // Purpose 0 has no key, so the stored DBOpenPath is skipped and, with no Documents, the
        // dialog starts at home.
        QTest::newRow("purpose 0 ignores stored folders")
            << 0 << false << QString() << "fileDialogPaths/DBOpenPath"
            << "a/b"
            << "<home>";
        // Purpose 12 lies beyond the key table, so currentDirectory wins over the stored
        // DBOpenPath.
        QTest::newRow("unknown purpose") << 12 << true << "cur"
                                         << "fileDialogPaths/DBOpenPath"
                                         << "a/b"
                                         << "cur";
        QTest::newRow("google drive folder") << 8 << true << QString() << "syncCloud/activeGDriveFolder"
                                             << "gdrive"
                                             << "gdrive";
        QTest::newRow("google drive, none stored")
            << 8 << false << QString() << QString() << QString() << "<home>";
    }

    void startFolder()
    {
        QFETCH(int, purpose);
        QFETCH(bool, haveDocuments);
        QFETCH(QString, currentDirectory);
        QFETCH(QString, storedKey);
        QFETCH(QString, storedValue);
        QFETCH(QString, expected);

        // init removed Documents, so it exists only in the rows that ask for it.
        if (haveDocuments)
            QVERIFY(QDir().mkpath(documents()));
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents());
        QSettings settings;
        // currentDirectory is used as it stands, even when the folder is missing.
        if (!currentDirectory.isNull())
            settings.setValue(QStringLiteral("currentDirectory"), path(currentDirectory));
        if (!storedKey.isEmpty())
            settings.setValue(storedKey, path(storedValue));
        // Flushes the values before the functions read the settings through their own QSettings
        // objects.
        settings.sync();

        QString want = expected == QLatin1String("<home>")        ? QDir::homePath()
                       : expected == QLatin1String("<documents>") ? documents()
                                                                  : path(expected);
        QCOMPARE(getStartDirectory4Purpose(purpose).path(), want);

        FileDialogRecorder dialogs;
        getOpenFileName4Purpose(nullptr, QString(), QString(), QString(), nullptr, {}, purpose);
        // The recorder sees the start directory with native separators, while
        // getStartDirectory4Purpose compares with forward slashes.
        QCOMPARE(dialogs.last().directory, QDir::toNativeSeparators(want));
    }

    // A proposed file name or sub-folder is joined to the start folder.
    void startWithName()
    {
        QSettings().setValue(QStringLiteral("fileDialogPaths/importExportPath"), path(QStringLiteral("a")));
        FileDialogRecorder dialogs;
        getSaveFileName4Purpose(nullptr, QStringLiteral("Export"), QStringLiteral("Mängel.csv"),
                                QStringLiteral("CSV (*.csv)"), nullptr, {}, 4);
        QCOMPARE(dialogs.last().kind, MXVFileDialog::SaveFileName);
        // The proposed name is joined to the stored import and export folder: "a" plus
        // "Mängel.csv".
        QCOMPARE(dialogs.last().directory, path(QStringLiteral("a/Mängel.csv")));
        QCOMPARE(dialogs.last().caption, QStringLiteral("Export"));
        QCOMPARE(dialogs.last().filter, QStringLiteral("CSV (*.csv)"));

        // An absolute proposal stays as it is.
        getOpenFileName4Purpose(nullptr, QString(), path(QStringLiteral("x/y.bb2")), QString(), nullptr, {},
                                4);
        QCOMPARE(dialogs.last().directory, path(QStringLiteral("x/y.bb2")));

        getExistingSubDirectory4Purpose(nullptr, QString(), QStringLiteral("b"), QFileDialog::ShowDirsOnly,
                                        4);
        QCOMPARE(dialogs.last().kind, MXVFileDialog::ExistingDirectory);
        QCOMPARE(dialogs.last().directory, path(QStringLiteral("a/b")));
        // The options given by the caller reach the dialog unchanged.
        QCOMPARE(dialogs.last().options, QFileDialog::Options(QFileDialog::ShowDirsOnly));
    }

    // The next dialog of a purpose starts where the last one ended.
    void rememberedForNextDialog()
    {
        FileDialogRecorder dialogs;
        // The second argument is the filter the answer selects, and it is handed back through the
        // filter pointer.
        dialogs.enqueue(QStringList{path(QStringLiteral("a/b/report.bb2"))}, QStringLiteral("Alle (*)"));
        QString filter = QStringLiteral("Bautagebuch (*.bb2)");
        getOpenFileName4Purpose(nullptr, QString(), QString(),
                                QStringLiteral("Bautagebuch (*.bb2);;Alle (*)"), &filter, {}, 1);
        QCOMPARE(dialogs.last().selectedFilter, QStringLiteral("Bautagebuch (*.bb2)"));
        QCOMPARE(filter, QStringLiteral("Alle (*)"));

        bool cancelled = true;
        dialogs.enqueue(path(QStringLiteral("a/b/other.bb2")));
        const QString chosen = selectExistingFile4Purpose(&cancelled, nullptr, QString(), QString(), {}, 1);
        QCOMPARE(dialogs.last().kind, MXVFileDialog::ExistingFile);
        // Purpose 1 starts in a/b, the folder of the file chosen just before under the same
        // purpose.
        QCOMPARE(dialogs.last().directory, path(QStringLiteral("a/b")));
        QCOMPARE(chosen, QDir::toNativeSeparators(path(QStringLiteral("a/b/other.bb2"))));
        QVERIFY(!cancelled);
    }

    // A path with "." and ".." parts is stored as a clean absolute folder.
    void storeCleansPath()
    {
        // Purpose 7 stores under "reportExchangeFilePath". The folder of the file is stored, with
        // "." and ".." resolved, so "a/./b/../b/file.bed" becomes "a/b".
        storeDirectory4Purpose(path(QStringLiteral("a/./b/../b/file.bed")), 7, false);
        QCOMPARE(stored(QStringLiteral("fileDialogPaths/reportExchangeFilePath")).toString(),
                 path(QStringLiteral("a/b")));
        // Neither empty path replaces the stored folder, whatever the third argument.
        storeDirectory4Purpose(QString(), 7, false);
        storeDirectory4Purpose(QStringLiteral(""), 7, true);
        QCOMPARE(stored(QStringLiteral("fileDialogPaths/reportExchangeFilePath")).toString(),
                 path(QStringLiteral("a/b")));
    }
};

RVZ_TEST_MAIN(TestFileDialog)
#include "tst_filedialog.moc"
