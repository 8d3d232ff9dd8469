// The document's script face: installing it in a script engine.
#include "document/MXVDocument.h"

#include "document/MXVScriptDocument.h"

#include <QScriptEngine>

void MXVDocument::registerScriptDocument(QScriptEngine* engine)
{
    if (!engine)
        return;
    // The engine owns the object: it goes when the engine collects it or ends.
    auto* scriptDocument = new MXVScriptDocument(this);
    engine->globalObject().setProperty(QStringLiteral("document"),
                                       engine->newQObject(scriptDocument, QScriptEngine::ScriptOwnership));
}
