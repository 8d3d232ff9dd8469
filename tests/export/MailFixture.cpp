#include "MailFixture.h"

#include "document/DocumentsConnection.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>

MailFixture::MailFixture()
{
    // With no usable diary the fixture stays invalid, because m_valid keeps its default of false.
    if (!m_diary.isValid())
        return;
    // The document takes the diary's path; spoilDocuments clears it again for its "no diary path"
    // case.
    m_diary.document()->setFilepath(m_diary.path());
    // Every insert is chained with ok &&, so the first failing one skips all the rest and leaves
    // the fixture invalid.
    bool ok = m_diary.insert(QStringLiteral("mxv"), {{"id", 1}, {"name", "Neubau"}});
    // Number "012" and user "3" are the report and author that the report PDF name "<project> -
    // 012-3.pdf" in addDocumentNameRows carries, e.g. "Neubau - 012-3.pdf".
    ok = ok && m_diary.insert(QStringLiteral("entry"), {{"id", EntryId},
                                                        {"number", "012"},
                                                        {"locked", 1},
                                                        {"user_id", "3"},
                                                        {"inspection_date", "2025-03-03"}});
    ok = ok && m_diary.insert(QStringLiteral("addresslist"), {{"id", ListId}, {"name", "Bauherr"}});
    // Item 71 is a direct recipient (ticked, bcc 0) and item 72 is a blind copy (bcc 1); they are
    // the only two items with both a tick and an address.
    ok = ok && m_diary.insert(QStringLiteral("addresslist_item"), {{"id", 71},
                                                                   {"addresslist_id", ListId},
                                                                   {"active", 1},
                                                                   {"bcc", 0},
                                                                   {"lastname", "Müller"},
                                                                   {"email", "mueller@example.test"}});
    ok = ok && m_diary.insert(QStringLiteral("addresslist_item"), {{"id", 72},
                                                                   {"addresslist_id", ListId},
                                                                   {"active", 0},
                                                                   {"bcc", 1},
                                                                   {"company", "Statik GmbH"},
                                                                   {"email", "statik@example.test"}});
    // A row without a tick and one without an address receive nothing.
    ok = ok && m_diary.insert(QStringLiteral("addresslist_item"), {{"id", 73},
                                                                   {"addresslist_id", ListId},
                                                                   {"active", 0},
                                                                   {"bcc", 0},
                                                                   {"type", "Archiv"},
                                                                   {"email", "archiv@example.test"}});
    ok = ok && m_diary.insert(
                   QStringLiteral("addresslist_item"),
                   {{"id", 74}, {"addresslist_id", ListId}, {"active", 1}, {"bcc", 0}, {"type", "Bauherr"}});
    // The documents come last, and models are created only once every row and file is in place, so
    // their first select already sees all of them; on any failure no models are created.
    ok = ok && addDocuments();
    if (ok)
        m_diary.document()->createModels();
    m_valid = ok;
}

// The absolute folder of the diary file, which holds the legacy folder "fixture_files" and the
// file outside the report's reach.
QString MailFixture::folder() const
{
    return QFileInfo(m_diary.path()).absolutePath();
}

// Adds one report document for each place a send can look. Material row 11 "Plan_17.pdf" is stored
// in the documents database and row 12 "Altplan_3.pdf" lies in the legacy folder. Delivery row 21
// "../geheim.txt" points out of that folder to a file beside the diary, and row 22 "Fehlt.pdf"
// exists nowhere; these last two are the names outOfReach returns.
bool MailFixture::addDocuments()
{
    const QString material = QStringLiteral("entry_constructionmaterial");
    const QString delivery = QStringLiteral("entry_scheduleddelivery");
    bool ok = m_diary.insert(material,
                             {{"id", 11}, {"entry_id", EntryId}, {"pos", 1}, {"document", "Plan_17.pdf"}});
    ok = ok && m_diary.insert(material,
                              {{"id", 12}, {"entry_id", EntryId}, {"pos", 2}, {"document", "Altplan_3.pdf"}});
    ok = ok && m_diary.insert(delivery,
                              {{"id", 21}, {"entry_id", EntryId}, {"pos", 1}, {"document", "../geheim.txt"}});
    ok = ok &&
         m_diary.insert(delivery, {{"id", 22}, {"entry_id", EntryId}, {"pos", 2}, {"document", "Fehlt.pdf"}});
    if (!ok)
        return false;

    // Any result other than CreateDocumentsDone leaves the fixture invalid.
    const QString documents = MXVDocument::documentsDatabasePath(m_diary.path());
    if (MXVDocument::createDocumentsDatabase(documents) != MXVDocument::CreateDocumentsDone)
        return false;
    {
        // The block ends the connection and the query as soon as the one row is stored.
        DocumentsConnection connection(documents);
        QSqlQuery insert(connection.db());
        // tablename and record_id 11 tie this row to material row 11, and the stored bytes are
        // planContent.
        insert.prepare(QStringLiteral("INSERT INTO documents (id, entry_id, tablename, documentname, "
                                      "document_content, record_id, status) VALUES (1, ?, ?, ?, ?, ?, 0)"));
        insert.addBindValue(EntryId);
        insert.addBindValue(material);
        insert.addBindValue(QStringLiteral("Plan_17.pdf"));
        insert.addBindValue(planContent());
        insert.addBindValue(11);
        if (!insert.exec())
            return false;
    }
    // The legacy folder holds the old plan; a secret lies beside the diary.
    const QString legacy = folder() + QStringLiteral("/fixture_files");
    QFile old(legacy + QStringLiteral("/Altplan_3.pdf"));
    QFile secret(folder() + QStringLiteral("/geheim.txt"));
    // Each step runs only if the one before it succeeded; a write of zero bytes counts as failure,
    // so both files end up non-empty.
    return QDir().mkpath(legacy) && old.open(QIODevice::WriteOnly) && old.write(legacyContent()) > 0 &&
           secret.open(QIODevice::WriteOnly) && secret.write("geheim") > 0;
}

