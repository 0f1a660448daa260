#pragma once
// ReferenceLayouts: the built-in layout of every file of Xml_db — stored fields in order (with the
// calculated K_TP at position 1 of the two construction catalogs), sort field, binding, read-only
// flag and the column titles of the owning dialog's grid.

#include "platform/Table.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kelvara {

enum class ReferenceBinding { Kept, ReadOnce };

// The title of a grid column: one line (lower empty) or an upper title shared by neighbouring
// columns over a lower one.
struct ColumnTitle {
    QString field;
    QString upper;
    QString lower;
    bool twoLevel() const { return !lower.isEmpty(); }
};

struct ReferenceLayout {
    QString fileName;               // "db_klimat_rus.xml"
    std::vector<FieldDef> fields;   // built-in field list, calculated fields included
    QString sortField;              // empty: file order
    ReferenceBinding binding = ReferenceBinding::Kept;
    bool readOnly = false;
    std::vector<ColumnTitle> titles;   // titles of the fields a grid shows, in layout order

    const ColumnTitle *titleOf(const QString &field) const;
};

// What the calculated fields need from outside the row.
struct LayoutContext {
    // Wind speed of the open project (TProjectData::Vnar), m/s; K_TP follows it.
    std::function<double()> windSpeed;
};

namespace ReferenceLayouts {

inline constexpr int kSolarBands[9] = {24, 32, 40, 44, 48, 52, 56, 60, 64};

QString solarFile(int band);        // "db_sumrad24.xml"
QString materialsFile(int group);   // "db_stroybase1.xml", group 1..5
QString peopleFile(int activity);   // "people_0.xml", activity 0..3

// Every file of the folder, in the order of the table of files.
QStringList allFiles();

// The layout of a file of the folder; throws TableError for an unknown name.
ReferenceLayout forFile(const QString &fileName, const LayoutContext &context = {});

// The stored field names of a layout, in order (calculated fields left out).
QStringList storedFieldNames(const ReferenceLayout &layout);

}   // namespace ReferenceLayouts

}   // namespace kelvara
