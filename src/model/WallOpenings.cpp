/*
 * Works out glazed area by orientation on the current room record and, on request, narrows a
 * wall's width so that its area leaves out the windows facing the same way. windowAreaOfWall links
 * a wall to its windows through the wall's ORIENT text. subtractWindowArea checks the inputs and
 * returns a user message when nothing can be subtracted; otherwise it edits and posts the record.
 */
#include "model/WallOpenings.h"

#include "platform/NumberText.h"
#include "platform/Rounding.h"

#include <QLocale>

#include <cmath>

namespace kelvara {

namespace {

double number(const Table &room, const QString &field)
{
    const QVariant v = room.value(field);
    // A null field counts as 0, so a window with no NUM adds nothing.
    return v.isNull() ? 0.0 : v.toDouble();
}

}   // namespace

double windowAreaFacing(const Table &room, const QString &orientation)
{
    // Without a current record, or with an empty orientation, the area is 0.
    if (!room.hasCurrent() || orientation.isEmpty())
        return 0;
    long double sum = 0;
    for (int n = 1; n <= 3; ++n) {
        const QString p = QStringLiteral("R_OKNO%1_").arg(n);
        if (room.value(p + QStringLiteral("ORIENT")).toString() != orientation)
            continue;
        // Each window adds width × height × count, e.g. 1.5 × 1.2 × 4 = 7.2 m².
        sum += (long double)number(room, p + QStringLiteral("SHIRINA")) * number(room, p + QStringLiteral("VYSOTA")) *
               number(room, p + QStringLiteral("NUM"));
    }
    return double(sum);
}

double windowAreaOfWall(const Table &room, int wall)
{
    if (!room.hasCurrent())
        return 0;
    return windowAreaFacing(room, room.value(QStringLiteral("R_STENA%1_ORIENT").arg(wall)).toString());
}

std::optional<QString> subtractWindowArea(Table &room, int wall)
{
    const QLocale loc;
    const QString p = QStringLiteral("R_STENA%1_").arg(wall);
    const double width = number(room, p + QStringLiteral("SHIRINA"));
    const double height = number(room, p + QStringLiteral("VYSOTA"));
    const double windows = windowAreaOfWall(room, wall);
    if (windows <= 0)
        return QStringLiteral("У помещения нет окон ориентации \"%1\": вычитать из стены %2 нечего.")
            .arg(room.value(p + QStringLiteral("ORIENT")).toString())
            .arg(wall);
    if (height <= 0)
        return QStringLiteral("У стены %1 не задана высота: площадь окон вычитается из ширины стены при ее высоте.")
            .arg(wall);
    const double area = width * height;
    // A wall area equal to the window area is refused too, since the width would become 0.
    if (area <= windows)
        return QStringLiteral("Площадь окон (%1 м²) не меньше площади стены %2 (%3 м²): вычесть окна нельзя.")
            .arg(formatGrouped(roundHalfEven(windows, 2), loc))
            .arg(wall)
            .arg(formatGrouped(roundHalfEven(area, 2), loc));
    // Keeps the height and gives the width of the remaining area, rounded to 3 places: a wall of 6
    // × 3 = 18 m² with 7.2 m² of windows becomes 10.8 / 3 = 3.6 wide.
    const double opaqueWidth = double(roundHalfEven((long double)(area - windows) / height, 3));
    room.checkBrowseOrPost();
    room.edit();
    // On any exception the edit is cancelled before rethrowing, so the record is not left being
    // edited.
    try {
        room.setValue(p + QStringLiteral("SHIRINA"), opaqueWidth);
        room.post();
    } catch (...) {
        if (room.isEditing())
            room.cancel();
        throw;
    }
    return std::nullopt;
}

}   // namespace kelvara