// Empties both document tables and the documents database. It then adds one material row per name,
// with id 100 + i and position i + 1, plus a documents row with the same id and record_id holding
// documentContent of that name. For {"a.pdf", "b.pdf"} that gives ids 100 and 101 at positions 1
// and 2. Duplicate names stay separate rows, and an empty list leaves the report without
// documents.
bool MailFixture::replaceDocuments(const QStringList& names)
{
    const QString material = QStringLiteral("entry_constructionmaterial");
    QSqlQuery clear(m_diary.db());
    if (!clear.exec(QStringLiteral("DELETE FROM entry_constructionmaterial")) ||
        !clear.exec(QStringLiteral("DELETE FROM entry_scheduleddelivery")))
        return false;
    // The documents database is opened at the path addDocuments created it at; it is not created
    // here.
    DocumentsConnection connection(MXVDocument::documentsDatabasePath(m_diary.path()));
    QSqlQuery insert(connection.db());
    if (!insert.exec(QStringLiteral("DELETE FROM documents")))
        return false;
    for (int i = 0; i < names.size(); ++i) {
        const int id = 100 + i;
        if (!m_diary.insert(material,
                            {{"id", id}, {"entry_id", EntryId}, {"pos", i + 1}, {"document", names.at(i)}}))
            return false;
        // The statement is prepared anew for each name, and its values are bound in the order of
        // the placeholders.
        insert.prepare(QStringLiteral("INSERT INTO documents (id, entry_id, tablename, documentname, "
                                      "document_content, record_id, status) VALUES (?, ?, ?, ?, ?, ?, 0)"));
        insert.addBindValue(id);
        insert.addBindValue(EntryId);
        insert.addBindValue(material);
        insert.addBindValue(names.at(i));
        insert.addBindValue(documentContent(names.at(i)));
        insert.addBindValue(id);
        if (!insert.exec())
            return false;
    }
    // Both document models of the report are reselected so the document sees the new rows; a null
    // model is skipped.
    for (MXVSqlTableModel* rows : {document()->modelEntryConstructionmaterial(EntryId),
                                   document()->modelEntryScheduleddelivery(EntryId)})
        if (rows && !rows->select())
            return false;
    return true;
}

// Deletes the delivery rows of every outOfReach name not listed in names. {"Fehlt.pdf"} removes
// only the "../geheim.txt" row, and an empty list removes both.
bool MailFixture::keepOutOfReach(const QStringList& names)
{
    QSqlQuery remove(m_diary.db());
    // The statement is prepared once and rebound for each name.
    if (!remove.prepare(
            QStringLiteral("DELETE FROM entry_scheduleddelivery WHERE entry_id = ? AND document = ?")))
        return false;
    for (const QString& name : outOfReach()) {
        if (names.contains(name))
            continue;
        remove.bindValue(0, EntryId);
        remove.bindValue(1, name);
        if (!remove.exec())
            return false;
    }
    MXVSqlTableModel* rows = document()->modelEntryScheduleddelivery(EntryId);
    // The delivery model is reselected; when there is no such model the call still succeeds.
    return !rows || rows->select();
}

// Renames project row 1, the only one the constructor adds, and reselects the project model so the
// document reports the new name.
bool MailFixture::setProjectName(const QString& name)
{
    QSqlQuery update(m_diary.db());
    update.prepare(QStringLiteral("UPDATE mxv SET name = ? WHERE id = 1"));
    update.addBindValue(name);
    return update.exec() && document()->modelMxv()->select();
}

