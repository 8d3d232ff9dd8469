/*
 * Wraps a hunspell dictionary for the program's spell checker and keeps the user's own words in a
 * UTF-8 text file. setDictionary must run first. It builds the dictionary, finds its encoding in
 * the .aff file and picks a codec, which encode and suggest use to convert words between Qt
 * strings and the dictionary's bytes. While a dictionary exists a codec exists too, because
 * setDictionary drops the dictionary when no codec is found. Without a dictionary, isCorrect
 * accepts every word and suggest returns nothing.
 */
#include "entry/MXVSpellChecker.h"

#include "common/MXVMessageBox.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QRegularExpression>
#include <QTextCodec>
#include <QTextStream>

#include <hunspell.hxx>

#include <new>

MXVSpellChecker* g_spellChecker = nullptr;

namespace {

// Gives the free functions here the class's translation context, since the class is no QObject and
// has no tr of its own.
QString tr(const char* text)
{
    return QCoreApplication::translate("MXVSpellChecker", text);
}

// The user dictionary is written in UTF-8 whatever the locale says, so words
// with umlauts survive a change of the session's locale.
void setUserDictionaryCodec(QTextStream& stream)
{
    stream.setCodec("UTF-8");
}

} // namespace

MXVSpellChecker::MXVSpellChecker(const QString& userDictionaryPath) : m_userDictionaryPath(userDictionaryPath)
{
}

MXVSpellChecker::~MXVSpellChecker() = default;

bool MXVSpellChecker::setDictionary(const QString& dictionaryBasePath)
{
    // Hunspell takes C-string paths, so the names are converted to the file system's 8-bit form.
    const QByteArray dicPath = QFile::encodeName(dictionaryBasePath + QStringLiteral(".dic"));
    const QByteArray affPath = QFile::encodeName(dictionaryBasePath + QStringLiteral(".aff"));

    // The nothrow form yields null instead of throwing when memory runs out.
    m_dictionary.reset(new (std::nothrow) Hunspell(affPath.constData(), dicPath.constData()));
    if (!m_dictionary) {
        m_dictionaryUsable = false;
        return false;
    }

    // Kept when the .aff file names no encoding or cannot be opened.
    m_encodingName = QStringLiteral("ISO8859-1");
    QFile aff(dictionaryBasePath + QStringLiteral(".aff"));
    if (aff.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Only the first SET line counts, matched regardless of case: a line "SET UTF-8" gives the
        // name "UTF-8".
        static const QRegularExpression setLine(QStringLiteral("^\\s*SET\\s+([A-Z0-9\\-]+)\\s*"),
                                                QRegularExpression::CaseInsensitiveOption);
        QTextStream in(&aff);
        QString line;
        while (in.readLineInto(&line)) {
            const QRegularExpressionMatch match = setLine.match(line);
            if (match.hasMatch()) {
                m_encodingName = match.captured(1);
                break;
            }
        }
    } else {
        m_dictionaryUsable = false;
    }

    m_codec = QTextCodec::codecForName(m_encodingName.toLatin1());
    if (!m_codec) {
        // Words cannot be converted for an encoding we do not know: without a
        // codec the dictionary is of no use, so spell checking is off for it.
        qDebug() << "Unknown dictionary encoding" << m_encodingName << "- spell checking switched off";
        m_dictionary.reset();
        m_dictionaryUsable = false;
        return false;
    }

    // A missing .aff file has cleared m_dictionaryUsable, so the user's words are not loaded then,
    // although the function still returns true.
    if (!m_userDictionaryPath.isEmpty() && m_dictionaryUsable)
        loadUserDictionary();
    else
        qDebug() << "User dictionary not set.";
    return true;
}

void MXVSpellChecker::loadUserDictionary()
{
    QFile file(m_userDictionaryPath);
    // A missing file is opened read-write, which creates it empty for later additions.
    const QIODevice::OpenMode mode = file.exists() ? QIODevice::ReadOnly : QIODevice::ReadWrite;
    if (!file.open(mode | QIODevice::Text)) {
        MXVMessageBox::warning(
            nullptr, tr("Dateifehler"),
            tr("Anwender-Wörterbuch in %1 konnte nicht geöffnet werden").arg(m_userDictionaryPath));
        return;
    }
    QTextStream in(&file);
    setUserDictionaryCodec(in);
    QString line;
    // Words are read as UTF-8 and handed to hunspell in the dictionary's own encoding; empty lines
    // are skipped.
    while (in.readLineInto(&line)) {
        if (!line.isEmpty())
            m_dictionary->add(encode(line));
    }
}

std::string MXVSpellChecker::encode(const QString& word) const
{
    // Needs m_codec; every caller checks m_dictionary first, and a dictionary implies a codec.
    return m_codec->fromUnicode(word).toStdString();
}

void MXVSpellChecker::addToUserDictionary(const QString& word)
{
    // The word counts at once for this run, even when the file cannot be written afterwards. Each
    // call appends a line, also for a word already in the file.
    if (m_dictionary)
        m_dictionary->add(encode(word));

    if (m_userDictionaryPath.isEmpty()) {
        qDebug() << "User dictionary not set.";
        return;
    }
    QFile file(m_userDictionaryPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        MXVMessageBox::warning(nullptr, tr("Dateifehler"),
                               tr("Anwender-Wörterbuch in %1 konnte nicht geöffnet werden.\n(Evtl. fehlende "
                                  "Schreibrechte)\nHinzufügen des Wortes nicht möglich!")
                                   .arg(m_userDictionaryPath));
        return;
    }
    QTextStream out(&file);
    setUserDictionaryCodec(out);
    out << word << "\n";
}

void MXVSpellChecker::addToSession(const QString& word)
{
    // Only the in-memory dictionary learns the word, so it is forgotten when the program ends.
    if (m_dictionary)
        m_dictionary->add(encode(word));
}

bool MXVSpellChecker::isCorrect(const QString& word) const
{
    // Without a dictionary nothing can be called wrong.
    if (!m_dictionary)
        return true;
    return m_dictionary->spell(encode(word));
}

QStringList MXVSpellChecker::suggest(const QString& word) const
{
    QStringList result;
    if (!m_dictionary)
        return result;
    const std::vector<std::string> suggestions = m_dictionary->suggest(encode(word));
    for (const std::string& s : suggestions)
        result.append(m_codec->toUnicode(s.data(), int(s.size())));
    return result;
}
