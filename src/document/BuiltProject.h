#pragma once
// BuiltProject: a project from outside (a JSON document, a building model) is built, checked and
// recalculated on tables of its own, beside the open project, and only then takes the open
// project's place in one step. Whatever fails before that step (a refused input, a reference
// table that is missing or damaged, a room that cannot be calculated) leaves the open project, its
// file name and its modified flag exactly as they were.
//
//     BuiltProject built(doc);                 // empty tables, the open project's references
//     ... fill built.doc() and recalculate it (throws on any fault) ...
//     commitBuiltProject(doc, built.doc());    // the open project is now the built one

#include <memory>

namespace kelvara {

class ProjectDocument;
class UserPrompt;

class BuiltProject {
public:
    // A document of its own with the table definitions of every project and the reference data of
    // `open`: its solar, ratio and tilt tables, equivalent-temperature profiles, people tables,
    // balance settings and room defaults (the project's and the program's). It tells nobody
    // anything: its faults come back as exceptions.
    explicit BuiltProject(ProjectDocument &open);
    ~BuiltProject();
    BuiltProject(const BuiltProject &) = delete;
    BuiltProject &operator=(const BuiltProject &) = delete;

    ProjectDocument &doc() { return *m_doc; }

private:
    std::unique_ptr<UserPrompt> m_silent;
    std::unique_ptr<ProjectDocument> m_doc;
};

// Replaces the open project with `built`, whose rooms have been calculated: the climate, the
// project row, the floors and the rooms with their results, taken as they stand (nothing is
// calculated again). The result is the open project, untitled and modified (not yet saved, no step
// to undo); projectOpened, atmosphereChanged and climateChanged are announced. `built` is left
// without its floors' master link and is not to be used again.
void commitBuiltProject(ProjectDocument &open, ProjectDocument &built);

}   // namespace kelvara
