#pragma once

#include "script/print/PrintBackend.h"
#include "script/print/PrintManager.h"

#include <QString>

#include <map>
#include <string>
#include <vector>

// A backend of exact geometry without fonts: every UTF-16 unit is `charWidth`
// wide and every line `lineHeight` high, in HIMETRIC. It records what is drawn.
class RecordingBackend final : public print::backend::BackendInterface, public print::adapter::PrintAdapter
{
public:
    struct Drawn
    {
        enum Kind
        {
            Text,
            Line,
            Image
        } kind;
        QString text; // after variable substitution
        QString color;
        QString font;
        int left, top, right, bottom;
        int align;
    };

    int charWidth = 100;
    int lineHeight = 500;
    // Pixel sizes of the image files that can be read.
    std::map<std::u16string, std::pair<int, int>> images;
    std::vector<Drawn> drawn;
    std::vector<std::u16string> fontsCreated;
    int measurements = 0;

    print::backend::BackendInterface* backend() override { return this; }

    bool open(print::PrintManager*) override { return true; }
    bool close(print::PrintManager*) override { return true; }
    bool begin(print::PrintManager*) override { return true; }
    bool end(print::PrintManager*) override { return true; }
    int nativeUnit(print::PrintManager*) override { return print::UNIT_HIMETRIC; }
    bool pageSize(print::PrintManager*, print::helper::Scale& width, print::helper::Scale& height) override;
    bool createFont(print::PrintManager*, const print::helper::Font& font) override;
    bool fitText(print::PrintManager* manager, const std::u16string& font, const std::u16string& text,
                 const print::helper::Scale& width, unsigned& count) override;
    bool textWidth(print::PrintManager* manager, const std::u16string& font, const std::u16string& text,
                   print::helper::Scale& width) override;
    bool fontHeight(print::PrintManager* manager, const std::u16string& font,
                    print::helper::Scale& height) override;
    bool drawText(print::PrintManager* manager, const print::output::fixed::FixedTextItem& item) override;
    bool imageSize(print::PrintManager* manager, const print::output::common::ImageItem& image,
                   print::helper::Scale& width, print::helper::Scale& height) override;
    bool drawImage(print::PrintManager* manager, const print::output::fixed::FixedImageItem& item) override;
    bool drawLine(print::PrintManager* manager, const print::output::fixed::FixedLineItem& item) override;

    // The texts drawn, in order.
    QStringList texts() const;

private:
    bool knows(const std::u16string& font) const;
};

// A rectangle in HIMETRIC from its left, top, right and bottom.
inline print::helper::Position rect(int left, int top, int right, int bottom)
{
    return print::helper::Position(print::UNIT_HIMETRIC, left, bottom, right, top);
}

inline QString q(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}
