/*
 * Checks that each symbol the editor shows can really be drawn. For every tool symbol and button
 * face, the family chosen for drawing must resolve to itself and must contain the mapped
 * character. It also checks single entries of the character mapping. Last, it checks that the list
 * of missing families is empty once the fonts are installed and that a test can override it.
 */
#include "TestMain.h"

#include "media/EditorShapes.h"
#include "platform/SymbolFonts.h"

#include <QFontInfo>
#include <QRawFont>

class SymbolFontsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests, so every check below sees the installed families.
    void initTestCase() { SymbolFonts::install(); }
    void everySymbolHasAFontThatDrawsIt();
    void wingdingsCharacters_data();
    void wingdingsCharacters();
    void missingFontsAreReported();
};

namespace {

void checkDrawn(const QString& family, QChar character)
{
    // The character is mapped first and the render family is chosen for the mapped one. QFontInfo
    // returning the render name shows the font was not replaced by another family, and QRawFont
    // then checks the glyph itself. A failure names the family, the mapped code in hex and the
    // render family.
    const QChar mapped = SymbolFonts::mapCharacter(family, character);
    const QString render = SymbolFonts::renderFamily(family, mapped);
    const QFont font(render);
    QCOMPARE(QFontInfo(font).family(), render);
    const QRawFont raw = QRawFont::fromFont(font);
    QVERIFY2(
        raw.supportsCharacter(mapped),
        qPrintable(QStringLiteral("%1 U+%2 in %3").arg(family).arg(mapped.unicode(), 4, 16).arg(render)));
}

} // namespace

void SymbolFontsTest::everySymbolHasAFontThatDrawsIt()
{
    // Only codes for which characterSymbolForTool returns true have a character symbol; the rest
    // are skipped.
    for (int code = 0; code <= 72; ++code) {
        EditorShapes::CharacterSymbol symbol;
        if (EditorShapes::characterSymbolForTool(code, &symbol))
            checkDrawn(symbol.family, symbol.character);
    }
    // The faces of the editor's buttons.
    const QString wingdings = QStringLiteral("Wingdings");
    const QString lucida = QStringLiteral("Lucida Sans Unicode");
    for (ushort c : {0xF0B4, 0xF081, 0x45, 0x46, 0x47, 0x48, 0xFB, 0xB1, 0x7A, 0x50, 0x4A, 0x4C})
        checkDrawn(wingdings, QChar(c));
    for (ushort c = 0x81; c <= 0x8A; ++c)
        checkDrawn(wingdings, QChar(c));
    for (ushort c : {0x2299, 0x22A1, 0x2205, 0x22BE, 0x2222, 0x2298, 0x25CC, 0x25EC, 0x22BC})
        checkDrawn(lucida, QChar(c));
    checkDrawn(QStringLiteral("Arial"), QChar(0xB1));
    checkDrawn(QStringLiteral("Arial"), QChar('!'));
}

void SymbolFontsTest::wingdingsCharacters_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("character");
    QTest::addColumn<int>("drawn");
    QTest::newRow("left hand") << "Wingdings" << 0x45 << 0x261C;
    QTest::newRow("down hand") << "Wingdings" << 0x48 << 0x261F;
    QTest::newRow("number 1") << "Wingdings" << 0x81 << 0x2460;
    QTest::newRow("number 10") << "Wingdings" << 0x8A << 0x2469;
    // 0xF081 is expected to give the same U+2460 as 0x81 in the row above.
    QTest::newRow("symbol area") << "Wingdings" << 0xF081 << 0x2460;
    QTest::newRow("symbol area B4") << "Wingdings" << 0xF0B4 << 0x2BD1;
    QTest::newRow("smile") << "Wingdings" << 0x4A << 0x263A;
    QTest::newRow("check") << "Wingdings" << 0xFC << 0x2714;
    // A Wingdings code without an entry comes back unchanged, as do characters of families other
    // than Wingdings.
    QTest::newRow("unmapped letter") << "Wingdings" << 0x61 << 0x61;
    QTest::newRow("lucida keeps") << "Lucida Sans Unicode" << 0x2299 << 0x2299;
    QTest::newRow("arial keeps") << "Arial" << 0x4A << 0x4A;
}

void SymbolFontsTest::wingdingsCharacters()
{
    QFETCH(QString, family);
    QFETCH(int, character);
    QFETCH(int, drawn);
    QCOMPARE(int(SymbolFonts::mapCharacter(family, QChar(ushort(character))).unicode()), drawn);
}

void SymbolFontsTest::missingFontsAreReported()
{
    QVERIFY(SymbolFonts::missingFamilies().isEmpty());
    // The override is cleared again at the end, so later tests see the real, empty list.
    SymbolFonts::setMissingForTest({QStringLiteral("Wingdings")});
    QCOMPARE(SymbolFonts::missingFamilies(), QStringList{QStringLiteral("Wingdings")});
    SymbolFonts::setMissingForTest({});
    QVERIFY(SymbolFonts::missingFamilies().isEmpty());
}

RVZ_TEST_MAIN(SymbolFontsTest)
#include "tst_symbolfonts.moc"
