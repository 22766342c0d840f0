/*
 * Loads the two tile sheets into the shared handle table after clearing it.
 * ReportUnusableTileSheets treats a sheet whose first handle is not positive as unusable.
 */
#include "game/tiles.h"

#include "platform/kit.h"

int TileHandles[TileSlotCount];

void LoadTileImages()
{
    ResetTilesState();
    LoadDivGraphFile("tilebmp.bmp", 14, 10, 2, 32, 32, PartyTiles);
    LoadDivGraphFile("tileteki.bmp", 8, 8, 1, 64, 64, EnemyTiles);
}

void ReportUnusableTileSheets()
{
    if (PartyTiles[0] <= 0) ReportUnusableFile("tilebmp.bmp", "the heroes' pictures will be missing");
    if (EnemyTiles[0] <= 0) ReportUnusableFile("tileteki.bmp", "the enemies' pictures will be missing");
}

void ResetTilesState()
{
    for (int& handle : TileHandles) handle = 0;
}
