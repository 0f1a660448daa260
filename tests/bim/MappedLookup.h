#pragma once
// The parts of a mapped building the import tests look at: a room by its number, its wall or window
// group of one orientation (the indices of the orientation lists, H the horizontal windows).

#include "bim/BuildingMapping.h"

namespace kelvara::test {

enum { N = 0, NE = 1, E = 2, SE = 3, S = 4, SW = 5, W = 6, NW = 7, H = 8 };

inline const MappedRoom *room(const MappedBuilding &b, int number)
{
    for (const MappedFloor &f : b.floors)
        for (const MappedRoom &r : f.rooms)
            if (r.number == number)
                return &r;
    return nullptr;
}

inline const MappedWall *wall(const MappedRoom &r, int orientation)
{
    for (const MappedWall &w : r.walls)
        if (w.orientation == orientation)
            return &w;
    return nullptr;
}

inline const MappedWindow *window(const MappedRoom &r, int orientation)
{
    for (const MappedWindow &w : r.windows)
        if (w.orientation == orientation)
            return &w;
    return nullptr;
}

}   // namespace kelvara::test
