#pragma once
// The winter heat losses in the reports: the room report's page "ТЕПЛОПОТЕРИ ПОМЕЩЕНИЯ" and the
// project report's "Ведомость теплопотерь" (rooms in floor order, a line per element of the
// envelope, the heated air and the household gain, the room, floor and building totals). Both are
// optional in a template: one without their objects prints as before.
//
// The lines are a data set of texts as printed: ROOM (the room on its first line, and the captions
// of floors and totals), ELEMENT (ОК, НС, ДВ, ПТ, ПЛ; Q_в, Q_быт), ORIENT, AREA, K, DT, N, BETA, Q.

#include "platform/Table.h"

namespace kelvara {

class ProjectDocument;
class Report;

inline constexpr const char *kRoomHeatLossDataset = "RoomHeatLoss";
inline constexpr const char *kHeatLossSheetDataset = "frxHeatLoss";

void defineHeatLossLines(Table &t);
// The current room's lines; none for a floor or while Тн is not known.
void fillRoomHeatLossLines(Table &t, const ProjectDocument &doc);
// Every room of the project's room table (its view), grouped by floor.
void fillHeatLossSheet(Table &t, const ProjectDocument &doc);

// Register the data set and write the texts where the template has them: HeatLossParams (room),
// Memo_HLPARAMS and Memo_HLTOTAL (project).
void writeRoomHeatLoss(Report &r, const ProjectDocument &doc, Table &lines);
void writeProjectHeatLoss(Report &r, const ProjectDocument &doc, Table &lines);

}   // namespace kelvara