// The expected question text, with one name per line between blank lines; {"A.pdf", "B.pdf"} gives
// "…:\n\nA.pdf\nB.pdf\n\nSoll…".
QString MailFixture::notAttachedText(const QStringList& names)
{
    return QStringLiteral(
               "Die folgenden Dokumente des Bautagesberichts können nicht angehängt werden, weil sie "
               "nicht gefunden oder nicht gelesen werden konnten:\n\n%1\n\nSoll die E-Mail ohne "
               "diese Dokumente versandt werden?")
        .arg(names.join(QLatin1Char('\n')));
}

// Each row lists the report's document names in order and the names they are expected to go out
// under. A repeated name takes ".1", ".2" before its last suffix. Backslash, slash and control
// characters such as tab turn into "_", and each dot of a dots-only name does too. A name equal to
// the report PDF is numbered from ".1" even when it occurs only once.
void MailFixture::addDocumentNameRows()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QStringList>("documents");
    QTest::addColumn<QStringList>("names");
    const QString neubau = QStringLiteral("Neubau");
    QTest::newRow("floors and a revision")
        << neubau << QStringList{"Grundriss_EG.png", "Grundriss_OG.png", "Plan_P-300_b.png"}
        << QStringList{"Grundriss_EG.png", "Grundriss_OG.png", "Plan_P-300_b.png"};
    QTest::newRow("a number after the underscore")
        << neubau << QStringList{"Plan_17.pdf", "Plan_18.pdf"} << QStringList{"Plan_17.pdf", "Plan_18.pdf"};
    QTest::newRow("the same name twice")
        << neubau << QStringList{"Lieferschein_3.pdf", "Lieferschein_3.pdf", "Bild.jpg"}
        << QStringList{"Lieferschein_3.pdf", "Lieferschein_3.1.pdf", "Bild.jpg"};
    QTest::newRow("two suffixes") << neubau << QStringList{"Plan_A_3.tar.gz"}
                                  << QStringList{"Plan_A_3.tar.gz"};
    QTest::newRow("a name again after others")
        << neubau
        << QStringList{"Grundriss_EG.png", "Grundriss_OG.png", "Plan_P-300_b.png", "Grundriss_EG.png"}
        << QStringList{"Grundriss_EG.png", "Grundriss_OG.png", "Plan_P-300_b.png", "Grundriss_EG.1.png"};
    // Names that meet once cleaned.
    QTest::newRow("backslash, then the cleaned name") << neubau << QStringList{"Plan\\17.pdf", "Plan_17.pdf"}
                                                      << QStringList{"Plan_17.pdf", "Plan_17.1.pdf"};
    QTest::newRow("the cleaned name, then a backslash")
        << neubau << QStringList{"Plan_17.pdf", "Plan\\17.pdf"}
        << QStringList{"Plan_17.pdf", "Plan_17.1.pdf"};
    QTest::newRow("slash, control character and the cleaned name")
        << neubau << QStringList{"Plan/17.pdf", "Plan\t17.pdf", "Plan_17.pdf"}
        << QStringList{"Plan_17.pdf", "Plan_17.1.pdf", "Plan_17.2.pdf"};
    // "Plan\\17.pdf" becomes "Plan_17.pdf", so the plain "Plan_17.pdf" takes "Plan_17.1.pdf". The
    // given "Plan_17.1.pdf" then clashes with that and becomes "Plan_17.1.1.pdf".
    QTest::newRow("the number a clash would take")
        << neubau << QStringList{"Plan\\17.pdf", "Plan_17.pdf", "Plan_17.1.pdf"}
        << QStringList{"Plan_17.pdf", "Plan_17.1.pdf", "Plan_17.1.1.pdf"};
    QTest::newRow("dots only") << neubau << QStringList{"..", "."} << QStringList{"__", "_"};
    // Names that meet the report's PDF.
    QTest::newRow("named like the report")
        << QStringLiteral("Neubau Wohnanlage Süd") << QStringList{"Neubau Wohnanlage Süd - 012-3.pdf"}
        << QStringList{"Neubau Wohnanlage Süd - 012-3.1.pdf"};
    QTest::newRow("named like the report twice")
        << neubau << QStringList{"Neubau - 012-3.pdf", "Neubau - 012-3.pdf"}
        << QStringList{"Neubau - 012-3.1.pdf", "Neubau - 012-3.2.pdf"};
    // The project "Haus A/B" cleans to "Haus A_B", so both documents clean to the report's own PDF
    // name and are numbered.
    QTest::newRow("like the report once cleaned")
        << QStringLiteral("Haus A/B") << QStringList{"Haus A\\B - 012-3.pdf", "Haus A_B - 012-3.pdf"}
        << QStringList{"Haus A_B - 012-3.1.pdf", "Haus A_B - 012-3.2.pdf"};
}

