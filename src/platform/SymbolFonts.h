#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// The symbol fonts that stored drawings name ("Wingdings", "Webdings", "Lucida
// Sans Unicode") are not installed. Their symbols put shapes on letter codes
// (and on the symbol-font area U+F0xx); this layer maps each character the
// program draws to its Unicode counterpart and names the free font that draws
// it. Stored family names stay as stored; only what is drawn goes through this
// table.
namespace SymbolFonts {

inline constexpr const char* Wingdings = "Wingdings";
inline constexpr const char* Webdings = "Webdings";
inline constexpr const char* LucidaSansUnicode = "Lucida Sans Unicode";

// The symbol families this layer stands in for, offered where the program
// lists symbol fonts.
QStringList logicalSymbolFamilies();

// True for a family whose characters are remapped ("Wingdings", "Webdings").
bool isMappedFamily(const QString& family);

// The character drawn for c in family; c itself when the table has no entry.
QChar mapCharacter(const QString& family, QChar c);
QString mapText(const QString& family, const QString& text);

// The free family that draws the (already mapped) character for family;
// family itself when the layer does not stand in for it.
QString renderFamily(const QString& family, QChar mapped);

// The free families the layer needs for a logical family (empty when it
// needs none), and the logical families ("Arial", "Wingdings", "Lucida Sans
// Unicode") whose free fonts are not installed.
QStringList requiredFreeFamilies(const QString& family);
QStringList missingFamilies();
// Tests pretend the free fonts of these logical families are missing; an
// empty list restores the real check.
void setMissingForTest(const QStringList& families);

// Lets the logical families resolve to their free fonts. Safe to call any
// number of times.
void install();

} // namespace SymbolFonts
