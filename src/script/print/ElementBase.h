#pragma once

#include <string>

namespace print {
namespace elements {

// Something registered under a name.
class IndexElement
{
public:
    explicit IndexElement(const std::u16string& name) : m_name(name) {}
    virtual ~IndexElement() = default;
    IndexElement(const IndexElement&) = delete;
    IndexElement& operator=(const IndexElement&) = delete;

    std::u16string name() const { return m_name; }

private:
    std::u16string m_name;
};

// Something that names the element following it; empty means none.
class LinkElement
{
public:
    explicit LinkElement(const std::u16string& next) : m_next(next) {}
    virtual ~LinkElement() = default;
    LinkElement(const LinkElement&) = delete;
    LinkElement& operator=(const LinkElement&) = delete;

    std::u16string next() const { return m_next; }

private:
    std::u16string m_next;
};

} // namespace elements
} // namespace print
