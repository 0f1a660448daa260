#include "document/BuiltProject.h"

#include "document/ProjectDocument.h"
#include "document/UndoJournal.h"
#include "platform/TableGuards.h"
#include "platform/UserPrompt.h"

namespace kelvara {

namespace {

// Answers every question with its default and shows nothing.
class SilentPrompt : public UserPrompt {
public:
    PromptAnswer ask(const PromptMessage &m) override { return m.defaultAnswer; }
    QString chooseOpenFile(const FileChoice &) override { return {}; }
    QString chooseSaveFile(const FileChoice &) override { return {}; }
};

}   // namespace

BuiltProject::BuiltProject(ProjectDocument &open)
    : m_silent(std::make_unique<SilentPrompt>()), m_doc(std::make_unique<ProjectDocument>(m_silent.get()))
{
    ProjectDocument &built = *m_doc;
    built.ProjectData.FileVersion = open.ProjectData.FileVersion;
    built.balanceSettings = open.balanceSettings;
    built.programBalance = open.programBalance;
    built.roomDefaults = open.roomDefaults;
    built.programRoomDefaults = open.programRoomDefaults;
    built.loadPeople = open.loadPeople;
    built.calculator().takeReferencesOf(open.calculator());
    // The tables of a band load when a project first needs them, into the open document's
    // calculator; the built one takes them from there.
    built.prepareCalcTables = [&open, &built](int band) {
        if (open.prepareCalcTables)
            open.prepareCalcTables(band);
        built.calculator().takeReferencesOf(open.calculator());
    };
}

BuiltProject::~BuiltProject() = default;

void commitBuiltProject(ProjectDocument &open, ProjectDocument &built)
{
    built.RoomQuery.checkBrowseOrPost();
    built.EtazhDataSet.setMasterField(QString());
    {
        // a new project: not a step that can be undone, and the views follow once at the end
        UndoJournal::Untracked untracked(open.undoJournal());
        FrozenViews frozen(open.RoomQuery);
        open.ProjectData = built.ProjectData;
        open.QueryProjectData.copyRowsFrom(built.QueryProjectData);
        open.QueryProjectData.first();
        {
            MasterLinkUndone wholeTable(open.EtazhDataSet, QStringLiteral("R_PARENT"));
            open.EtazhDataSet.copyRowsFrom(built.EtazhDataSet);
        }
        open.RoomQuery.copyRowsFrom(built.RoomQuery);
        open.RoomQuery.setNextAutoInc(built.RoomQuery.nextAutoInc());
        open.HeatLossRooms.copyRowsFrom(built.HeatLossRooms);
        open.RoomEquipment.copyRowsFrom(built.RoomEquipment);
        open.heatLoss = built.heatLoss;
        open.balanceSettings = built.balanceSettings;
        open.roomDefaults = built.roomDefaults;
        // the band's tables were made ready while the built project was calculated
        open.loadSolarTables();
        open.RoomQuery.first();
    }
    open.showCurrentRoom();
    open.SetFileName(ProjectDocument::untitledName());
    open.ProjectData.ProjectName = ProjectDocument::untitledName();
    emit open.climateChanged();
    emit open.projectOpened();
    emit open.atmosphereChanged(open.ProjectData.IsClear);
    emit open.heatLossChanged();
    emit open.balanceSettingsChanged();
    emit open.roomDefaultsChanged();
    open.undoJournal().markSaved();
    open.undoJournal().noteUntrackedChange();
    open.SetModified(true);
}

}   // namespace kelvara
