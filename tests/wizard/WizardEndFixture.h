// The end of a setup wizard run on the simulated network: two two-way monitors and a subwoofer,
// digital with two channels per cable, one cable "L, R". The subwoofer takes both channels on its
// first input, the left monitor channel A, the right one channel B; the run is then continued
// from the results page.
#pragma once

#include "CQuKGroupController.h"
#include "CQuKGroupEditController.h"
#include "CQuKSystemController.h"
#include "WizardPendingSave.h"
#include "WizardWindowFixture.h"

#include <QFileDialog>
#include <QMessageBox>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

class WizardEndTest : public WizardWindowTest {
protected:
    // From the start to the results page.
    void toResults()
    {
        addStudio();
        ASSERT_NO_FATAL_FAILURE(startWizard());
        ASSERT_NO_FATAL_FAILURE(toFirstCable());
        type("m_pAChannelName", "L");
        type("m_pBChannelName", "R");
        ASSERT_NO_FATAL_FAILURE(toCableList(1));
        click("m_pNextButton");
        ASSERT_EQ(page(), Page::Connection);
        choose("m_InputCom1", 1); // the subwoofer: cable 1, both channels
        for (int who : {kLeft, kRight}) {
            click("m_pConnectionNext");
            ASSERT_EQ(page(), Page::Connection);
            choose("m_pInputCom11", 1);
            const bool sideB = who == kRight;
            if (child<QCheckBox>("m_pSel1B")->isChecked() != sideB)
                child<QCheckBox>("m_pSel1B")->click();
            settle();
            if (child<QCheckBox>("m_pSel1")->isChecked() == sideB)
                child<QCheckBox>("m_pSel1")->click();
            settle();
        }
        click("m_pConnectionNext");
        ASSERT_EQ(page(), Page::Results);
    }

    // On from the results page: the group page with group 1's tree on screen.
    void toGroupPage()
    {
        ASSERT_NO_FATAL_FAILURE(toResults());
        click("m_pNextButton");
        ASSERT_EQ(page(), Page::Group);
        ASSERT_TRUE(waitBuilt());
    }
    // The group page's tree built and its memberships sent.
    bool waitBuilt() const
    {
        return kvt_testing::WaitUntil(
            [&] { return !wizard()->groupPage()->tree()->building() && !wizard()->groupPage()->tree()->busy(); });
    }

    KvtWizardPendingSave* pending() const { return wizard()->pendingSave(); }

    // The save panel once it is up on the wizard's last page.
    QFileDialog* waitPanel() const
    {
        QFileDialog* panel = nullptr;
        kvt_testing::WaitUntil([&] { return (panel = pending()->panel()) != nullptr && panel->isVisible(); });
        return panel;
    }
    // `file` typed into the panel's name field, and Save.
    static void choose(QFileDialog* panel, const std::filesystem::path& file)
    {
        auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(file.string()));
        static_cast<QDialog*>(panel)->done(QDialog::Accepted);
    }
    using WizardWindowTest::choose;

    // The alert with message key `key` on screen, if any.
    static QMessageBox* alert(const QString& key)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->objectName() == key)
                return box;
        return nullptr;
    }
    // Waits for the alert `key` and presses its OK.
    static bool dismiss(const QString& key, QString* text = nullptr, QString* informative = nullptr)
    {
        QMessageBox* box = nullptr;
        // A password check costs the key derivation, slow in a sanitizer's build.
        if (!kvt_testing::WaitUntil([&] { return (box = alert(key)) != nullptr; }, 60000))
            return false;
        if (text != nullptr)
            *text = box->text();
        if (informative != nullptr)
            *informative = box->informativeText();
        for (QAbstractButton* b : box->buttons())
            if (b->objectName() == QLatin1String("defaultButton")) {
                b->click();
                return true;
            }
        return false;
    }

    static std::string Read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The file the engine writes a setup into before it is put in place.
    static std::filesystem::path EngineCopy()
    {
        EngineLock lock;
        char folder[304] = "";
        CEngineAPI::GetSystemDir(folder);
        return std::filesystem::path(folder) / "set.tmp";
    }
    static std::filesystem::path SystemFolder() { return EngineCopy().parent_path(); }
    static std::filesystem::path SetupFolder()
    {
        EngineLock lock;
        char folder[304] = "";
        CEngineAPI::GetSetupDir(folder);
        return std::filesystem::path(folder);
    }
    static std::string SlotOf(const std::filesystem::path& path)
    {
        EngineLock lock;
        char slot[256] = "";
        std::string p = path.string();
        CEngineAPI::CheckPassWord2(slot, p.data());
        return std::string(slot, strnlen(slot, sizeof slot));
    }
    static bool Protected(const std::filesystem::path& path)
    {
        EngineLock lock;
        char slot[256] = "";
        std::string p = path.string();
        return CEngineAPI::CheckPassWord2(slot, p.data());
    }
};

// A folder nothing can be written into while this lives: immutable for root, else mode 0555.
class UnwritableFolder {
public:
    explicit UnwritableFolder(std::filesystem::path folder)
        : folder_(std::move(folder))
    {
        if (::geteuid() != 0) {
            ok_ = ::chmod(folder_.c_str(), 0555) == 0;
            return;
        }
        immutable_ = setImmutable(true);
        ok_ = immutable_;
    }
    ~UnwritableFolder()
    {
        if (immutable_)
            setImmutable(false);
        else if (ok_)
            ::chmod(folder_.c_str(), 0755);
    }
    bool ok() const { return ok_; }

private:
    bool setImmutable(bool on) const
    {
        const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }
    std::filesystem::path folder_;
    bool ok_ = false;
    bool immutable_ = false;
};
