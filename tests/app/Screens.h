// Window grabs for the test record: build/screens/<name>.png, made offscreen.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Lays the window out, grabs it to <build>/screens/<name>.png and checks that every visible label
// and button is at least as wide as its sizeHint() (a word-wrapped label: as tall as its text
// needs at its width), so nothing is cut off. Each fault is a test failure naming the widget;
// returns the faults (empty: none).
QStringList GrabWindow(QWidget* window, const QString& name);
// The same check without the grab.
QStringList CutOffWidgets(QWidget* window);
