#pragma once
// The records of the one open project: RoomQuery (floors and rooms in one table), EtazhDataSet
// (floor names, a detail of RoomQuery on R_PARENT), QueryProjectData (the single project row),
// PeopleSet (heat from one person by room temperature, never saved) and the global TProjectData
// record with the city's climate values.
//
// The define* functions lay a Table out exactly as the project file stores it: field order, types,
// sizes, defaults, ranges, calculated fields, aggregates, sort field and filter expression.

#include "platform/Table.h"

#include <QStringList>

#include <optional>

namespace kelvara {

// ---- Table layouts ---------------------------------------------------------------------------
void defineRoomQuery(Table &t);
void defineEtazhDataSet(Table &t, Table *roomQuery);   // detail of roomQuery (R_PARENT -> E_IND)
void defineQueryProjectData(Table &t);
void definePeopleSet(Table &t);

// The stored fields (name, type, size) of each table in order; used to check a loaded table.
bool sameStoredLayout(const Table &a, const Table &b, QString *difference = nullptr);

// Why the stored values of a table loaded from a project file cannot be taken, or nothing: a
// number that is not finite, outside the range the field of `layout` declares, or physically absurd
// (a temperature outside -100..100 °C; a negative area, size, flow or count; a key below 1). The
// message names the row (the room or floor by its caption, else `tableName` and the row number) and
// the field.
std::optional<QString> checkStoredValues(const Table &loaded, const Table &layout, const QString &tableName);

// The filter expression RoomQuery carries: room rows only (two blanks before the 0).
inline constexpr const char *kRoomFilter = "[R_PARENT] <>  0";

// ---- The global climate record ---------------------------------------------------------------
struct TProjectData {
    QString cCity;
    bool IsClear = true;
    int CShirota = 0;
    int Vlazhnost = 0;
    int Vlazhnost15 = 0;   // the same month's humidity at 15 h, %; 0 = not known (files and tables before it)
    double Vnar = 0;
    double T_nar = 0;
    double T_nar95 = 0;
    double T_nar98 = 0;
    double T_midMax = 0;
    double T_absMax = 0;
    double Ampl = 0;
    QString ProjectName;
    double FileVersion = 0;

    // No open project: texts empty, numbers 0, IsClear true; FileVersion keeps its value.
    void reset();
};

// The outdoor humidity of the heat and moisture balance, %: the warmest month's humidity at 15 h,
// the hour of the design temperature, where the climate record has it; else the month's mean.
inline int outdoorDesignHumidity(const TProjectData &d) { return d.Vlazhnost15 > 0 ? d.Vlazhnost15 : d.Vlazhnost; }
// Where that humidity comes from, as the balance's pages say it.
inline QString outdoorHumidityNote(const TProjectData &d)
{
    return d.Vlazhnost15 > 0 ? QStringLiteral("φ наружного воздуха — наиболее теплого месяца в 15 ч")
                             : QStringLiteral("φ наружного воздуха — средняя наиболее теплого месяца "
                                              "(нет данных на 15 ч)");
}

// ---- Choice lists and their derived values ---------------------------------------------------
namespace choices {

const QStringList &activity();            // R_ACTIV
const QStringList &effect();              // R_EFFECT
const QStringList &lampType();            // R_TIPLAMP
const QStringList &lampPlace();           // R_LAMPPLACE
const QStringList &lampLoad();            // R_LAMPNAGRUZKA
const QStringList &roofType();            // R_KROV_TIP
const QStringList &roofColour();          // R_KROV_POKR
const QStringList &wallType();            // R_STENA*_TIP
const QStringList &wallOrientation();     // 8 items, index 0..7
const QStringList &windowOrientation();   // 9 items, index 0..8 ("Г" = horizontal)

// Derived values; std::nullopt where the item derives nothing or is not in the list.
std::optional<int> lampIntensity(const QString &lampLoadItem);   // 70,55,40,25,10; "Иное": none
std::optional<double> roofGamma(const QString &roofTypeItem);    // 1, 0.75
std::optional<double> roofChi(const QString &roofColourItem);    // 1, 0.8, 0.55
std::optional<double> wallOmega(const QString &wallTypeItem);    // 1, 0.63, 0.8

// The item of `field` that a text stored by an earlier version stands for: "Лампы установленны
// вне пределов помещения " (misspelt, with a trailing blank) is the last placement item. Any other
// text is returned as it is.
QString currentSpelling(const QString &field, const QString &text);

}   // namespace choices

// Rewrites the choice texts of earlier versions (choices::currentSpelling) in every row of a room
// table just read from a file, so the editor, the calculation and the reports find their items.
void repairStoredChoices(Table &rooms);

// Sets a choice field and its derived field on the current (editing) row of RoomQuery, as the
// editor does: R_LAMPNAGRUZKA -> R_LAMPINT (kept for "Иное"), R_KROV_TIP -> R_KROV_INDY,
// R_KROV_POKR -> R_KROV_INDX, R_STENAn_TIP -> R_STENAn_KOMEGA, R_STENAn_ORIENT -> R_STENAn_ORIND,
// R_OKNOn_ORIENT -> R_OKNOn_ORIND. Other fields are simply set.
void setChoice(Table &roomQuery, const QString &field, const QString &item);

}   // namespace kelvara
