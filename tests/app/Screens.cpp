/*
 * Turns a window into a picture and a list of layout faults. GrabWindow settles the layout, saves
 * the image and then hands the window to CutOffWidgets, which compares the given size of its
 * labels and buttons with the size they ask for. Describe words the widget part of each fault. A
 * null window yields a fault of its own, so an empty list does mean that a window was looked at.
 */
#include "Screens.h"

#include "AppFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QString Describe(const QWidget* w)
{
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(w))
        text = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text();
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(w->objectName().isEmpty() ? QStringLiteral("<unnamed>") : w->objectName(), text.left(40),
             QString::fromLatin1(w->metaObject()->className()));
}

} // namespace

QStringList CutOffWidgets(QWidget* window)
{
    QStringList faults;
    if (window == nullptr)
        return {QStringLiteral("no window")};
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        // Asked relative to the window, so the check also works while the window itself is not
        // shown; children hidden inside it are skipped.
        if (!w->isVisibleTo(window))
            continue;
        auto* label = qobject_cast<QLabel*>(w);
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (label == nullptr && button == nullptr)
            continue;
        // A label with neither picture nor text has nothing to cut off.
        if (label != nullptr && label->pixmap().isNull() && label->text().isEmpty())
            continue;
        const QSize hint = w->sizeHint();
        if (label != nullptr && label->wordWrap()) {
            // A wrapped label's width is free, so its height decides: one 20 high whose text needs
            // 48 at that width is a fault.
            if (w->height() < label->heightForWidth(w->width()))
                faults << QStringLiteral("%1 is %2 high, its text needs %3")
                              .arg(Describe(w))
                              .arg(w->height())
                              .arg(label->heightForWidth(w->width()));
            continue;
        }
        if (w->width() < hint.width())
            faults << QStringLiteral("%1 is %2 wide, its text needs %3")
                          .arg(Describe(w))
                          .arg(w->width())
                          .arg(hint.width());
    }
    return faults;
}

QStringList GrabWindow(QWidget* window, const QString& name)
{
    if (window == nullptr) {
        ADD_FAILURE() << "no window to grab for " << name.toStdString();
        return {QStringLiteral("no window")};
    }
    // Applies a pending layout now; otherwise stale sizes would be grabbed and measured.
    if (window->layout() != nullptr)
        window->layout()->activate();
    QCoreApplication::processEvents();
    const auto folder = kvt_testing::ScreensFolder();
    std::filesystem::create_directories(folder);
    const QString path = QString::fromStdString((folder / (name.toStdString() + ".png")).string());
    if (!window->grab().save(path))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    // Checked after saving, so a window with faults still leaves its picture.
    const QStringList faults = CutOffWidgets(window);
    for (const QString& f : faults)
        ADD_FAILURE() << name.toStdString() << ": " << f.toStdString();
    return faults;
}
