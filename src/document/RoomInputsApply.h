#pragma once
// RoomInputsApply: "Применить к выделенным помещениям..." — groups of one room's inputs given to
// many rooms at once.
//
// The groups: people and their activity; lighting; outdoor air with its temperature (and the
// conditioning choice of that group); the equipment list of "Дополнительные теплопритоки" with the
// gain computed from it; the room temperature; the winter inputs that are not the room's own
// geometry (temperature, dwelling, heated air, floor and door kinds and K, the roof's n); the sun
// protection of the windows. People may go as a rate per m² of floor area, outdoor air per person
// or per m², the winter air per m²: each room then gets its own count from its own area (a room
// without an area keeps its values and is named in the summary). Values are held to the spans of
// the room input rules; a rate that would leave a span is cut to it and named.
//
// The whole application is one undo step (the room rows, the equipment lists and the winter rows
// together); every target room is posted, so it is recalculated as after an edit in the room
// editor. The room that was current stays current.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>

namespace kelvara {

class ProjectDocument;

enum class RoomInputGroup { People, Lighting, OutdoorAir, Equipment, RoomTemperature, Winter, Shading };
inline constexpr int kRoomInputGroups = 7;

enum class PeopleRate { Count, PerArea };
enum class AirRate { Flow, PerPerson, PerArea };
enum class WinterAirRate { Flow, PerArea };

struct ApplyChoice {
    std::set<RoomInputGroup> groups;
    PeopleRate people = PeopleRate::Count;
    AirRate air = AirRate::Flow;
    WinterAirRate winterAir = WinterAirRate::Flow;
};

// What the source room gives: a line per group for the dialog, and the rates it allows.
struct SourceInputs {
    QString label;                        // "101 Офис"
    double area = 0;                      // R_AREA, m²
    int people = 0;                       // men + women + children
    int flow = 0;                         // R_FLOW, m³/h
    std::optional<double> winterAir;      // W_AIR when given
    bool hasWindows = false;              // a window group with an area (shading can go)
    QString describe[kRoomInputGroups];   // what each group holds, as the dialog shows it
    // A rate the source cannot give (no area, no people, no winter air) says why; empty: it can.
    QString whyNot(PeopleRate r) const;
    QString whyNot(AirRate r) const;
    QString whyNot(WinterAirRate r) const;
    QString whyNot(RoomInputGroup g) const;
};

// The group's name as the dialog and the summary show it ("Люди и активность").
QString roomInputGroupName(RoomInputGroup g);

// The inputs of the room whose R_INC is `source`, or nothing for a floor or a key not found.
std::optional<SourceInputs> describeSource(ProjectDocument &doc, int source);

// Why the choice cannot be applied from `source` (a value of the source outside its span, a rate
// it cannot give, no group chosen), or nothing.
std::optional<QString> applyRefusal(ProjectDocument &doc, int source, const ApplyChoice &choice);

struct ApplyOutcome {
    int rooms = 0;       // target rooms walked (the source and floors left out)
    int changed = 0;     // rooms whose inputs changed
    QStringList notes;   // "103 Склад: нет площади, люди не изменены", in the order walked
    // "Изменено помещений: 3 из 5" and the notes, one a line (the first ten, then how many more).
    QString summary() const;
};

// Applies the chosen groups of `source` to the rooms `targets` (R_INC; floors and the source itself
// are left out). Nothing is changed when applyRefusal() gives a reason; it is thrown as TableError.
ApplyOutcome applyRoomInputs(ProjectDocument &doc, int source, const QList<int> &targets, const ApplyChoice &choice);

QString applyStepText(const QString &sourceLabel);

}   // namespace kelvara
