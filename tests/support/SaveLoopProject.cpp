/*
 * Builds in memory a project of one city, one floor and forty rooms, then rewrites its climate
 * values and room names from a generation number, so the crash tests can make any generation and,
 * through bytesOf, know the bytes its save writes. The constructor must run before setGeneration,
 * which edits the rooms the constructor added.
 */
#include "support/SaveLoopProject.h"

namespace kelvara::test {

namespace {
constexpr int kRooms = 40;
}

SaveLoopProject::SaveLoopProject()
{
    // The city values below are set by position, so their order must match these fields.
    m_cities.setFields({FieldDef::text("City", 25), FieldDef::integer("Shirota"), FieldDef::floating("RashetT"),
                        FieldDef::floating("T95"), FieldDef::floating("T98"), FieldDef::floating("ABSMAX"),
                        FieldDef::floating("AMP"), FieldDef::floating("MIDMAX"), FieldDef::integer("Vlaga"),
                        FieldDef::floating("Skorost")});
    m_cities.append();
    const QVariantList moscow{"Москва", 56, 23.5, 23.0, 26.0, 38.2, 9.5, 24.1, 55, 1.0};
    for (int i = 0; i < moscow.size(); ++i)
        m_cities.setValue(i, moscow[i]);
    m_cities.post();
    // The tilt table holds one row at angle 0 and reaches the calculation only through CalcTables.
    m_tilt.setFields({FieldDef::integer("Ugol"), FieldDef::floating("K3"), FieldDef::floating("K4")});
    m_tilt.append();
    m_tilt.setValue("Ugol", 0);
    m_tilt.setValue("K3", 1.0);
    m_tilt.setValue("K4", 0.0);
    m_tilt.post();
    CalcTables tables;
    tables.tilt = &m_tilt;
    m_doc.setCalcTables(tables);
    m_doc.beginNewProject();
    m_doc.confirmNewProject(m_cities, true);
    m_doc.addFloor("1 этаж");
    for (int n = 1; n <= kRooms; ++n) {
        // Each room is started from the first row of RoomQuery; the floor name beginAddRoom gives,
        // or an empty name, goes to addRoom.
        m_doc.RoomQuery.first();
        const auto floorName = m_doc.beginAddRoom();
        m_doc.addRoom(100 + n, "Помещение", 22, floorName.value_or(QString()));
    }
}

void SaveLoopProject::setGeneration(int gen)
{
    // Both values cycle with the generation: gen 123 gives Vnar 23 and T_nar 23.
    m_doc.ProjectData.Vnar = gen % 50;   // a wind speed a project can hold (the room names carry the generation)
    m_doc.ProjectData.T_nar = 20 + gen % 10;
    Table &rq = m_doc.RoomQuery;
    int room = 0;
    for (rq.first(); !rq.eof(); rq.next()) {
        // Rows with parent 0, the floor, keep their name.
        if (rq.value("R_PARENT").toInt() == 0)
            continue;
        rq.edit();
        // The trailing run of 'ж' is (gen + room) % 13 long; gen 5 gives 5 on the first room and 6
        // on the second, so generations differ in size too.
        rq.setValue("R_NAME", QStringLiteral("Поколение %1 ").arg(gen) + QString((gen + room++) % 13, u'ж'));
        rq.post();
    }
}

QByteArray SaveLoopProject::bytesOf(int gen)
{
    // A fresh project is used, so the bytes depend only on `gen` and not on the state of any
    // caller's object.
    SaveLoopProject p;
    p.setGeneration(gen);
    QByteArray bytes;
    p.doc().writeProject(bytes);
    return bytes;
}

}   // namespace kelvara::test
