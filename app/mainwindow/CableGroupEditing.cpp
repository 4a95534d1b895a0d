#include "CableGroupEditing.h"

void KvtConnectCableGroupEditing(CQuKSystemController*, CQuKSystemSetupWindow*) { }
