// A recording stand-in for the engine, generated from the same table as the facade: every slot
// is bound to a function that returns a result the test chose (the row's fail value until then),
// and the call log (EngineCallLog.h) is switched on, so a test reads every call in order.
// The stand-in writes nothing into references or buffers.
#pragma once

void InstallEngineStandIn();
// The result the stand-in returns for that entry point from now on (cast to the row's type:
// an int 0xC8 for a char row is the byte 0xC8). Unknown names are ignored.
void SetStandInResult(const char* name, double value);
void SetStandInResult(const char* name, int value);
// Empties that slot, as if the engine lacked the entry point.
void RemoveStandInEntry(const char* name);
// Forgets every result set, so each row returns its fail value again.
void ClearStandInResults();
