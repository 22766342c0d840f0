// The tile sheets: one table of 200 handles, the party's 32x32 tiles first
// and the enemies' 64x64 tiles from slot 20 on.
#pragma once

constexpr int TileSlotCount = 200;
constexpr int PartyTileSlots = 20;
extern int TileHandles[TileSlotCount];
inline int* const PartyTiles = TileHandles;
inline int* const EnemyTiles = TileHandles + PartyTileSlots;

// Party tiles besides the class portraits 0-7 (a combatant's tile index).
constexpr int CursorTile = 10;
constexpr int ChosenMarkTile = 11;  // also the empty class row's tile
constexpr int FallenHeroTile = 12;

void LoadTileImages();
// One line for each sheet that did not load; the game goes on without it.
void ReportUnusableTileSheets();

void ResetTilesState();
