#include "CQuKEditFieldTextLS.h"

namespace {

// The acoustic editor's handler (GUI thread only).
CQuKEditFieldText::NotchHandler& LoudspeakerNotchHandler()
{
    static CQuKEditFieldText::NotchHandler handler;
    return handler;
}

} // namespace

CQuKEditFieldTextLS::CQuKEditFieldTextLS(QWidget* parent)
    : CQuKEditFieldText(parent)
{
}

void CQuKEditFieldTextLS::SetSelectNotchDownLS(NotchHandler handler) { LoudspeakerNotchHandler() = std::move(handler); }

void CQuKEditFieldTextLS::selectNotch()
{
    // Copied: the handler may install another.
    if (const NotchHandler handler = LoudspeakerNotchHandler())
        handler(this);
}
