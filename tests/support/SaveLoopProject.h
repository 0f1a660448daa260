#pragma once
// A project whose content is told by a generation number, saved by the crash-safety tests: the
// child process saves generation after generation, and the test knows the exact bytes of each.

#include "document/ProjectDocument.h"
#include "support/ScriptedPrompt.h"

#include <QByteArray>

namespace kelvara::test {

class SaveLoopProject {
public:
    SaveLoopProject();
    // Changes the project to generation `gen`: climate values, the rooms' names (of a length
    // that varies, so that generations differ in size too).
    void setGeneration(int gen);
    ProjectDocument &doc() { return m_doc; }
    // The bytes a save of generation `gen` writes.
    static QByteArray bytesOf(int gen);

private:
    ScriptedPrompt m_prompt;
    ProjectDocument m_doc{&m_prompt};
    Table m_cities;
    Table m_tilt;
};

}   // namespace kelvara::test
