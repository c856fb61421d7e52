// The plug-in's one state record, and the names each layer knows its part by.
// References bound to fields of a global are constants the loader relocates:
// nothing runs at load.
#include "plugin/state.h"

PluginState Plugin;

ReadableMemoState& ReadableMemo = Plugin.readableMemo;

uint8_t (&DefinitionBuffer)[MaxDefinitionBytes + 1] = Plugin.paletteScratch.definition;
uint8_t (&PaletteBuffers)[MaxPalettes][PaletteBytes] = Plugin.paletteScratch.palettes;

RingMask (&RingMaskCache)[RingMaskEntries] = Plugin.ringMaskCache;
RingCanvas (&RingCanvases)[2] = Plugin.ringCanvases;

PickerState (&PickerStates)[2] = Plugin.pickerStates;
TakenPalette (&TakenPalettes)[TakenPaletteCount] = Plugin.takenPalettes;
uint32_t& KeyEdges = Plugin.keyEdges;
uint32_t& KeyHeld = Plugin.keyHeld;
KeySettings& KeySettingsInUse = Plugin.keySettings;
int32_t& KeySettingsRead = Plugin.keySettingsRead;
uint32_t (&LastNavTick)[2] = Plugin.lastNavTick;
uint32_t (&LastNavDirection)[2] = Plugin.lastNavDirection;
uint32_t& LoadTicks = Plugin.loadTicks;
CellPosition (&CellPositions)[CellPositionCount] = Plugin.cellPositions;
int32_t& CellPositionsUsed = Plugin.cellPositionsUsed;

uint32_t& LastFrameTick = Plugin.lastFrameTick;
