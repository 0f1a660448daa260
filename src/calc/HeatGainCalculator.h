#pragma once
// HeatGainCalculator: the heat-gain calculation of a room.
//
// It reads the current row of RoomQuery (the edit buffer while the row is being edited), the
// project's design temperature (`Тр` of QueryProjectData), `IsClear`, `CShirota` and `Ampl` of
// TProjectData, the in-memory reference tables handed to it (solar heat by band, ratios µ, tilt
// corrections, the people table of the current activity) and the profiles of HeatGainState. It
// writes the hourly arrays of HeatGainState and, in the hooks only, the gain fields of the row.
//
// Arithmetic is carried in long double in the order the formulas are written; every value kept
// is a double; window, wall and roof results are rounded to 0.01 W and the air gain to 0.1 W,
// exact halves going to the even number. The calculation shows nothing: element charts are
// redrawn through `redrawChart`, result boxes through `boxesChanged`.

#include "calc/HeatGainState.h"
#include "model/ProjectModel.h"
#include "platform/Table.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace kelvara {

// The latitude bands that have a solar-heat table, in the order of CalcTables::sumRad.
inline constexpr std::array<int, 9> kSolarBands{24, 32, 40, 44, 48, 52, 56, 60, 64};

// The in-memory reference tables the calculation reads; null = not loaded. The store owns them.
struct CalcTables {
    std::array<Table *, 9> sumRad{};   // "db_sumrad<band>.xml", in kSolarBands order, sorted by Chas
    Table *ratio = nullptr;            // "sol_nap_rus.xml", sorted by Shirota
    Table *tilt = nullptr;             // "db_ugol_korect.xml", sorted by Ugol
    Table *people = nullptr;           // PeopleSet of the current activity
    bool peopleLoaded = false;         // false: the people file could not be loaded

    void setSolarTable(int band, Table *t);   // ignores a band without a table
};

// The element charts the calculation asks the widgets to redraw after each element.
enum class ElementChart { Window1, Window2, Window3, Wall1, Wall2, Wall3, Roof };

struct PeopleHeat {
    double sensible = 0;   // W
    double full = 0;       // W; the room's people gain
    double moisture = 0;   // g/h
};

// What the result boxes of the room editor show after a hook or a trigger; a value that was not
// computed by the last run keeps its previous content.
struct ResultBoxes {
    PeopleHeat people;   // "Полное тепло", "Явное тепло", "Количество влаги"
    double lamp = 0;     // lighting box
    double air = 0;      // air box
    double roof = 0;     // "Теплопритоки через кровлю, Вт:"
    std::array<double, kElements> windows{};   // "Теплопритоки через окно 1..3, Вт:"
    std::array<double, kElements> walls{};     // "Теплопритоки через стену 1..3, Вт:"
};

class HeatGainCalculator {
public:
    HeatGainCalculator(HeatGainState &state, const TProjectData &project, const Table &projectRow,
                       CalcTables tables = {});

    HeatGainState &state() { return m_state; }
    // The solar tables the band last loaded needs but could not use (missing, damaged or without
    // its 13 hour rows); while any is listed, the window gains are not computed.
    const QStringList &missingSolarTables() const { return m_missingSolar; }
    // The equivalent-temperature tables the profiles could not be filled from (missing, or not
    // loaded because a row was missing). While a roof table is listed, roof gains are not computed;
    // while a wall table of a mass class is listed, the walls of that class are not computed (the
    // stored results stay as they were).
    QStringList missingProfileTables() const { return m_missingRoofTables + m_missingWallTables; }
    bool roofProfilesFilled() const { return m_roofFilled; }
    bool wallProfilesFilled(MassClass c) const { return m_wallFilled[size_t(c)]; }
    // Whether every wall of the room has the profiles of its mass class.
    bool wallsComputable(const Table &room) const;
    CalcTables &tables() { return m_tables; }
    const ResultBoxes &boxes() const { return m_boxes; }

    // Redraws one element chart from the state; set by the widgets, may stay empty.
    std::function<void(ElementChart)> redrawChart;
    // Called after a hook or trigger changed the result boxes.
    std::function<void()> boxesChanged;

    // ---- Solar tables of the band ---------------------------------------------------------------
    // Copies the solar heat of band `sh` into SumArray (k-th row in Chas order -> slot k, at most 13
    // rows) and the band's ratio row (by position) into NaprArray. 36 interpolates the 32 and 40
    // tables (ratio row 3); 68 uses the 64 table and ratio row. Any other band changes nothing.
    void loadSolarBand(int sh);
    // The solar tables (indices into the bands 24, 32, ... 64) that band `sh` reads; none for a
    // band that has no table.
    static std::vector<int> solarTablesOfBand(int sh);
    // Tilt corrections; the tilt table's current row stays where the last successful lookup put
    // it. Throws TableError when the tilt table is not loaded or empty.
    double GetK3(int ugolNaklona);
    double GetK4(int ugolNaklona);

