#pragma once

#include <QString>
#include <QStringList>
#include <QTextOption>

class QPainter;

// Lines of a text in a width, in the painter's font on its device. A word
// wider than the width breaks inside it, so that it stays in its box instead
// of running over what stands beside it or past the page's edge; the
// printouts and the report templates break their texts this one way.
namespace WordBreaking {

// The lines the painter's text layout makes of a text in width with that wrap mode.
QStringList layoutLines(QPainter* painter, const QString& text, int width, QTextOption::WrapMode mode);

// The lines of a text in width: broken between words, and inside a word
// only where the word alone is wider than width.
QStringList breakLines(QPainter* painter, const QString& text, int width);

// The text with every paragraph that has a word wider than width (laid out
// with flags) broken into lines of that width; other paragraphs stay as they are.
QString wideWordsBroken(QPainter* painter, const QString& text, int width, int flags);

} // namespace WordBreaking
