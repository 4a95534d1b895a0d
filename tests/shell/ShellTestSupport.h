// Small helpers of the shell's window tests: a temporary home (HOME and XDG_* in a folder of the
// test's own), waiting while the event loop runs, and answering the alert named by its text key.
#pragma once

#include "GuiInboxNotifier.h"
#include "LoadEngine.h"
#include "Translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace shell_test {

class TempHomeFolder {
public:
    TempHomeFolder()
    {
        char tmpl[] = "/tmp/kvt-shell-XXXXXX";
        root_ = ::mkdtemp(tmpl) != nullptr ? tmpl : "";
        for (const char* sub : {"home", "data", "config", "cache"})
            std::filesystem::create_directories(root_ / sub);
        ::setenv("HOME", (root_ / "home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
    }
    ~TempHomeFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path supportFolder() const { return root_ / "data" / "Vartelo" / "KVT" / "VAZo"; }

private:
    std::filesystem::path root_;
};

// Runs the event loop until `done` holds or `ms` pass; returns whether it held.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QTest::qWait(2);
    }
    return true;
}

// The visible alert whose message key is `key` (its object name), or none.
inline QMessageBox* FindAlert(const QString& key)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box != nullptr && box->isVisible() && box->objectName() == key)
            return box;
    }
    return nullptr;
}

inline QMessageBox* WaitForAlert(const QString& key, int ms = 10000)
{
    QMessageBox* box = nullptr;
    WaitUntil([&] { return (box = FindAlert(key)) != nullptr; }, ms);
    return box;
}

// Clicks the alert's button: "defaultButton", "alternateButton" or "otherButton".
inline void Answer(QMessageBox* box, const char* button)
{
    auto* b = box->findChild<QAbstractButton*>(button);
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

// The main of the tests that bind the recording stand-in engine: the application object, the GUI
// inbox and the texts as bin/KVT has them, and no engine file bound (each test installs the
// stand-in itself).
inline int RunStandInTests(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Vartelo");
    QCoreApplication::setApplicationName("KVT");
    GuiInboxNotifier inbox;
    InstallTranslations();
    LoadEngine("/nonexistent/KVTEnginePlugin.so");
    return RUN_ALL_TESTS();
}

} // namespace shell_test
