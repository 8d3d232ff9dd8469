#pragma once

#include "script/print/PrintBackend.h"

#include <QFont>

#include <map>
#include <memory>
#include <string>

class QPainter;
class QPaintDevice;

namespace print {
namespace backend {

// Draws with a QPainter in HIMETRIC units on an A4 page: on a printer (or an
// image) the window maps the page onto the device; a QPicture records the
// units as they are.
class PrintQTBackend final : public BackendInterface
{
public:
    explicit PrintQTBackend(QPaintDevice* device);
    ~PrintQTBackend();
    PrintQTBackend(const PrintQTBackend&) = delete;
    PrintQTBackend& operator=(const PrintQTBackend&) = delete;

    // Ends painting on the old device and starts on the new one.
    void setDevice(QPaintDevice* device);
    // The font created under the name, or none.
    const QFont* font(const std::u16string& name) const;

    bool open(PrintManager* manager) override;
    bool close(PrintManager* manager) override;
    bool begin(PrintManager* manager) override;
    bool end(PrintManager* manager) override;
    int nativeUnit(PrintManager* manager) override;
    bool pageSize(PrintManager* manager, helper::Scale& width, helper::Scale& height) override;
    bool createFont(PrintManager* manager, const helper::Font& font) override;
    bool fitText(PrintManager* manager, const std::u16string& font, const std::u16string& text,
                 const helper::Scale& width, unsigned& count) override;
    bool textWidth(PrintManager* manager, const std::u16string& font, const std::u16string& text,
                   helper::Scale& width) override;
    bool fontHeight(PrintManager* manager, const std::u16string& font, helper::Scale& height) override;
    bool drawText(PrintManager* manager, const output::fixed::FixedTextItem& item) override;
    bool imageSize(PrintManager* manager, const output::common::ImageItem& image, helper::Scale& width,
                   helper::Scale& height) override;
    bool drawImage(PrintManager* manager, const output::fixed::FixedImageItem& item) override;
    bool drawLine(PrintManager* manager, const output::fixed::FixedLineItem& item) override;

private:
    QPaintDevice* m_device;
    std::unique_ptr<QPainter> m_painter;
    std::map<std::u16string, std::unique_ptr<QFont>> m_fonts;
    // Per font, the units per native width unit of the last line broken by
    // fitText: where the next line's search starts.
    std::map<std::u16string, double> m_unitsPerWidth;
    // Line heights by font name on the current device, read once per device.
    std::map<std::u16string, int> m_fontHeights;
};

} // namespace backend

namespace adapter {

// Owns the Qt backend; the print run switches its device page by page.
class PrintQTAdapter final : public PrintAdapter
{
public:
    explicit PrintQTAdapter(QPaintDevice* device) : m_backend(device) {}
    backend::BackendInterface* backend() override { return &m_backend; }
    void setDevice(QPaintDevice* device) { m_backend.setDevice(device); }
    backend::PrintQTBackend& qtBackend() { return m_backend; }

private:
    backend::PrintQTBackend m_backend;
};

} // namespace adapter
} // namespace print
