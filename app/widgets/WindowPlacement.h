// Where a window opens: centred on its screen (the primary screen while it has none), moved
// `shiftRight` pixels to the right of the centre.
#pragma once

class QWidget;

void KvtCentreOnScreen(QWidget* window, int shiftRight = 0);
// The window first takes the size its contents ask for, then is centred.
void KvtSizeAndCentre(QWidget* window);
