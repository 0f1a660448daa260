#pragma once
// The calculation's reference tables of the shipped data folder, read once for a test program, and
// an open project bound to them (answers scripted), as the document and import tests use them.

#include "document/ProjectJson.h"
#include "document/ProjectDocument.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"

namespace kelvara::test {

inline CalcReferences &refs()
{
    static CalcReferences r(sourcePath(QStringLiteral("data/Xml_db")));
    return r;
}

struct Doc {
    ScriptedPrompt prompt;
    ProjectDocument doc{&prompt};
    Doc() { refs().attach(doc); }
};

}   // namespace kelvara::test
