#include "platform/SymbolFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>

namespace SymbolFonts {

namespace {

const char* const DejaVuSans = "DejaVu Sans";
const char* const NotoSymbols2 = "Noto Sans Symbols2";
const char* const LiberationSans = "Liberation Sans";

// Wingdings code -> Unicode, after the published Wingdings-to-Unicode chart
// (its Basic Multilingual Plane character where it offers one).
const QHash<ushort, ushort>& wingdingsTable()
{
    static const QHash<ushort, ushort> table = [] {
        QHash<ushort, ushort> t{
            {0x45, 0x261C}, // E: white left pointing index
            {0x46, 0x261E}, // F: white right pointing index
            {0x47, 0x261D}, // G: white up pointing index
            {0x48, 0x261F}, // H: white down pointing index
            {0x4A, 0x263A}, // J: white smiling face
            {0x4C, 0x2639}, // L: white frowning face
            {0x50, 0x2690}, // P: white flag
            {0x7A, 0x2318}, // z: place of interest sign
            {0xB1, 0x2316}, // position indicator
            {0xB4, 0x2BD1}, // uncertainty sign
            {0xFB, 0x2717}, // ballot x
            {0xFC, 0x2714}, // heavy check mark
        };
        for (ushort i = 0; i < 10; ++i)
            t.insert(ushort(0x81 + i), ushort(0x2460 + i)); // circled digits 1 to 10
        return t;
    }();
    return table;
}

QStringList& missingOverride()
{
    static QStringList list;
    return list;
}

bool sameFamily(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList logicalSymbolFamilies()
{
    return {QLatin1String(Wingdings), QLatin1String(Webdings)};
}

bool isMappedFamily(const QString& family)
{
    return sameFamily(family, Wingdings) || sameFamily(family, Webdings);
}

QChar mapCharacter(const QString& family, QChar c)
{
    if (!sameFamily(family, Wingdings))
        return c;
    ushort code = c.unicode();
    // The symbol-font area addresses the same glyphs.
    if (code >= 0xF020 && code <= 0xF0FF)
        code = ushort(code - 0xF000);
    const auto it = wingdingsTable().constFind(code);
    return it == wingdingsTable().constEnd() ? c : QChar(*it);
}

QString mapText(const QString& family, const QString& text)
{
    if (!isMappedFamily(family))
        return text;
    QString out = text;
    for (QChar& c : out)
        c = mapCharacter(family, c);
    return out;
}

QString renderFamily(const QString& family, QChar mapped)
{
    if (isMappedFamily(family)) {
        const ushort u = mapped.unicode();
        if (u == 0x2BD1 || u == 0x2316)
            return QLatin1String(NotoSymbols2);
        return QLatin1String(DejaVuSans);
    }
    if (sameFamily(family, LucidaSansUnicode))
        return QLatin1String(DejaVuSans);
    if (sameFamily(family, "Arial"))
        return QLatin1String(LiberationSans);
    return family;
}

QStringList requiredFreeFamilies(const QString& family)
{
    if (isMappedFamily(family))
        return {QLatin1String(DejaVuSans), QLatin1String(NotoSymbols2)};
    if (sameFamily(family, LucidaSansUnicode))
        return {QLatin1String(DejaVuSans)};
    if (sameFamily(family, "Arial"))
        return {QLatin1String(LiberationSans)};
    return {};
}

QStringList missingFamilies()
{
    QStringList missing;
    const QStringList installed = QFontDatabase().families();
    // In the order the photo editor names them.
    for (const char* logical : {"Arial", Wingdings, LucidaSansUnicode}) {
        const QString name = QLatin1String(logical);
        bool absent = missingOverride().contains(name, Qt::CaseInsensitive);
        for (const QString& free : requiredFreeFamilies(name))
            absent = absent || !installed.contains(free, Qt::CaseInsensitive);
        if (absent)
            missing.append(name);
    }
    return missing;
}

void setMissingForTest(const QStringList& families)
{
    missingOverride() = families;
}

void install()
{
    const QStringList symbolFonts = {QLatin1String(DejaVuSans), QLatin1String(NotoSymbols2)};
    for (const char* family : {Wingdings, Webdings}) {
        const QString name = QLatin1String(family);
        if (QFont::substitutes(name).isEmpty())
            QFont::insertSubstitutions(name, symbolFonts);
    }
    const QString lucida = QLatin1String(LucidaSansUnicode);
    if (QFont::substitutes(lucida).isEmpty())
        QFont::insertSubstitution(lucida, QLatin1String(DejaVuSans));
}

} // namespace SymbolFonts
