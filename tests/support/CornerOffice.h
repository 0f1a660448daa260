#pragma once
// The worked corner office of the heat-loss tests, as a JSON project: shared by the calculation's and
// the page's tests so both check the same hand-worked room.

#include <QJsonArray>
#include <QJsonObject>

namespace kelvara::test {

// The corner office of the method's example in Moscow: walls N 5.1 × 3 and E 4 × 3 of R 3.0, a
// north window 1.5 × 1.8 of K 1.85, 80 m³/h of air heated by the room's heating.
inline QJsonObject cornerOffice(const QJsonObject &extra = {})
{
    QJsonObject room{{"R_INC", 2},
                     {"R_PARENT", 1},
                     {"R_NUM", 101},
                     {"R_NAME", "Офис"},
                     {"R_TEMP", 23},
                     {"R_AREA", 20},
                     {"R_STENA1_SHIRINA", 5.1},
                     {"R_STENA1_VYSOTA", 3},
                     {"R_STENA1_K", 1.0 / 3.0},
                     {"R_STENA1_ORIENT", "С"},
                     {"R_STENA2_SHIRINA", 4},
                     {"R_STENA2_VYSOTA", 3},
                     {"R_STENA2_K", 1.0 / 3.0},
                     {"R_STENA2_ORIENT", "В"},
                     {"R_OKNO1_SHIRINA", 1.5},
                     {"R_OKNO1_VYSOTA", 1.8},
                     {"R_OKNO1_NUM", 1},
                     {"R_OKNO1_K", 1.85},
                     {"R_OKNO1_KALPHA", 0.8},
                     {"R_OKNO1_ORIENT", "С"},
                     {"W_AIR", 80}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        room.insert(it.key(), it.value());
    return QJsonObject{
        {"format", "kelvara-project"},
        {"version", 1},
        {"project", QJsonObject{{"Город", "Москва"}}},
        {"rooms", QJsonArray{QJsonObject{{"R_INC", 1}, {"R_PARENT", 0}, {"R_NUMNAME", "Этаж 1"}}, room}}};
}

}   // namespace kelvara::test
