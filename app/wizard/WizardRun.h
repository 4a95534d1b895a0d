// What the setup wizards share in a run: one page on screen at a time, centred, and the end of a
// run the user quits.
#pragma once

class CQuKMainController;
class KvtControllerWindow;

// Shows `next` centred and in front, then closes `left` (the page that was up; none when null).
void ShowWizardPage(KvtControllerWindow* next, KvtControllerWindow* left);

// Turns a wizard to `page`: `current` and `up` say which page is on screen (marked before it
// shows), `window` gives a page's window.
template <class Page, class Window>
void TurnWizardPage(Page page, Page& current, bool& up, const Window& window)
{
    KvtControllerWindow* next = window(page);
    KvtControllerWindow* left = up ? window(current) : nullptr;
    current = page;
    up = true;
    ShowWizardPage(next, left);
}

// A quit run that does not go back to an open setup: the main controller `main` ends the
// application; without one the engine is closed (under EngineLock) and the application leaves.
void QuitFromWizard(CQuKMainController* main);
