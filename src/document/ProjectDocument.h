#pragma once
// ProjectDocument: the one open project. It owns RoomQuery, QueryProjectData, EtazhDataSet,
// PeopleSet, the climate record TProjectData, the file name and the modified flag, the calculation
// state of the room calculated last and the calculator working on it.
//
// Every command of the project (open, save, save as, close, new project, change of city, the
// floor and room commands of the building tree) is an operation here; it asks and tells the user
// through UserPrompt with the program's exact texts, so the main window, kelvara-cli and the tests
// run the same rules. Widgets only show the state announced by the signals and forward the acts.

#include "calc/HeatGainCalculator.h"
#include "calc/HeatGainState.h"
#include "calc/MoistAir.h"
#include "model/HeatLossInputs.h"
#include "model/ProjectModel.h"
#include "model/RoomDefaults.h"
#include "model/RoomEquipment.h"
#include "platform/DurableFile.h"
#include "platform/Table.h"
#include "platform/UserPrompt.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <map>
#include <optional>

namespace kelvara {

class ProjectDocument : public QObject {
    Q_OBJECT
public:
    explicit ProjectDocument(UserPrompt *prompt, QObject *parent = nullptr);
    ~ProjectDocument() override;

    static QString untitledName() { return QStringLiteral("Безымянный"); }
    static constexpr int kMinRoomNumber = 1;
    static constexpr int kMaxRoomNumber = 999;
    static constexpr int kRoomNameLength = 50;    // R_NAME
    static constexpr int kFloorNameLength = 54;   // the floor's caption R_NUMNAME

    // ---- The model ------------------------------------------------------------------------------
    Table RoomQuery;
    Table QueryProjectData;
    Table EtazhDataSet;
    Table PeopleSet;
    // The rooms' equipment lists of "Дополнительные теплопритоки" (RoomEquipment.h), by R_INC.
    Table RoomEquipment;
    TProjectData ProjectData;
    HeatGainState CalcState;
    HeatGainCalculator &calculator() { return *m_calc; }
    // The building total of the status bar, kept per room.
    class BuildingTotal &buildingTotal() { return *m_total; }
    // φ_in, Δt, p and the coil's bypass factor of the heat and moisture balance: the open project's
    // own (kept in its file, document/ProjectSettings.h), or the program's while no project is open.
    BalanceSettings balanceSettings;
    // The program's settings (or the command line's): what a new project, and a file or JSON
    // document saved before the project kept its own, take.
    BalanceSettings programBalance;
    // What a new room of the open project gets ("Значения по умолчанию"), and the program's that a
    // new project and an older file take.
    RoomDefaults roomDefaults = RoomDefaults::ofInputRules();
    RoomDefaults programRoomDefaults = RoomDefaults::ofInputRules();
    // Undo and redo of room edits and tree commands.
    class UndoJournal &undoJournal() { return *m_undo; }

    // The winter inputs: a row per room that has any (W_ROOM = R_INC), and the project's values.
    // Edited through document/HeatLossData.h, which marks the project modified.
    Table HeatLossRooms;
    HeatLossProject heatLoss;
    // The city's Тн by the city's name, for a project whose file predates the winter records.
    std::function<std::optional<double>(const QString &city)> cityWinterTempLookup;

    // The reference tables the calculation reads (owned by the reference store).
    void setCalcTables(const CalcTables &tables);
    // Loads the people table of activity 0..3 into PeopleSet; false if it could not be loaded.
    std::function<bool(int activity, Table &peopleSet)> loadPeople;
    // Makes ready the reference tables the calculation of a project at latitude band `band`
    // reads (they load when a project first needs them); called before a project's rooms are
    // calculated with the band's climate.
    std::function<void(int band)> prepareCalcTables;
    // The K of the wall (walls true) or roof construction of that name in its catalog at the open
    // project's wind speed, or nothing (not a catalog construction). A change of city gives the
    // rooms' catalog constructions this K, so a room and the catalog agree.
    std::function<std::optional<double>(bool walls, const QString &name)> catalogConstructionK;
    // Loads PeopleSet for the activity of the current RoomQuery row (as the activity choice does).
    void loadPeopleForCurrentRoom();

    bool hasProject() const { return QueryProjectData.rowCount() > 0; }
    bool isRoomCurrent() const;

    // ---- Name, caption, modified flag -----------------------------------------------------------
    QString FFileName;
    void SetFileName(const QString &FileName);
    void SetModified(bool Value);
    bool modified() const { return m_modified; }
    QString caption() const { return m_caption; }
    // False when the user answered Cancel, or "Да" but the save did not take place: the calling
    // command ends silently and the changes stay.
    bool AskSaveChanges();

    // ---- Project file ---------------------------------------------------------------------------
    // Writes the fourteen records, then the optional ones of later versions. The new content (the records of other names the file held, then
    // the fourteen) is built in memory and replaces the file in one durable step (writeFileDurably).
    // Throws DataFileError / TableError on failure, with a message naming the cause; the old file
    // then stays as it was and no temporary file is left.
    // With `unchangedSince`, the file is written only while it is still as stamped (a read, change and
    // write back); otherwise DataFileError says that another program changed it.
    void SaveProject(const QString &FileName, const FileStamp *unchangedSince = nullptr);
    // The writing of SaveProject into a container held in `bytes` (empty: a new container).
    void writeProject(QByteArray &bytes);
    // Reads the project. A missing file, a file that is not a project container or cannot be read,
    // and a version other than 3 are refused with a message; the open project is then untouched.
    bool LoadProject(const QString &FileName);

