/*
 * Implements the drawing backend on a QPainter in HIMETRIC. setDevice creates the painter and,
 * except on a QPicture, maps the fixed page onto the device; open repeats this for the held
 * device, and close drops the painter and the fonts. createFont builds QFonts from the manager's
 * font definitions. fontHeight, textWidth and fitText measure with those fonts, caching line
 * heights per device and a units-per-width ratio per font. The draw calls convert item positions
 * through the manager, add its draw offset and then paint text, lines and images.
 */
#include "script/print/PrintQTBackend.h"

#include "script/print/FixedItems.h"
#include "script/print/PrintManager.h"

#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>
#include <QString>

#include <algorithm>

namespace print {
namespace backend {

namespace {

// The page size in HIMETRIC: 21000 by 29700 hundredths of a millimetre is 210 by 297 mm. setDevice
// and pageSize both use these values.
const int kPageWidth = 21000;
const int kPageHeight = 29700;

QString toQString(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

QColor colorOf(PrintManager* manager, const std::u16string& name)
{
    // A colour that was never registered draws in black.
    const helper::Color* color = manager->getColor(name);
    return color != nullptr ? color->color() : QColor(Qt::black);
}

QRect nativeRect(PrintManager* manager, const helper::Position& pos)
{
    // The position is converted into the native unit, and then the draw offset is added. A QRect
    // built from two points includes both corners, so its width() is one more than right minus
    // left.
    helper::Position native;
    manager->toNative(pos, native);
    helper::Scale offsetX;
    helper::Scale offsetY;
    manager->drawOffset(offsetX, offsetY);
    const QPoint offset(manager->toNativeUnit(offsetX.value, offsetX.unit),
                        manager->toNativeUnit(offsetY.value, offsetY.unit));
    return QRect(QPoint(native.left, native.top), QPoint(native.right, native.bottom)).translated(offset);
}

// Start and end of a drawn length of `size` placed in [low, high] by an alignment code.
bool placeAlong(int alignment, int low, int high, int size, int& start, int& end)
{
    // Code 0 starts at low, 1 centres and 2 ends at high. In [0, 100], a size of 30 centred gives
    // 35 to 65, and an odd size loses one unit to the halving. Any other code returns false, which
    // leaves drawImage's target null.
    switch (alignment) {
    case 0:
        start = low;
        end = low + size;
        return true;
    case 1: {
        const int middle = (low + high) / 2;
        start = middle - size / 2;
        end = middle + size / 2;
        return true;
    }
    case 2:
        start = high - size;
        end = high;
        return true;
    default:
        return false;
    }
}

} // namespace

PrintQTBackend::PrintQTBackend(QPaintDevice* device) : m_device(device) {}

PrintQTBackend::~PrintQTBackend() = default;

void PrintQTBackend::setDevice(QPaintDevice* device)
{
    // The old painter is destroyed first, so painting on the old device ends before a new QPainter
    // begins. Cached line heights are dropped because font metrics depend on the device. A null
    // device leaves no painter, and calls that need one then return false.
    m_painter.reset();
    m_device = device;
    m_fontHeights.clear();
    if (m_device == nullptr)
        return;
    m_painter = std::make_unique<QPainter>(m_device);
    // A QPicture records the raw HIMETRIC coordinates. Other devices get a window, so the page's
    // 21000 by 29700 units fill them.
    if (m_device->devType() != QInternal::Picture)
        m_painter->setWindow(0, 0, kPageWidth, kPageHeight);
}

const QFont* PrintQTBackend::font(const std::u16string& name) const
{
    const auto found = m_fonts.find(name);
    return found == m_fonts.end() ? nullptr : found->second.get();
}

bool PrintQTBackend::open(PrintManager* /*manager*/)
{
    // Restarts painting on the device given at construction or by the last setDevice.
    setDevice(m_device);
    return true;
}

bool PrintQTBackend::close(PrintManager* /*manager*/)
{
    // The fonts go with the manager that defined them.
    m_fonts.clear();
    m_painter.reset();
    return true;
}

bool PrintQTBackend::begin(PrintManager* /*manager*/)
{
    return true;
}

bool PrintQTBackend::end(PrintManager* /*manager*/)
{
    return true;
}

int PrintQTBackend::nativeUnit(PrintManager* /*manager*/)
{
    return UNIT_HIMETRIC;
}

bool PrintQTBackend::pageSize(PrintManager* /*manager*/, helper::Scale& width, helper::Scale& height)
{
    width = helper::Scale(UNIT_HIMETRIC, kPageWidth);
    height = helper::Scale(UNIT_HIMETRIC, kPageHeight);
    return true;
}

bool PrintQTBackend::createFont(PrintManager* manager, const helper::Font& font)
{
    auto qfont = std::make_unique<QFont>(toQString(font.family), -1, -1, false);
    // The size is converted to native units, and the pixel size is 0.88 of that, at least 1: 10
    // points give 350, then 308. Creating a font again under the same name replaces the old one
    // and drops its cached height.
    const int native = manager->toNativeUnit(font.size.value, font.size.unit);
    qfont->setPixelSize(std::max(1, static_cast<int>(static_cast<double>(native) * 0.88)));
    if (font.bold)
        qfont->setWeight(QFont::Bold);
    if (font.italic)
        qfont->setItalic(true);
    qfont->setStyleHint(QFont::AnyStyle, QFont::PreferAntialias);
    m_fonts[font.name()] = std::move(qfont);
    m_fontHeights.erase(font.name());
    return true;
}

bool PrintQTBackend::fontHeight(PrintManager* manager, const std::u16string& fontName, helper::Scale& height)
{
    const QFont* qfont = font(fontName);
    if (qfont == nullptr)
        return false;
    // The height is measured once per name and device, against the device when one is set, and is
    // reported in the manager's native unit. An unknown font returns false and leaves height as it
    // was.
    auto known = m_fontHeights.find(fontName);
    if (known == m_fontHeights.end()) {
        const QFontMetrics metrics =
            m_device != nullptr ? QFontMetrics(*qfont, m_device) : QFontMetrics(*qfont);
        known = m_fontHeights.emplace(fontName, metrics.height()).first;
    }
    height = helper::Scale(manager->nativeUnit(), known->second);
    return true;
}

bool PrintQTBackend::textWidth(PrintManager* manager, const std::u16string& fontName,
                               const std::u16string& text, helper::Scale& width)
{
    const QFont* qfont = font(fontName);
    if (qfont == nullptr || m_painter == nullptr)
        return false;
    // The font is known at this point, so fontHeight succeeds. A zero-width single-line box makes
    // boundingRect grow to fit the text, and its width is the measure.
    helper::Scale height;
    fontHeight(manager, fontName, height);
    m_painter->setFont(*qfont);
    const QRect bounds = m_painter->boundingRect(
        QRect(0, 0, 0, height.value), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, toQString(text));
    width = helper::Scale(nativeUnit(manager), bounds.width());
    return true;
}

bool PrintQTBackend::fitText(PrintManager* manager, const std::u16string& fontName,
                             const std::u16string& text, const helper::Scale& width, unsigned& count)
{
    // Empty text returns a count of 0 without needing a font or a painter.
    if (text.empty()) {
        count = 0;
        return true;
    }
    const QFont* qfont = font(fontName);
    if (qfont == nullptr || m_painter == nullptr)
        return false;
    helper::Scale height;
    fontHeight(manager, fontName, height);
    // The allowed width is converted to native units, and a candidate fits only if it is no wider
    // than this box.
    const QRect box(0, 0, manager->toNativeUnit(width.value, width.unit), height.value);
    m_painter->setFont(*qfont);
    // Lines of one paragraph hold about as many units: the last one says
    // where to start looking.
    double& unitsPerWidth = m_unitsPerWidth[fontName];
    // operator[] creates a ratio of 0 for a new font, so the first guess is 0, and the reference
    // stays valid because map nodes do not move. With a ratio of 0.005 and a box 8000 wide, the
    // search starts at 40 units.
    const auto expected = static_cast<std::u16string::size_type>(unitsPerWidth * std::max(box.width(), 0));
    count = fitTextUnits(
        text,
        [&](const std::u16string& candidate) {
            const QRect bounds = m_painter->boundingRect(
                box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, toQString(candidate));
            return bounds.width() <= box.width();
        },
        expected);
    // The ratio is learned only from a line cut by width inside the text. That needs a positive
    // box, at least one unit placed, text left over and no newline ending the placed part. 40
    // units in 8000 store 0.005.
    if (box.width() > 0 && count > 0 && count < text.size() && text[count - 1] != u'\n')
        unitsPerWidth = double(count) / box.width();
    return true;
}

bool PrintQTBackend::drawText(PrintManager* manager, const output::fixed::FixedTextItem& item)
{
    std::u16string content = item.content;
    // Variables are replaced before the empty check, so a text that becomes empty draws nothing
    // and still succeeds.
    if (item.useVars)
        manager->substituteVariables(content);
    if (content.empty())
        return true;
    const QFont* qfont = font(item.font);
    if (qfont == nullptr || m_painter == nullptr)
        return false;
    m_painter->setFont(*qfont);
    const QColor color = colorOf(manager, item.color);

    // Unknown align and valign codes fall back to left and top.
    int flags = item.singleLine ? Qt::TextSingleLine : Qt::TextWordWrap;
    flags |= item.align == ALIGN_CENTER  ? Qt::AlignHCenter
             : item.align == ALIGN_RIGHT ? Qt::AlignRight
                                         : Qt::AlignLeft;
    flags |= item.valign == VALIGN_MIDDLE   ? Qt::AlignVCenter
             : item.valign == VALIGN_BOTTOM ? Qt::AlignBottom
                                            : Qt::AlignTop;
    const QRect rect = nativeRect(manager, item.pos);

    // The pen is saved and restored after drawing, so the text colour does not carry into later
    // calls.
    const QPen pen = m_painter->pen();
    // QColor::black() is the K component in CMYK. A non-zero value draws the text in the colour
    // itself.
    if (color.black() != 0) {
        m_painter->setPen(color);
    } else {
        // A colour at full strength marks: a box in the colour under black text.
        const QBrush brush = m_painter->brush();
        m_painter->setBrush(QBrush(color, Qt::SolidPattern));
        m_painter->setPen(color);
        m_painter->drawRect(rect);
        m_painter->setBrush(brush);
        m_painter->setPen(QColor(Qt::black));
    }
    m_painter->drawText(rect, flags, toQString(content));
    m_painter->setPen(pen);
    return true;
}

bool PrintQTBackend::drawLine(PrintManager* manager, const output::fixed::FixedLineItem& item)
{
    if (m_painter == nullptr)
        return false;
    // The pen is as wide as the room the line claims in a flow.
    const int thickness = manager->toNativeUnit(item.thickness.value, item.thickness.unit);
    m_painter->setPen(QPen(QBrush(colorOf(manager, item.color)), thickness, Qt::SolidLine, Qt::RoundCap));
    const QRect rect = nativeRect(manager, item.pos);
    // The line runs from the rect's top-left corner to its bottom-right corner, so a horizontal
    // line has equal top and bottom.
    m_painter->drawLine(rect.topLeft(), rect.bottomRight());
    return true;
}

bool PrintQTBackend::imageSize(PrintManager* /*manager*/, const output::common::ImageItem& image,
                               helper::Scale& width, helper::Scale& height)
{
    // QImageReader reads the size from the file without decoding the whole image. The size is
    // reported in pixels for the manager to convert.
    QImageReader reader(toQString(image.path));
    const QSize size = reader.size();
    if (!size.isValid() || !reader.canRead())
        return false;
    width = helper::Scale(UNIT_PIXEL, size.width());
    height = helper::Scale(UNIT_PIXEL, size.height());
    return true;
}

bool PrintQTBackend::drawImage(PrintManager* manager, const output::fixed::FixedImageItem& item)
{
    QImage image;
    if (m_painter == nullptr || !image.load(toQString(item.path)) || image.isNull())
        return false;
    const QRect box = nativeRect(manager, item.pos);
    // The box as converted, without the inclusive corner QRect adds.
    const int boxWidth = box.right() - box.left();
    const int boxHeight = box.bottom() - box.top();
    int drawnWidth = 0;
    int drawnHeight = 0;
    // Auto fitting takes the smaller of the two ratios so the whole image fits. A 200 by 100 image
    // in a 1000 by 1000 box scales by 5 to 1000 by 500, truncated to whole units.
    if (item.fitting == FITTING_AUTO) {
        const double scale = std::min(static_cast<double>(boxWidth) / image.width(),
                                      static_cast<double>(boxHeight) / image.height());
        drawnWidth = static_cast<int>(image.width() * scale);
        drawnHeight = static_cast<int>(image.height() * scale);
    } else {
        // Manual sizes may be percentages of the box; sizes in other units are converted as they
        // are.
        drawnWidth = manager->toNativeUnit(item.width, helper::Scale(manager->nativeUnit(), boxWidth));
        drawnHeight = manager->toNativeUnit(item.height, helper::Scale(manager->nativeUnit(), boxHeight));
    }
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    QRect target;
    // If either alignment code is unknown, the target stays a null QRect and nothing is drawn, yet
    // the call still returns true.
    if (placeAlong(item.align, box.left(), box.right(), drawnWidth, left, right) &&
        placeAlong(item.valign, box.top(), box.bottom(), drawnHeight, top, bottom))
        target = QRect(QPoint(left, top), QPoint(right, bottom));
    if (!target.isNull())
        m_painter->drawImage(target, image);
    return true;
}

} // namespace backend
} // namespace print