// An unknown way returns false, so a misspelled row fails instead of testing nothing.
bool MailFixture::spoilDocuments(const QString& how)
{
    if (how.isEmpty())
        return true;
    if (how == QLatin1String("unreadable legacy file"))
        return QFile::setPermissions(folder() + QStringLiteral("/fixture_files/Altplan_3.pdf"), {});
    if (how == QLatin1String("damaged documents database")) {
        QFile documents(MXVDocument::documentsDatabasePath(m_diary.path()));
        // 4096 bytes of 'x' replace the whole documents database file, so it no longer holds a
        // database.
        return documents.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               documents.write(QByteArray(4096, 'x')) == 4096;
    }
    if (how == QLatin1String("no diary path")) {
        document()->setFilepath(QString());
        return true;
    }
    return false;
}

// The old PATH is kept for the destructor. The log file lives in m_dir, and the defaults are exit
// code 0 and a set mailto desktop file.
FakeMailProgram::FakeMailProgram() : m_oldPath(qgetenv("PATH"))
{
    const QString log = m_dir.filePath(QStringLiteral("arguments"));
    qputenv("FAKE_MAIL_LOG", QFile::encodeName(log));
    setExit("0");
    setMailtoHandler("thunderbird.desktop");
    // The mail script logs each argument, followed by a NUL byte, into a ".part" file and moves
    // that to the log name only when all are written, so the log appears whole or not at all.
    // Arguments are logged before the option check, so a refused call is still recorded. "crash"
    // makes the script send itself SIGSEGV, and "sleep" replaces it with a sixty-second sleep. The
    // mime script only prints FAKE_MAILTO.
    const QList<QPair<QString, QByteArray>> scripts = {
        {QStringLiteral("xdg-email"),
         "#!/bin/sh\n"
         ": > \"$FAKE_MAIL_LOG.part\"\n"
         "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$FAKE_MAIL_LOG.part\"; done\n"
         "/bin/mv \"$FAKE_MAIL_LOG.part\" \"$FAKE_MAIL_LOG\"\n"
         // Like the real helper, an option with an empty value is a syntax error.
         "want=\n"
         "for a in \"$@\"; do\n"
         "  if [ -n \"$want\" ]; then\n"
         "    [ -n \"$a\" ] || { echo \"xdg-email: argument missing for $want\" >&2; exit 1; }\n"
         "    want=\n"
         "  else\n"
         "    case \"$a\" in --to|--cc|--bcc|--subject|--body|--attach) want=$a ;; esac\n"
         "  fi\n"
         "done\n"
         "[ -z \"$want\" ] || { echo \"xdg-email: argument missing for $want\" >&2; exit 1; }\n"
         "case \"$FAKE_MAIL_EXIT\" in\n"
         "  crash) kill -SEGV $$ ;;\n"
         "  sleep) exec /bin/sleep 60 ;;\n"
         "esac\n"
         "exit \"$FAKE_MAIL_EXIT\"\n"},
        {QStringLiteral("xdg-mime"), "#!/bin/sh\nprintf '%s\\n' \"$FAKE_MAILTO\"\n"}};
    for (const auto& [name, content] : scripts) {
        QFile script(m_dir.filePath(name));
        script.open(QIODevice::WriteOnly);
        script.write(content);
        script.close();
        // Owner read, write and execute bits let the shell run the file as a program.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The temporary folder goes first, so these scripts are found before any helper installed on
    // the system.
    qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_oldPath);
}

FakeMailProgram::~FakeMailProgram()
{
    // Restores the PATH saved at construction, including after removeFromPath.
    qputenv("PATH", m_oldPath);
}

void FakeMailProgram::removeFromPath()
{
    // PATH then names only an empty folder, so no program at all is found by name until the
    // destructor restores it.
    qputenv("PATH", QFile::encodeName(m_empty.path()));
}

bool FakeMailProgram::wasStarted() const
{
    // True once the mail script has moved its finished log into place.
    return QFileInfo::exists(m_dir.filePath(QStringLiteral("arguments")));
}

// Splits the log at NUL bytes; each argument ends with one, so "a\0b\0" splits into "a", "b" and a
// trailing empty piece, which is dropped. A call without arguments leaves an empty log, which
// gives one empty piece and so an empty list. A missing log also gives an empty list.
QStringList FakeMailProgram::arguments() const
{
    QFile log(m_dir.filePath(QStringLiteral("arguments")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QStringList args;
    for (const QByteArray& arg : log.readAll().split('\0'))
        args << QString::fromUtf8(arg);
    args.removeLast(); // after the last terminator
    return args;
}
