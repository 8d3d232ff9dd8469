/*
 * Breaks text into lines with QTextLayout in the painter's font and device. Only paragraphs whose
 * laid-out width exceeds the box are replaced by their broken lines.
 */
#include "platform/WordBreaking.h"

#include <QPainter>
#include <QRect>
#include <QTextLayout>

#include <algorithm>

namespace WordBreaking {

QStringList layoutLines(QPainter* painter, const QString& text, int width, QTextOption::WrapMode mode)
{
    QTextOption option;
    option.setWrapMode(mode);
    QTextLayout layout(text, painter->font(), painter->device());
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A zero or negative width is laid out as 1 pixel.
        line.setLineWidth(std::max(1, width));
        QString piece = text.mid(line.textStart(), line.textLength());
        // Spaces at the break are dropped, so each line ends at its last visible character.
        while (!piece.isEmpty() && piece.at(piece.size() - 1).isSpace())
            piece.chop(1);
        lines << piece;
    }
    layout.endLayout();
    return lines;
}

QStringList breakLines(QPainter* painter, const QString& text, int width)
{
    if (text.isEmpty())
        return {};
    return layoutLines(painter, text, width, QTextOption::WrapAtWordBoundaryOrAnywhere);
}

QString wideWordsBroken(QPainter* painter, const QString& text, int width, int flags)
{
    // A zero or negative width returns the text unchanged.
    if (width <= 0)
        return text;
    QStringList paragraphs = text.split(QLatin1Char('\n'));
    bool broken = false;
    for (QString& paragraph : paragraphs) {
        // Blank paragraphs and those whose bounding box fits the width are kept as they are; only
        // a wider paragraph is laid out again.
        if (paragraph.trimmed().isEmpty() ||
            painter->boundingRect(QRect(0, 0, width, 0), flags, paragraph).width() <= width)
            continue;
        paragraph = breakLines(painter, paragraph, width).join(QLatin1Char('\n'));
        broken = true;
    }
    // When no paragraph needed breaking, the text passed in is returned as it was.
    return broken ? paragraphs.join(QLatin1Char('\n')) : text;
}

} // namespace WordBreaking
