#pragma once

#include <QString>

class QTextStream;
class QWidget;

// The settings exchange file (".sxf"): the settings a user carries to another
// computer, as UTF-8 text in sections opened by "$MXV$..." token lines. The same
// writer makes the automatic settings backups that saving a diary leaves.
namespace SettingsExchange {

// The program languages in the order the file walks them.
inline constexpr int LanguageCodes[] = {42, 31, 111, 51, 37, 129, 25};

} // namespace SettingsExchange

// Writes the whole file. False, writing nothing, for an empty path; false after
// telling the user (parent of the box) when the file could not be written.
bool writeSettingsExchangeFile(const QString& path, QWidget* messageParent = nullptr);
// One language's print texts ("printTexts_<code>"); nothing when that group is empty.
void writePrintTextsGroup(QTextStream& out, int languageCode);
// Every key of one language's suggestion lists ("completer_<code>").
void writeCompleterGroup(QTextStream& out, int languageCode);

// Reads a settings exchange file into the settings store, value by value as it
// is read, so a file that breaks off keeps what came before.
class SettingsExchangeReader
{
public:
    // Boxes about the file get this parent (the settings dialog).
    explicit SettingsExchangeReader(QWidget* messageParent = nullptr);

    // restoreBackup empties the suggestion lists before the file's are read, so
    // they replace the stored ones; otherwise they are merged in. True when the
    // file was read to its end; the user has been told why otherwise.
    bool read(const QString& path, bool restoreBackup);

    // Entries of the last read that were not taken: suggestion-section keys
    // that belong to no suggestion list, and numbers the program cannot use
    // (a count beyond what its dialog offers, a number past 32 bits, a list
    // size or print text count beyond the entries present, a language it does
    // not have, a column width no dialog can show).
    int skippedCompleterKeys() const { return m_skipped; }

    // The next line into line, counting it; at the end of the file tells the
    // user and returns false.
    static bool readExchangeLine(QTextStream& in, int& lineCounter, QString& line);
    // Removes every key of "completer_<code>".
    static void clearCompleterGroup(int languageCode);
    static void clearAllCompleterGroups();

private:
    bool readSections(QTextStream& in, bool restoreBackup);
    // Lines up to "$MXV$StringEnd", joined; firstLine when the caller has
    // read the first line already.
    bool readText(QTextStream& in, QString& text, const QString* firstLine = nullptr);
    bool readPrintTexts(QTextStream& in);
    bool readCompleterTexts(QTextStream& in);
    bool readCompanyFormats(QTextStream& in);

    QWidget* m_parent;
    int m_line = 0;
    int m_skipped = 0;
};
