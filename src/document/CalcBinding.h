#pragma once
// Hands the reference store's tables to the project's calculation: the solar tables of every band,
// the ratios, the tilt corrections, the equivalent-temperature profiles (filled once here, as the
// profile dialogs do at start-up) and the people table of an activity. It also keeps the
// construction catalogs' computed K on the wind speed of the open project's city.

namespace kelvara {

class ProjectDocument;
class ReferenceStore;

void bindCalculation(ReferenceStore &store, ProjectDocument &doc);

}   // namespace kelvara
