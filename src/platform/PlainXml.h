#pragma once

#include <QXmlStreamReader>

// The program's own XML formats (the suggestion exchange file, report
// templates) need no document type. A document type declares entities, and
// one entity of a few thousand characters referenced a few hundred thousand
// times makes gigabytes of a file of a few hundred kilobytes; the reader's own
// limit catches only entities nested into each other. So a document type is
// refused before any of its entities is expanded; without one, the reader
// knows the five predefined entities and character references only.
namespace PlainXml {

// The reader's next token; at a document type declaration (or an entity
// reference, which only comes with one) an error is raised on the reader and
// its token is Invalid.
QXmlStreamReader::TokenType readNext(QXmlStreamReader& reader);

// Reads up to the document's root element by readNext; false at the end of
// the document or at an error.
bool readRootElement(QXmlStreamReader& reader);

} // namespace PlainXml
