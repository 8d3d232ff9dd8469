#pragma once

#include "DiaryFixture.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A diary for sending report 012 of author 3 (3 March 2025) of the project
// "Neubau": one address list (id 7) with a direct recipient and a blind
// copy, companies of every category, and report documents held in the
// documents database, in the legacy folder beside the diary, and outside it.
class MailFixture
{
public:
    MailFixture();

    bool isValid() const { return m_valid; }
    DiaryFixture& diary() { return m_diary; }
    MXVDocument* document() const { return m_diary.document(); }
    QString folder() const;

    static constexpr int EntryId = 1;
    static constexpr int ListId = 7;
    // The content of the stored plan and of the legacy plan.
    static QByteArray planContent() { return QByteArrayLiteral("Inhalt des Plans"); }
    static QByteArray legacyContent() { return QByteArrayLiteral("Alter Plan"); }
    // The report's documents replaced by material rows of these names, each
    // stored in the documents database with documentContent of its name.
    bool replaceDocuments(const QStringList& names);
    static QByteArray documentContent(const QString& name) { return "Inhalt von " + name.toUtf8(); }
    bool setProjectName(const QString& name);
    // The question that names the documents a mail cannot take along.
    static QString notAttachedText(const QStringList& names);
    // The report's documents that no send can reach: one outside the diary's
    // folder, one nowhere.
    static QStringList outOfReach() { return {QStringLiteral("../geheim.txt"), QStringLiteral("Fehlt.pdf")}; }
    // Of those, only the named stay in the report; the others' rows go.
    bool keepOutOfReach(const QStringList& names);

    // Test rows of report documents and the names they go out under, also
    // where names meet once cleaned or meet the report's PDF
    // ("<project> - 012-3.pdf"): columns "project", "documents", "names".
    static void addDocumentNameRows();

    // Takes the report documents of the fixture out of reach as a row names
    // it: "unreadable legacy file" (readable only while permissions are
    // enforced), "damaged documents database", "no diary path"; "" leaves them.
    bool spoilDocuments(const QString& how);

private:
    bool addDocuments();

    DiaryFixture m_diary;
    bool m_valid = false;
};

// xdg-email and xdg-mime stand-ins first on PATH while the object lives. The
// helper records its arguments, refuses an option with an empty value as the
// real one does (exit 1), and otherwise ends as FAKE_MAIL_EXIT says: a number,
// "crash" or "sleep".
class FakeMailProgram
{
public:
    FakeMailProgram();
    ~FakeMailProgram();

    void setExit(const QByteArray& how) { qputenv("FAKE_MAIL_EXIT", how); }
    void setMailtoHandler(const QByteArray& desktopFile) { qputenv("FAKE_MAILTO", desktopFile); }
    // Leaves neither helper on PATH.
    void removeFromPath();

    bool wasStarted() const;
    QStringList arguments() const;

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_empty;
    QByteArray m_oldPath;
};
