#pragma once

#include "script/print/PrintManager.h"

namespace print {
namespace output {

// One part of the printed document: knows how many pages it needs and draws them.
class OutputItem : public PrintManager::Reference
{
public:
    explicit OutputItem(PrintManager* manager) : Reference(manager) {}
    OutputItem(const OutputItem&) = delete;
    OutputItem& operator=(const OutputItem&) = delete;

    virtual bool prepare() = 0;
    virtual unsigned pageCount() const = 0;
    virtual bool printPage(unsigned page) = 0;
    // Deletes the whole object.
    virtual void release() = 0;
    // Page numbering starts again at an item with this flag.
    virtual void setResetPageNumber(bool reset) { m_resetPageNumber = reset; }
    virtual bool resetPageNumber() const { return m_resetPageNumber; }
    virtual ~OutputItem() = default;

private:
    bool m_resetPageNumber = false;
};

} // namespace output
} // namespace print
