#pragma once
// ProjectJson: a whole project as JSON, for kelvara-cli and scripted batch work.
//
//   {"format": "kelvara-project", "version": 1,
//    "climate": {Shirota, Vlaga, Vnar, T_nar, T_nar95, T_nar98, T_midMax, T_absMax, Ampl, IsClear,
//                Vlaga15 (optional: the humidity at 15 h; a missing one falls back to Vlaga)},
//    "project": {the QueryProjectData row; "Дата" as "YYYY-MM-DD"; the winter values "Тн" (null:
//                not known), "Нзд" and "Жилое"},
//    "floors":  [EtazhDataSet rows], "rooms": [every RoomQuery row, floors included; a room also
//                with its winter inputs W_* (null: the method's default)],
//    "balance": {B_ROOM_PHI, B_SUPPLY_DT, B_PRESSURE, B_ALTITUDE (null: p typed), B_BYPASS} and
//    "roomDefaults": {D_* of RoomDefaults} (both optional: the program's settings when missing; a
//                room's missing input takes the defaults over the new-room values)}
//
// A room may carry "equipment": {"KNEODN": k, "items": [{"NAME", "TEPLO", "KT", "KOLVO", "LOKAL"}]},
// its list of "Дополнительные теплопритоки"; imported without RES_DRUGOE, the room's gain is the
// one the list computes.
//
// Every stored field goes under its own name, an empty field as null. Import checks the whole
// document before anything changes, builds the three tables, then recalculates every room as the
// room editor would after its inputs were typed: the air gain from flow and temperatures, then the
// post with the people table of the room's activity. CalcReferences loads the reference tables the
// calculation reads from an Xml_db folder (read once; nothing is ever written back there).

#include "document/ProjectDocument.h"
#include "platform/EchoText.h"
#include "refdata/ReferenceTable.h"

#include <QJsonObject>
#include <QString>

#include <array>
#include <memory>
#include <stdexcept>

namespace kelvara {

// A document or file that cannot be turned into a project (or back); the message names the row
// and the field.
// The message echoes keys and values of the document: their control characters are escaped.
class ProjectJsonError : public std::runtime_error {
public:
    explicit ProjectJsonError(const QString &message)
        : std::runtime_error(escapeControlCharacters(message).toStdString()),
          m_message(escapeControlCharacters(message))
    {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

inline constexpr const char *kProjectJsonFormat = "kelvara-project";
inline constexpr int kProjectJsonVersion = 1;

// The reference tables of the calculation, loaded once from a folder: the nine solar tables, the
// ratio and tilt tables, the roof and wall equivalent temperature tables, the four people tables
// and the city table.
class CalcReferences {
public:
    // Throws TableError naming the file that is missing or cannot be read.
    explicit CalcReferences(const QString &folder);
    ~CalcReferences();

    QString folder() const { return m_folder; }
    const Table &cities() const { return *m_cities; }

    // Hands the tables to the project's calculator, fills its equivalent temperature profiles and
    // makes PeopleSet load from the people tables held here.
    void attach(ProjectDocument &doc);

private:
    std::unique_ptr<ReferenceTable> load(const QString &fileName);

    QString m_folder;
    std::array<std::unique_ptr<ReferenceTable>, 9> m_sumRad;
    std::unique_ptr<ReferenceTable> m_ratio, m_tilt, m_roofSun, m_roofShade, m_cities;
    std::array<std::unique_ptr<ReferenceTable>, 3> m_walls;
    std::array<std::unique_ptr<ReferenceTable>, 4> m_people;
};

// The whole open project as JSON.
QJsonObject exportProject(ProjectDocument &doc);

// Replaces the open project with the one the JSON describes, every room recalculated; the
// reference tables must have been attached. `cities` (may be null) supplies missing climate values
// for the city named in "project"."Город". The project is built and calculated on tables of its
// own and replaces the open one in one step (commitBuiltProject): it is then untitled and
// modified. On any error (ProjectJsonError, TableError) the open project, its file name and its
// modified flag are unchanged.
void importProject(const QJsonObject &json, ProjectDocument &doc, const Table *cities = nullptr);

// Recalculates every room of the open project as import does and returns
// {"rooms": [...], "totals": {...}} with each room's results and hourly arrays, and each room's and
// the building's "heatLoss" (null while the project's Тн is not known).
QJsonObject recalcProject(ProjectDocument &doc);

// Recalculates the current room row as the editor does after its inputs were typed; throws
// ProjectJsonError naming the room when its results could not all be computed.
void recalcRoomAsTyped(ProjectDocument &doc);

// Parses JSON text; throws ProjectJsonError with the place of a syntax error.
QJsonObject parseProjectJson(const QByteArray &text);

}   // namespace kelvara
