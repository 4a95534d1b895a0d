// The saving tests' fixture: the main level window's fixture with a main controller (the way out
// recorded instead of taken), the texts installed, and helpers for files, the engine's copy and
// the closing broadcast.
#pragma once

#include "CQuKExitPasswordWindow.h"
#include "CQuKMainController.h"
#include "CQuKMainWindow.h"
#include "DialogAnswerer.h"
#include "MainWindowFixture.h"
#include "SystemLevel.h"
#include "Translations.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

class SavingTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        InstallTranslations();
        exitStatus.reset();
        CQuKMainController::SetExitHandler([this](int status) { exitStatus = status; });
        main = std::make_unique<CQuKMainController>();
    }
    void TearDown() override
    {
        // A sheet left up by a failed check would stand in the next test's way.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog != nullptr && dialog->isVisible())
                dialog->hide();
        MainWindowTest::TearDown();
        main.reset();
        CQuKMainController::SetExitHandler({});
    }

    // A new main controller, the engine started and "<name>.kvt" saved and loaded.
    CQuKSystemController* start(const std::string& name = "Studio A")
    {
        main = std::make_unique<CQuKMainController>();
        exitStatus.reset();
        if (studio.empty())
            addStudio();
        startEngine();
        file = saveSetup(name);
        CQuKSystemController* c = loadSetup(file);
        SetSharedMainController(main.get());
        return c;
    }

    static std::string Read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The engine's copy of the last save.
    static std::filesystem::path EngineCopy()
    {
        EngineLock lock;
        char folder[kPathSlot] = "";
        CEngineAPI::GetSystemDir(folder);
        return std::filesystem::path(folder) / "set.tmp";
    }

    // A preset typed into its field: a change that marks the setup as changed.
    void changePreset(CQuKSystemController* c, int index, const QString& text)
    {
        auto* field = c->getMainWindow()->findChild<QLineEdit*>(QStringLiteral("m_pSlider%1Value").arg(index));
        field->setText(text);
        emit field->returnPressed();
        ASSERT_TRUE(kvt_testing::WaitUntil([&] { return c->level()->settled(); }));
        ASSERT_TRUE(c->isSaveNeeded());
    }

    // The engine's closing broadcast: network settings mode 0 to every loudspeaker.
    size_t closingBroadcasts() const
    {
        size_t n = 0;
        for (const simnet::SimFrame& f : sim.framesWith(0x17))
            if (f.dest() == 0xFF && f.data().size() == 1 && f.data()[0] == 0)
                ++n;
        return n;
    }

    // The visible alert with the message key `key` (its object name).
    static QMessageBox* alert(const QString& key)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w);
                box != nullptr && box->isVisible() && box->objectName() == key)
                return box;
        return nullptr;
    }

    // The setup's start-up level as the file at `path` holds it (the engine reads the file: the
    // last look of a test).
    static int startUpLevelInFile(const std::filesystem::path& path)
    {
        EngineLock lock;
        std::string p = path.string();
        CEngineAPI::SetFileOpen(p.data(), p.data());
        EXPECT_TRUE(CEngineAPI::ReadBinaryFile(false));
        return CEngineAPI::GetKVTStartUpVolume();
    }

    std::unique_ptr<CQuKMainController> main;
    std::optional<int> exitStatus;
    std::filesystem::path file;
};

// A folder nothing can be written into, for this user or for root (immutable then); restored when
// the guard goes. ok() is false when neither can be had here.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder)
        : folder_(std::move(folder))
    {
        if (::geteuid() == 0) {
            const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags |= FS_IMMUTABLE_FL;
                immutable_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
            }
            if (fd >= 0)
                ::close(fd);
            ok_ = immutable_;
        } else {
            ok_ = ::chmod(folder_.c_str(), 0555) == 0;
        }
    }
    ~ReadOnlyFolder()
    {
        if (immutable_) {
            const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0)
                ::close(fd);
        } else if (ok_) {
            ::chmod(folder_.c_str(), 0755);
        }
    }
    bool ok() const { return ok_; }

private:
    std::filesystem::path folder_;
    bool ok_ = false;
    bool immutable_ = false;
};
