#include "PasswordGate.h"

#include <cstdio>

namespace {

const char* ActionName(GateAction action)
{
    switch (action) {
    case GateAction::Save: return "Save";
    case GateAction::SaveAsOverProtected: return "Save As";
    case GateAction::SaveBeforeNew: return "the save before New";
    case GateAction::SaveBeforeOpen: return "the save before Open";
    case GateAction::SaveBeforeOpenRecent: return "the save before Open Recent";
    case GateAction::SystemSetup: return "Opening the system setup window";
    }
    return "a protected action";
}

} // namespace

bool KvtPasswordGatePassed(GateAction action)
{
    // No password window exists yet to check the password with: the protected setup stays as it is.
    std::fprintf(stderr,
                 "KVT: %s needs the setup's password, which cannot be checked in this build; "
                 "nothing was written\n",
                 ActionName(action));
    return false;
}
