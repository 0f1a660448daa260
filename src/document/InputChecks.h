#pragma once
// Input checks: inputs that the method accepts but a designer would not mean, listed room by room.
//
// Nothing here refuses or changes a value; the list names the room, the reason and the page of the
// room editor where the value is entered, so the designer can look.

#include "platform/Table.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kelvara {

class ProjectDocument;

// The specific load (W/m² of floor area) that fits a kind of room, the kind told by the start of
// the room's name ("Серверная 2" is a server room).
struct SpecificRange {
    QStringList namePrefixes;
    double min = 0;
    double max = 0;
};

struct CheckLimits {
    double minSpecific = 20;   // W/m², rooms of no listed kind
    double maxSpecific = 250;
    double maxPeopleDensity = 1.0;   // persons per m²
    std::vector<SpecificRange> kinds = defaultKinds();

    // Equipment rooms run far above an office, auxiliary rooms may carry almost nothing, halls
    // full of people above an office.
    static std::vector<SpecificRange> defaultKinds();
};

// The page of the room editor that holds the value: 0 general, 1 windows, 2 walls, 3 roof, 4 other.
enum class EditorPage { General = 0, Windows = 1, Walls = 2, Roof = 3, Other = 4, HeatLoss = 5 };

struct InputWarning {
    Bookmark bookmark = 0;   // the room's row in RoomQuery
    int number = 0;          // R_NUM
    QString room;            // "101 Офис"
    QString reason;
    EditorPage page = EditorPage::General;
    int element = 0;   // window or wall group 1..3 on its page; 0 otherwise
};

// Checks the stored rows of every room of the open project; the cursor does not move and an edit in
// progress is neither posted nor read.
std::vector<InputWarning> checkInputs(ProjectDocument &doc, const CheckLimits &limits = {});

}   // namespace kelvara
