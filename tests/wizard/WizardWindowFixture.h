// The setup wizard's window tests: the app fixture with a main controller, the engine started on
// the simulated network as the launch does it, and the wizard started by the first-launch window's
// button. The pages are driven by their object names; sheets are answered by the
// dialog answerer, named by their message keys.
//
//   class Flow : public WizardWindowTest { };
//   TEST_F(Flow, ...) {
//       addStudio();           // two two-ways and a subwoofer
//       startWizard();         // on the introduction page
//       click("m_pManualButton");
//   }
#pragma once

#include "AppFixture.h"
#include "CEngineAPI.h"
#include "CQuKEditSubWooferController.h"
#include "CQuKFirstLaunchWindow.h"
#include "CQuKMainController.h"
#include "CQuKWizardController.h"
#include "DialogAnswerer.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "Registry.h"
#include "Translations.h"
#include "WizardPoll.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

using Page = CQuKWizardController::Page;

class WizardWindowTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        InstallTranslations(); // the texts as KVT shows them
        exitStatus.reset();
        CQuKMainController::SetExitHandler([this](int status) { exitStatus = status; });
        main = std::make_unique<CQuKMainController>();
    }

    void TearDown() override
    {
        if (CQuKWizardController* w = wizard())
            w->invalidateTimer();
        EngineWorker::instance().waitIdle(std::chrono::milliseconds(3000));
        main.reset();
        CQuKMainController::SetExitHandler({});
        {
            EngineLock lock;
            CEngineAPI::SetDemoMode(false);
        }
        AppTest::TearDown();
    }

    enum { kSub, kLeft, kRight };
    // Two two-way monitors and a subwoofer (the subwoofer is walked first).
    void addStudio() { studio = {sim.addSubwoofer(0x1001), sim.addTwoWay(0x2001), sim.addTwoWay(0x2002)}; }

    // The launch's engine steps, then the wizard as the first-launch window's button starts it.
    void startWizard(bool demo = false)
    {
        kvt_testing::StartEngineAsTheLaunchDoes();
        {
            // A fresh process has no records of an earlier test's loudspeakers.
            EngineLock lock;
            CEngineAPI::StartNewWizard();
        }
        if (demo) {
            EngineLock lock;
            CEngineAPI::SetDemoMode(true);
        }
        auto* start = main->firstLaunchWindow()->findChild<QPushButton*>("m_pWizardButton");
        ASSERT_NE(start, nullptr);
        ASSERT_TRUE(start->isEnabled());
        start->click();
        ASSERT_TRUE(kvt_testing::WaitUntil([&] { return wizard() != nullptr && currentPage() != nullptr; }));
        // The start values cleared the loudspeakers' records; they are made again before the
        // first page shows, so no page action waits behind that.
        if (!demo) {
            EngineLock lock;
            int two = 0, three = 0, subs = 0;
            CEngineAPI::GetNumberOfNodes(two, three, subs);
            ASSERT_EQ(two + three + subs, sim->LoudspeakerCount());
        }
    }

    CQuKWizardController* wizard() const { return qobject_cast<CQuKWizardController*>(GetSharedWizardController()); }
    // The page on screen.
    QWidget* currentPage() const
    {
        CQuKWizardController* w = wizard();
        if (w == nullptr)
            return nullptr;
        QWidget* page = w->currentWindow();
        return page != nullptr && page->isVisible() ? page : nullptr;
    }
    Page page() const { return wizard()->page(); }
    // How many wizard pages are on screen (one at a time).
    int pagesShown() const
    {
        int n = 0;
        for (int p = int(Page::Demo); p <= int(Page::Results); ++p)
            n += wizard()->window(Page(p))->isVisible() ? 1 : 0;
        return n;
    }

    template <class T>
    T* child(const char* name) const
    {
        QWidget* page = currentPage();
        T* w = page != nullptr ? page->findChild<T*>(QLatin1String(name)) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Clicks a button of the page on screen, then runs the events the click left.
    void click(const char* name)
    {
        // Next and Back of the connection page wait while the loudspeaker's identification tone
        // plays (the poll's third tick ends it).
        if (std::string(name) == "m_pConnectionNext" || std::string(name) == "m_pConnectionBack") {
            ASSERT_TRUE(waitToneEnded());
        }
        QPushButton* button = child<QPushButton>(name);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name;
        button->click();
        settle();
    }
    void clickRadio(const char* name)
    {
        QRadioButton* radio = child<QRadioButton>(name);
        ASSERT_NE(radio, nullptr);
        radio->click();
        settle();
    }
    void type(const char* field, const QString& text)
    {
        QLineEdit* edit = child<QLineEdit>(field);
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        edit->insert(text);
    }
    QString text(const char* name) const
    {
        if (auto* edit = currentPage()->findChild<QLineEdit*>(QLatin1String(name)))
            return edit->text();
        if (auto* label = currentPage()->findChild<QLabel*>(QLatin1String(name)))
            return label->text();
        ADD_FAILURE() << name;
        return {};
    }
    // The user chooses item `index` of a combo box of the connection page.
    void choose(const char* combo, int index)
    {
        QComboBox* box = child<QComboBox>(combo);
        ASSERT_NE(box, nullptr);
        box->setCurrentIndex(index);
        emit box->activated(index);
        settle();
    }
    void settle() { QApplication::processEvents(); }
    bool waitToneEnded()
    {
        return kvt_testing::WaitUntil([] {
            EngineLock lock;
            return !CEngineAPI::IdToneON();
        });
    }

    // Intro → manual → digital → the digital mode → the first cable page.
    void toFirstCable(bool twoChannels = true)
    {
        ASSERT_EQ(page(), Page::Intro);
        click("m_pManualButton");
        ASSERT_EQ(page(), Page::Signal);
        clickRadio("m_pDigitalRadio");
        click("m_pNextButton");
        ASSERT_EQ(page(), Page::Digital);
        clickRadio(twoChannels ? "m_pTwoChannelRadio" : "m_pOneChannelRadio");
        click("m_pNextButton");
        ASSERT_EQ(page(), Page::Cable);
    }
    // From the cable page: `cables` cables in all, then the list of cables.
    void toCableList(int cables)
    {
        for (int c = 1; c < cables; ++c)
            click("m_pAddButton");
        click("m_pNextButton");
        ASSERT_EQ(page(), Page::CableList);
    }
    // The serial text of the loudspeaker on the connection page.
    std::string shownSerial() const { return wizard()->connectionEditor()->getSerialString(); }
    std::string serialOf(int who) const { return std::to_string(sim->GetUid(studio[size_t(who)])); }

    // The subwoofer's input-state bits as it holds them (channel A of input i: bit 2i, B: 2i+1).
    int subInputBits() const
    {
        uint8_t bits[3] = {};
        EXPECT_EQ(sim->GetBassManage(studio[kSub], bits), 1);
        return bits[2];
    }
    std::vector<int> subBassManage() const
    {
        uint8_t bits[3] = {};
        EXPECT_EQ(sim->GetBassManage(studio[kSub], bits), 1);
        return {bits[0], bits[1], bits[2]};
    }
    // A monitor's input selection as it holds it (bit 0 channel A, bit 1 channel B).
    int monitorSelection(int who) const
    {
        uint8_t input[2] = {};
        EXPECT_EQ(sim->GetInput(studio[size_t(who)], 0, input), 1);
        return input[1];
    }

    std::unique_ptr<CQuKMainController> main;
    std::optional<int> exitStatus;
    std::vector<int> studio;
};
