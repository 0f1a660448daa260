#pragma once
// RoomDefaults: the project's values for new rooms ("Проект › Значения по умолчанию"): room
// temperature, wall colour, roof kind, lighting level, people per m², outdoor air per person and
// the glazing, wall and roof constructions taken from the catalogs. They override the new-room
// values of RoomInputRules and are checked against its ranges; a new room, the blank inputs of a
// copied room and the rooms of a building model import take them.
//
// The values are held by field name (D_*) both in the project file's record and in the JSON
// document, so the two read and check them through one routine.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <utility>
#include <vector>

namespace kelvara {

// A catalog entry as a room takes it: name, K and the third value the picker copies (Kα of a
// glazing, the mass per m² of a wall or roof construction).
struct CatalogChoice {
    QString name;
    double k = 0;
    double third = 0;
    bool operator==(const CatalogChoice &) const = default;
};

struct RoomDefaults {
    static constexpr double kMaxPeoplePerArea = 10;    // persons per m²
    static constexpr double kMaxAirPerPerson = 1000;   // m³/h per person

    std::optional<int> roomTemp;   // R_TEMP, °C; none: the room names list gives it
    QString wallColour;            // R_STENA1..3_TIP
    QString roofKind;              // R_KROV_TIP
    QString lighting;              // R_LAMPNAGRUZKA (R_LAMPINT follows)
    double peoplePerArea = 0;      // R_MAN = round(rate · R_AREA)
    double airPerPerson = 0;       // R_FLOW = people · rate, m³/h
    std::optional<CatalogChoice> glazing, wall, roof;

    // The values of the input rules' new room: no temperature, rates 0, no catalog entries.
    static RoomDefaults ofInputRules();

    // The room fields these defaults set and the fields their choices derive (R_LAMPINT,
    // R_STENA1..3_KOMEGA, R_KROV_INDY, R_OKNO1..3_NAME/K/KALPHA, ...), in writing order; the
    // people and air are not among them (they follow the room's area: peopleFor, airFor).
    std::vector<std::pair<QString, QVariant>> fieldValues() const;
    // The fields of a catalog group: window n, wall n (1..3), the roof (0).
    static QStringList glazingFields(int window);
    static QStringList wallFields(int wall);
    static QStringList roofFields();
    int peopleFor(double area) const;
    int airFor(int people) const;

    // By field name, as kept in the project file and the JSON document.
    QVariantMap values() const;
    // Reads `values` over the defaults of the input rules; a field missing keeps its value. The
    // user text naming the field and what is wrong, or nothing.
    static std::optional<QString> fromValues(const QVariantMap &values, RoomDefaults &out);
    // The first value out of its range or not among its items (a user text), or nothing.
    std::optional<QString> problem() const;

    bool operator==(const RoomDefaults &) const = default;
};

}   // namespace kelvara
