/*
 * Centres a window, its frame included, in the part of the screen that panels leave free, and
 * leaves it where it is when there is no screen at all.
 */
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QWidget>

void KvtCentreOnScreen(QWidget* window, int shiftRight)
{
    const QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft() + QPoint(shiftRight, 0));
}

void KvtSizeAndCentre(QWidget* window)
{
    window->adjustSize();
    KvtCentreOnScreen(window);
}
