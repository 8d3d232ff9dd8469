/*
 * Holds the print fonts, margins and folders in one lazily created object, filled first from
 * built-in defaults and then from the stored settings. load reads each key only when it is stored,
 * so a missing key keeps what was set before. save writes every field back through CBtSettings,
 * and the destructor saves as well. The default font getters rebuild fonts from the default texts
 * through a scratch member.
 */
#include "print/CBtConfig.h"

#include "print/PrintSettingsKeys.h"

#include <QCoreApplication>
#include <QVariant>

namespace {
// The stored defaults, exactly as older versions wrote them (three with a
// blank before the point size).
const char* const kDefaultHeaderFont = "Arial, 10,-1,5,75,0,0,0,0,0";
const char* const kDefaultHeadingsFont = "Arial,17,-1,5,75,0,0,0,0,0";
const char* const kDefaultBodyFont = "Arial,9,-1,5,50,0,0,0,0,0";
const char* const kDefaultFooterFont = "Arial, 7,-1,5,50,0,0,0,0,0";
const char* const kDefaultSmallFooterFont = "Arial, 5,-1,5,50,0,0,0,0,0";

QFont fontFromText(const QString& text)
{
    QFont font;
    font.fromString(text);
    return font;
}

void readFont(const char* key, QFont& font)
{
    QVariant value;
    // When the key is stored, its text replaces the whole font; otherwise the font set earlier
    // stays.
    if (CBtSettings::readValue(QString::fromUtf8(key), value))
        font.fromString(value.toString());
}

void readString(const char* key, QString& text)
{
    QVariant value;
    if (CBtSettings::readValue(QString::fromUtf8(key), value))
        text = value.toString();
}

// Held to what the printout settings offer: millimetres by the billion would
// leave no page and overflow the pixels.
int readMargin(const char* key, int fallback)
{
    return CBtSettings::readBoundedInt(QString::fromUtf8(key), fallback, 0, PrintSettingsKeys::MaximumMargin);
}
} // namespace

CBtConfig* CBtConfig::s_instance = nullptr;

CBtConfig* CBtConfig::instance()
{
    // The first call needs a QCoreApplication, since the constructor reads the application folder
    // and parents the object to the application.
    if (!s_instance)
        s_instance = new CBtConfig();
    return s_instance;
}

CBtConfig::CBtConfig()
    : settings(this), pdfDirectory(QCoreApplication::applicationDirPath()),
      logoDirectory(QCoreApplication::applicationDirPath())
{
    // As a child of the application object it is deleted with it, so the destructor's save runs
    // when the program ends.
    setParent(QCoreApplication::instance());
    // Defaults come first, so load overrides only the fonts that are stored.
    setDefaults();
    load();
}

CBtConfig::~CBtConfig()
{
    save();
    // Clearing the pointer lets a later instance() build a new object instead of returning a
    // deleted one.
    if (s_instance == this)
        s_instance = nullptr;
}

void CBtConfig::setDefaults()
{
    headerFont = fontFromText(QString::fromLatin1(kDefaultHeaderFont));
    headingsFont = fontFromText(QString::fromLatin1(kDefaultHeadingsFont));
    bodyFont = fontFromText(QString::fromLatin1(kDefaultBodyFont));
    footerFont = fontFromText(QString::fromLatin1(kDefaultFooterFont));
    smallFooterFont = fontFromText(QString::fromLatin1(kDefaultSmallFooterFont));
}

void CBtConfig::load()
{
    using namespace PrintSettingsKeys;
    readFont(HeaderFont, headerFont);
    readFont(HeadingsFont, headingsFont);
    readFont(BodyFont, bodyFont);
    readFont(FooterFont, footerFont);
    readFont(SmallFooterFont, smallFooterFont);
    readString(PdfDirectory, pdfDirectory);
    // These fallbacks match the member initialisers: 15 mm left and right, 10 mm top and bottom.
    leftMargin = readMargin(LeftMargin, 15);
    rightMargin = readMargin(RightMargin, 15);
    topMargin = readMargin(TopMargin, 10);
    bottomMargin = readMargin(BottomMargin, 10);
    readString(LogoDirectory, logoDirectory);
}

void CBtConfig::save()
{
    using namespace PrintSettingsKeys;
    const auto write = [](const char* key, const QVariant& value) {
        CBtSettings::writeValue(QString::fromUtf8(key), value);
    };
    write(HeaderFont, headerFont.toString());
    write(HeadingsFont, headingsFont.toString());
    write(BodyFont, bodyFont.toString());
    write(FooterFont, footerFont.toString());
    write(SmallFooterFont, smallFooterFont.toString());
    write(PdfDirectory, pdfDirectory);
    write(LeftMargin, leftMargin);
    write(RightMargin, rightMargin);
    write(TopMargin, topMargin);
    write(BottomMargin, bottomMargin);
    write(LogoDirectory, logoDirectory);
}

void CBtConfig::setBodyFont(const QFont& font)
{
    // Example: with a 5 pt small footer and a new 12 pt body font, the small footer takes the
    // body's family and style at 5 pt. When the old size is -1 (a pixel-sized font), the body's
    // size is kept too.
    const qreal smallSize = smallFooterFont.pointSizeF();
    bodyFont = font;
    smallFooterFont = font;
    if (smallSize > 0)
        smallFooterFont.setPointSizeF(smallSize);
}

QFont CBtConfig::scratchFrom(const char* text)
{
    // Each default getter overwrites scratchFont and returns a copy of it, so the fonts in use
    // stay unchanged.
    scratchFont = fontFromText(QString::fromLatin1(text));
    return scratchFont;
}

QFont CBtConfig::defaultHeaderFont()
{
    return scratchFrom(kDefaultHeaderFont);
}

QFont CBtConfig::defaultHeadingsFont()
{
    return scratchFrom(kDefaultHeadingsFont);
}

QFont CBtConfig::defaultBodyFont()
{
    return scratchFrom(kDefaultBodyFont);
}

QFont CBtConfig::defaultFooterFont()
{
    return scratchFrom(kDefaultFooterFont);
}
