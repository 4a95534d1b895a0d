#include "InputAndRemoval.h"

void KvtConnectInputAndRemoval(CQuKSystemController*, CQuKSystemSetupWindow*) { }