    // ---- Equivalent temperature profiles (start-up) ---------------------------------------------
    // Rows 1, 2, 3 of each roof table (Vid_Pokrytija order), fields 2..14, into the class profiles.
    void fillRoofProfiles(Table *sun, Table *shade);
    // Rows p(i) of each wall table (Orientacija order), fields 1..13, into WallProfiles of that
    // table's class; a missing or short medium or heavy table takes the light profiles.
    void fillWallProfiles(Table *light, Table *medium, Table *heavy);
    // Takes the reference data of another calculator: its tables (the people table stays this
    // one's), the equivalent-temperature profiles and what could not be filled. A project built
    // beside the open one computes with exactly the open project's references.
    void takeReferencesOf(const HeatGainCalculator &other);

    // ---- Envelope -------------------------------------------------------------------------------
    static double profileCorrection(int ves, double tOut, double tIn, double ampl);
    double windowGains(const Table &room, double &q1, double &q2, double &q3);
    double windowGains(const Table &room);
    double wallGains(const Table &room, double &q1, double &q2, double &q3);
    double wallGains(const Table &room);
    void fillRoofProfile(double kokras, int ves);
    double roofGains(const Table &room);

    // ---- Internal and air gains -----------------------------------------------------------------
    // Locates the row of `Temp` = tempText (when not empty) and sums over the persons; throws
    // TableError when the people table is missing.
    static PeopleHeat peopleHeat(const QString &tempText, Table *people, int men, int women, int children);
    // Lamp type 0/1 and placement 0..3; any other index (no item chosen) gives a factor 0.
    static double lightingGain(int lampType, int lampPlace, double e, double area);
    static double outdoorAirGain(double tSupply, double tIn, double flow);

    // People of the current row with the people table of the calculator (none if not loaded).
    std::optional<PeopleHeat> peopleOf(const Table &room) const;
    static double lampOf(const Table &room);
    // The lighting gain per m² of floor (W/m²): the specific load R_LAMPINT times the factors of
    // the lamp type and placement, so lampOf = lampSpecificOf × R_AREA.
    static double lampSpecificOf(const Table &room);
    static double airOf(const Table &room);

    // ---- Room recalculation ---------------------------------------------------------------------
    // Posting hook: people, other sources, lighting, roof, walls, windows written into the row in
    // that order inside one guard; a failing step ends it silently and the post goes on.
    void recalcRoomOnPost(Table &room);
    // Why the last run of the posting hook stopped before every result was written; empty when it
    // wrote them all (or skipped only what a missing table excuses).
    const QString &lastPostFailure() const { return m_postFailure; }
    void installPostingHook(Table &roomQuery);
    // Selection of a building-tree node: people, walls and windows for display; writes nothing.
    void roomSelected(Table &room);
    // Calculation part of the change notification: the roof of a room row for its result box.
    void roomChanged(Table &room);

    // Editor triggers on the current row (the row must be in edit state where a field is written;
    // a refused write ends the trigger silently). Each returns false if it stopped early.
    bool chooseWindowOrientation(Table &room, int window, int index);   // window 1..3, index 0..8
    bool chooseWallOrientation(Table &room, int wall, int index);       // wall 1..3, index 0..7
    bool chooseWallType(Table &room, int wall, int typeIndex);          // wall 1..3
    bool recalcPeople(Table &room);                                     // RES_PEOPLE
    bool recalcLamp(Table &room);                                       // RES_LAMP
    bool recalcAir(Table &room);                                        // RES_VOZDUX

    // ---- Totals and status texts ----------------------------------------------------------------
    // Sum of the seven aggregates rounded to 0.01 W; none when a sum cannot be formed.
    static std::optional<double> buildingTotal(const Table &roomQuery);
    static QString roomNumberStatus(const Table &room);                         // panel 4
    static QString roomGainsStatus(const Table &room, const QLocale &locale);   // panel 5
    // Panel 2; none when the building total cannot be formed (the panel keeps its text).
    static std::optional<QString> buildingTotalStatus(const Table &roomQuery, const QLocale &locale);

private:
    double tOut() const;
    bool chooseOrientation(Table &room, bool window, int element, int index);
    void redraw(ElementChart c) const;
    void notifyBoxes() const;
    void loadBand(Table *table, int ratioPos);
    void loadInterpolated(Table *a, Table *b, int ratioPos);
    void loadRatio(int ratioPos);
    double tiltValue(int ugol, int pos);

    HeatGainState &m_state;
    const TProjectData &m_project;
    const Table &m_projectRow;
    CalcTables m_tables;
    QStringList m_missingSolar;
    QStringList m_missingRoofTables, m_missingWallTables;
    bool m_roofFilled = true;
    std::array<bool, 3> m_wallFilled{true, true, true};
    ResultBoxes m_boxes;
    QString m_postFailure;
};

}   // namespace kelvara