    // ---- Commands -------------------------------------------------------------------------------
    // The check of the room editor's name and number boxes before save, save as and close.
    bool checkNameAndNumber(const QString &nameBox, const QString &numberBox);
    bool openProjectCommand();
    bool saveCommand(const QString &nameBox, const QString &numberBox);
    bool saveAsCommand(const QString &nameBox, const QString &numberBox);
    bool closeCommand(const QString &nameBox, const QString &numberBox);
    // The name and number boxes of the editor show the current row's R_NAME and R_NUM.
    QString currentNameBox() const;
    QString currentNumberBox() const;

    // "Новый проект" up to its dialog: false if the user cancelled the save question.
    bool beginNewProject();
    // "ОК" of the new-project dialog with the city table positioned on the chosen city.
    void confirmNewProject(const Table &cities, bool isClear);
    // "ОК" of the change-city dialog: asks first, since the change cannot be undone (false: the
    // user cancelled, nothing changed); every room is then recalculated as a post would.
    bool changeCity(const Table &cities, const std::function<void(int value, int maximum)> &progress = {});
    // Copies the climate fields of the city table's current row into TProjectData.
    void copyCityValues(const Table &cities);
    void loadSolarTables();

    // Building tree.
    void addFloor(const QString &name);
    void renameFloor(const QString &newName);
    // Floors are never deleted: the command says why and what to do instead.
    void deleteFloor();
    static QString floorDeletionText();
    // "Добавить помещение": the floor name for the new room, or nothing (message shown).
    std::optional<QString> beginAddRoom();
    // The number the new-room dialog proposes: find-last under the current filter expression.
    int proposeRoomNumber();
    struct AddRoomResult {
        bool added = false;
        int proposedNumber = 0;   // set when the number was refused as a duplicate
    };
    AddRoomResult addRoom(int number, const QString &name, int temperature, const QString &floorName);
    void renameRoom(const QString &newName);
    bool renumberRoom(int number);   // false: duplicate, the dialog stays open
    void copyRoom();
    void deleteRoom();
    // The rooms among `keys` (R_INC; floors are left alone), after one question naming them all;
    // one undo step.
    void deleteRooms(const QList<int> &keys);

    // Recomputes the windows and walls of the current room for display (the selection hook), so
    // the result boxes and charts show it after an operation that walked the rooms or a load.
    void showCurrentRoom();
    // Recalculates the current room row as a post would; adjust() may set fields of the row first.
    void recalcCurrentRoom(const std::function<void()> &adjust = {});
    // Recalculates every room row; progress(i, count) while it walks, adjust() before each post.
    void recalcAllRooms(const std::function<void(int value, int maximum)> &progress = {},
                        const std::function<void()> &adjust = {});

    // The rooms (by R_INC) whose last recalculation stopped before every result was written, with
    // its cause: their stored results are not those of their inputs. A room leaves the list when it
    // is calculated whole; the list empties when another project is opened, made or closed. A
    // room's post that fails so is told at once; the walk of recalcAllRooms tells its rooms in one
    // message at the end.
    const std::map<int, QString> &roomsNotRecalculated() const { return m_notRecalculated; }
    // While one lives, such failures are noted but not told: its owner reports them itself.
    class QuietRecalc {
    public:
        explicit QuietRecalc(ProjectDocument &doc) : m_doc(doc) { ++m_doc.m_recalcWalks; }
        ~QuietRecalc() { --m_doc.m_recalcWalks; }
        QuietRecalc(const QuietRecalc &) = delete;
        QuietRecalc &operator=(const QuietRecalc &) = delete;

    private:
        ProjectDocument &m_doc;
    };

    // The program's balance settings and room defaults become the project's (a new project; no
    // project open).
    void takeProgramSettings();

    // Why climateChanged was last announced.
    enum class ClimateCause { Reset, NewProject, Opened, CityChanged };
    ClimateCause climateCause() const { return m_climateCause; }

    // Test hook: called before each record a save writes (index 1..14); may throw to fail it.
    std::function<void(int record)> saveFaultInjection;

signals:
    void captionChanged(const QString &caption);
    void modifiedChanged(bool modified);
    void projectOpened();   // new, loaded: show the project tabs
    void projectClosed();   // closed or emptied for a new project: hide the tabs
    void projectSaved();    // the project was written to FFileName
    void atmosphereChanged(bool isClear);
    void climateChanged();           // TProjectData took another city's values (or was reset)
    void heatLossChanged();          // a winter input of a room or of the project changed
    void balanceSettingsChanged();   // balanceSettings took other values (an edit, its undo, an open)
    void roomDefaultsChanged();

private:
    void emptyProject();
    bool roomNumberExists(int number);
    void reportError(const QString &text);
    bool saveTo(const QString &path);             // the save step of the commands; errors reported
    void noteRecalcOutcome(const Table &room);    // after the calculation's posting hook
    QString roomLabel(const Table &room) const;   // "101 Офис"
    bool toldAlready(const QString &failure) const;

    UserPrompt *m_prompt;
    std::unique_ptr<HeatGainCalculator> m_calc;
    class BuildingTotal *m_total = nullptr;
    std::unique_ptr<class UndoJournal> m_undo;   // declared after the tables: it goes first
    bool m_modified = false;
    ClimateCause m_climateCause = ClimateCause::Reset;
    QString m_caption;
    QString m_lastSaveName;
    QStringList m_reportedMissingSolar;   // the solar tables the user was last told are missing
    std::map<int, QString> m_notRecalculated;
    int m_recalcWalks = 0;         // recalcAllRooms running: failures are told at its end
    QString m_untoldPostFailure;   // the failure of the post under way, told after it
};

}   // namespace kelvara
