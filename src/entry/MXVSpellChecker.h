#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class Hunspell;
class QTextCodec;

// The program's one spell checker: a hunspell dictionary (".aff"/".dic"), the
// user's own words in a plain text file and the on/off switch of spell checking.
class MXVSpellChecker
{
public:
    explicit MXVSpellChecker(const QString& userDictionaryPath);
    ~MXVSpellChecker();
    MXVSpellChecker(const MXVSpellChecker&) = delete;
    MXVSpellChecker& operator=(const MXVSpellChecker&) = delete;

    // Loads "<base>.aff" and "<base>.dic" and then the user dictionary. False when
    // the dictionary cannot be used at all (no memory for it, or an encoding
    // without a codec); the checker then accepts every word. A missing .aff file
    // is no failure: the dictionary stays, read as ISO8859-1, but
    // dictionaryUsable() is false and the user's words are not loaded.
    bool setDictionary(const QString& dictionaryBasePath);

    void addToUserDictionary(const QString& word);
    void addToSession(const QString& word);
    bool isCorrect(const QString& word) const;
    QStringList suggest(const QString& word) const;

    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }

    QString encodingName() const { return m_encodingName; }
    bool dictionaryUsable() const { return m_dictionaryUsable; }

private:
    std::string encode(const QString& word) const;
    void loadUserDictionary();

    std::unique_ptr<Hunspell> m_dictionary;
    QString m_userDictionaryPath;
    QString m_encodingName = QStringLiteral("ISO8859-1");
    QTextCodec* m_codec = nullptr;
    bool m_dictionaryUsable = true;
    bool m_active = true;
};

// The one spell checker of the program run, or null when there is none.
extern MXVSpellChecker* g_spellChecker;
