#pragma once

#include "script/print/PrintHelpers.h"

#include <functional>
#include <string>

namespace print {
class PrintManager;

namespace output {
namespace common {
struct ImageItem;
}
namespace fixed {
class FixedTextItem;
class FixedImageItem;
class FixedLineItem;
} // namespace fixed
} // namespace output

namespace backend {

// Everything the engine measures or draws goes through a backend.
class BackendInterface
{
public:
    virtual bool open(PrintManager* manager) = 0;
    virtual bool close(PrintManager* manager) = 0;
    virtual bool begin(PrintManager* manager) = 0;
    virtual bool end(PrintManager* manager) = 0;
    virtual int nativeUnit(PrintManager* manager) = 0;
    virtual bool pageSize(PrintManager* manager, helper::Scale& width, helper::Scale& height) = 0;
    virtual bool createFont(PrintManager* manager, const helper::Font& font) = 0;
    // How many units of the text go on one line of the width.
    virtual bool fitText(PrintManager* manager, const std::u16string& font, const std::u16string& text,
                         const helper::Scale& width, unsigned& count) = 0;
    virtual bool textWidth(PrintManager* manager, const std::u16string& font, const std::u16string& text,
                           helper::Scale& width) = 0;
    virtual bool fontHeight(PrintManager* manager, const std::u16string& font, helper::Scale& height) = 0;
    virtual bool drawText(PrintManager* manager, const output::fixed::FixedTextItem& item) = 0;
    virtual bool imageSize(PrintManager* manager, const output::common::ImageItem& image,
                           helper::Scale& width, helper::Scale& height) = 0;
    virtual bool drawImage(PrintManager* manager, const output::fixed::FixedImageItem& item) = 0;
    virtual bool drawLine(PrintManager* manager, const output::fixed::FixedLineItem& item) = 0;

protected:
    ~BackendInterface() = default;
};

// How many units of a text go on one line. The line is the text up to and
// including its first line feed; it loses its last word, then its last unit,
// until `fits` accepts it or one unit is left, and then takes the blanks that
// follow it. Under a `fits` that accepts every prefix of an accepted text,
// the candidates are found by galloping and bisection, so a long paragraph
// costs a few measurements instead of one per word and unit. `expected`, a
// guess of the units that fit (0: none), only says where the search starts;
// the result is the same.
unsigned fitTextUnits(const std::u16string& text, const std::function<bool(const std::u16string&)>& fits,
                      std::u16string::size_type expected = 0);

} // namespace backend

namespace adapter {

// Hands the engine its backend.
class PrintAdapter
{
public:
    virtual backend::BackendInterface* backend() = 0;

protected:
    ~PrintAdapter() = default;
};

} // namespace adapter
} // namespace print
