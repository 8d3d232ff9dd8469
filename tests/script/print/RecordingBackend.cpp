/*
 * Implements a test backend with fixed numbers in place of real fonts and images. The page is
 * always A4 in HIMETRIC, each UTF-16 unit is `charWidth` wide and each line `lineHeight` high, and
 * each draw call appends a `Drawn` record instead of painting. Text can only be measured or drawn
 * in a font that first passed through `createFont`. Images are known only when listed in `images`
 * with their pixel size. `texts()` reads the text records back in the order they were drawn.
 */
#include "RecordingBackend.h"

#include "script/print/FixedItems.h"

#include <QStringList>

#include <algorithm>

using namespace print;

bool RecordingBackend::pageSize(PrintManager*, helper::Scale& width, helper::Scale& height)
{
    // 21000 × 29700 HIMETRIC (hundredths of a millimetre) is 210 × 297 mm.
    width = helper::Scale(UNIT_HIMETRIC, 21000);
    height = helper::Scale(UNIT_HIMETRIC, 29700);
    return true;
}

bool RecordingBackend::createFont(PrintManager*, const helper::Font& font)
{
    // A name created twice is stored twice; `knows` only checks that it is present.
    fontsCreated.push_back(font.name());
    return true;
}

bool RecordingBackend::knows(const std::u16string& font) const
{
    return std::find(fontsCreated.begin(), fontsCreated.end(), font) != fontsCreated.end();
}

bool RecordingBackend::fitText(PrintManager* manager, const std::u16string& font, const std::u16string& text,
                               const helper::Scale& width, unsigned& count)
{
    // Empty text is handled before the font check, so it fits with a count of 0 even in an unknown
    // font.
    if (text.empty()) {
        count = 0;
        return true;
    }
    if (!knows(font))
        return false;
    // The width is converted to the manager's native unit, which `nativeUnit` reports as HIMETRIC,
    // the same unit as `charWidth`.
    const int room = manager->toNativeUnit(width.value, width.unit);
    // Each trial of the fitting helper increments `measurements`, so tests can count the trials.
    // With room 1000 and `charWidth` 100, any candidate of up to 10 units fits.
    count = backend::fitTextUnits(text, [&](const std::u16string& candidate) {
        ++measurements;
        return static_cast<int>(candidate.size()) * charWidth <= room;
    });
    return true;
}

bool RecordingBackend::textWidth(PrintManager*, const std::u16string& font, const std::u16string& text,
                                 helper::Scale& width)
{
    if (!knows(font))
        return false;
    width = helper::Scale(UNIT_HIMETRIC, static_cast<int>(text.size()) * charWidth);
    return true;
}

bool RecordingBackend::fontHeight(PrintManager*, const std::u16string& font, helper::Scale& height)
{
    if (!knows(font))
        return false;
    height = helper::Scale(UNIT_HIMETRIC, lineHeight);
    return true;
}

bool RecordingBackend::drawText(PrintManager* manager, const output::fixed::FixedTextItem& item)
{
    // Substitution runs before the font check, so the recorded text is the substituted one.
    std::u16string content = item.content;
    if (item.useVars)
        manager->substituteVariables(content);
    if (!knows(item.font))
        return false;
    helper::Position pos;
    manager->toNative(item.pos, pos);
    drawn.push_back({Drawn::Text, q(content), q(item.color), q(item.font), pos.left, pos.top, pos.right,
                     pos.bottom, item.align});
    return true;
}

bool RecordingBackend::imageSize(PrintManager*, const output::common::ImageItem& image, helper::Scale& width,
                                 helper::Scale& height)
{
    const auto found = images.find(image.path);
    if (found == images.end())
        return false;
    // The map holds width in `first` and height in `second`.
    width = helper::Scale(UNIT_PIXEL, found->second.first);
    height = helper::Scale(UNIT_PIXEL, found->second.second);
    return true;
}

bool RecordingBackend::drawImage(PrintManager* manager, const output::fixed::FixedImageItem& item)
{
    if (images.find(item.path) == images.end())
        return false;
    helper::Position pos;
    manager->toNative(item.pos, pos);
    drawn.push_back({Drawn::Image, q(item.path), QString(), QString(), pos.left, pos.top, pos.right,
                     pos.bottom, item.align});
    return true;
}

bool RecordingBackend::drawLine(PrintManager* manager, const output::fixed::FixedLineItem& item)
{
    helper::Position pos;
    manager->toNative(item.pos, pos);
    drawn.push_back(
        {Drawn::Line, QString(), q(item.color), QString(), pos.left, pos.top, pos.right, pos.bottom, 0});
    return true;
}

QStringList RecordingBackend::texts() const
{
    QStringList result;
    // Only `Text` records are kept; lines and images are skipped.
    for (const Drawn& item : drawn) {
        if (item.kind == Drawn::Text)
            result << item.text;
    }
    return result;
}
