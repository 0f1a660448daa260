#include "document/CalcBinding.h"

#include "calc/HeatGainCalculator.h"
#include "document/HeatLossData.h"
#include "document/ProjectDocument.h"
#include "refdata/EnvelopePick.h"
#include "refdata/ReferenceStore.h"

#include <memory>

namespace kelvara {

void bindCalculation(ReferenceStore &store, ProjectDocument &doc)
{
    // The calculation reads the tables through pointers; a store that loads on demand reads them
    // when a project first needs them (the band's solar tables when the band is first used). The
    // equivalent-temperature profiles are taken once per run, when their tables are first there
    // (an edit of them in their dialog counts from the next start on).
    auto profilesTaken = std::make_shared<bool>(false);
    const auto bind = [&store, &doc, profilesTaken] {
        CalcTables tables;
        const auto solar = store.solarTablesAsTheyStand();
        for (int i = 0; i < ReferenceStore::kSolarBandCount; ++i)
            tables.sumRad[size_t(i)] = solar[size_t(i)];
        tables.ratio = &store.solarRatios();
        tables.tilt = &store.tilt();
        doc.setCalcTables(tables);
        if (*profilesTaken)
            return;
        *profilesTaken = true;
        doc.calculator().fillRoofProfiles(&store.roofSun(), &store.roofShade());
        doc.calculator().fillWallProfiles(&store.wallLight(), &store.wallMedium(), &store.wallHeavy());
    };
    doc.prepareCalcTables = [&store, bind](int band) {
        // bound again each time: the tables may have been read already by their dialogs
        store.prepareCalculation(HeatGainCalculator::solarTablesOfBand(band));
        bind();
    };
    // a store opened whole has every table now
    if (store.isOwnerOpened(ReferenceOwner::SolarRatios))
        bind();

    doc.loadPeople = [&store](int activity, Table &peopleSet) {
        if (!store.loadPeople(activity))
            return false;
        peopleSet.copyRowsFrom(store.peopleSet());
        return true;
    };
    doc.cityWinterTempLookup = [&store](const QString &city) {
        return cityOutdoorWinterTempByName(store.cities(), city);
    };
    // one K for a catalog construction: the catalog's computed K at the project's wind speed
    doc.catalogConstructionK = [&store](bool walls, const QString &name) {
        return constructionKOf(walls ? static_cast<Table &>(store.walls()) : static_cast<Table &>(store.roofs()), name);
    };
    QObject::connect(&doc, &ProjectDocument::climateChanged, &store, [&store, &doc] {
        store.setWindSpeed(doc.ProjectData.Vnar);
        // the construction catalogs show the new wind speed: walls after a new project, an open and
        // a change of city; roofs after a new project and a change of city
        switch (doc.climateCause()) {
        case ProjectDocument::ClimateCause::NewProject:
        case ProjectDocument::ClimateCause::CityChanged:
            store.recomputeWalls();
            store.recomputeRoofs();
            break;
        case ProjectDocument::ClimateCause::Opened:
            store.recomputeWalls();
            break;
        case ProjectDocument::ClimateCause::Reset:
            break;
        }
    });
    store.setWindSpeed(doc.ProjectData.Vnar);
}

}   // namespace kelvara
