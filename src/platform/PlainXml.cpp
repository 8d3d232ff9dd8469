/*
 * Wraps QXmlStreamReader token reading so that a document type declaration or an entity reference
 * stops the parse with an error; readRootElement skips the prolog through that wrapper.
 */
#include "platform/PlainXml.h"

#include <QCoreApplication>

namespace PlainXml {

QXmlStreamReader::TokenType readNext(QXmlStreamReader& reader)
{
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
        reader.raiseError(QCoreApplication::translate(
            "PlainXml", "Die Datei enthält eine Dokumenttyp-Deklaration oder eigene Entitäten; "
                        "sie wird nicht gelesen."));
        // After raiseError the reader reports Invalid, so callers see Invalid here and not DTD.
        return reader.tokenType();
    }
    return token;
}

bool readRootElement(QXmlStreamReader& reader)
{
    while (!reader.atEnd()) {
        if (readNext(reader) == QXmlStreamReader::StartElement)
            return true;
    }
    return false;
}

} // namespace PlainXml
