// The level window on the simulated network: two two-way loudspeakers, a three-way and a
// subwoofer found by the real engine, the main window and its level made as the system controller
// makes them, for the setup "Studio A".
#pragma once

#include "AppFixture.h"
#include "CEngineAPI.h"
#include "CQuKMainWindow.h"
#include "EngineMutex.h"
#include "SystemLevel.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <cmath>
#include <memory>
#include <vector>

class LevelWindowTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (HasFatalFailure())
            return;
        handles = {sim.addTwoWay(2002), sim.addTwoWay(2003), sim.addThreeWay(3003, "D612X"), sim.addSubwoofer(1001)};
        {
            EngineLock lock;
            CEngineAPI::Start_KVT();
            CEngineAPI::SetDemoMode(false);
            CEngineAPI::CheckNewNodes();
        }
        makeWindow();
    }
    void TearDown() override
    {
        level.reset();
        window.reset();
        AppTest::TearDown();
        EngineLock lock;
        CEngineAPI::Close_KVT();
    }

    void makeWindow()
    {
        level.reset();
        window = std::make_unique<CQuKMainWindow>();
        level = std::make_unique<KvtSystemLevel>(window.get());
        level->setSetupFile(setupPath());
        c.m_pMainSlider = find<QSlider>("m_pMainSlider");
        c.m_pSlider1 = find<QSlider>("m_pSlider1");
        c.m_pSlider2 = find<QSlider>("m_pSlider2");
        c.m_pSlider3 = find<QSlider>("m_pSlider3");
        c.m_pTransperencySlider = find<QSlider>("m_pTransperencySlider");
        c.m_pMainSliderValue = find<QLineEdit>("m_pMainSliderValue");
        c.m_pSlider1Value = find<QLineEdit>("m_pSlider1Value");
        c.m_pSlider2Value = find<QLineEdit>("m_pSlider2Value");
        c.m_pSlider3Value = find<QLineEdit>("m_pSlider3Value");
        c.m_pPreset1Button = find<QPushButton>("m_pPreset1Button");
        c.m_pPreset2Button = find<QPushButton>("m_pPreset2Button");
        c.m_pPreset3Button = find<QPushButton>("m_pPreset3Button");
        c.m_pMuteAllButton = find<QPushButton>("m_pMuteAllButton");
        c.m_pMuteAllFaderButton = find<QPushButton>("m_pMuteAllFaderButton");
        c.m_pDimButton = find<QPushButton>("m_pDimButton");
        c.m_pByPassButton = find<QPushButton>("m_pByPassButton");
        c.m_pByPassFaderButton = find<QPushButton>("m_pByPassFaderButton");
        c.m_pFaderOnlyButton = find<QPushButton>("m_pFaderOnlyButton");
        c.m_pBackToMainButton = find<QPushButton>("m_pBackToMainButton");
        c.m_pOptionaldBValueCheckBox = find<QCheckBox>("m_pOptionaldBValueCheckBox");
        c.m_pSPLBox = find<QGroupBox>("m_pSPLBox");
        c.m_pNetworkStatusField = find<QLabel>("m_pNetworkStatusField");
        c.m_pTextFieldForBackgroundColor = find<QLabel>("m_pTextFieldForBackgroundColor");
    }
    QString setupPath() const
    {
        return QString::fromStdString((kvt_testing::AppTestHome() / "Documents/Vartelo/KVT/Studio A.kvt").string());
    }
    // The window's controls, found by their outlet names.
    struct Controls {
        QSlider *m_pMainSlider, *m_pSlider1, *m_pSlider2, *m_pSlider3, *m_pTransperencySlider;
        QLineEdit *m_pMainSliderValue, *m_pSlider1Value, *m_pSlider2Value, *m_pSlider3Value;
        QPushButton *m_pPreset1Button, *m_pPreset2Button, *m_pPreset3Button, *m_pMuteAllButton, *m_pMuteAllFaderButton,
            *m_pDimButton, *m_pByPassButton, *m_pByPassFaderButton, *m_pFaderOnlyButton, *m_pBackToMainButton;
        QCheckBox* m_pOptionaldBValueCheckBox;
        QGroupBox* m_pSPLBox;
        QLabel *m_pNetworkStatusField, *m_pTextFieldForBackgroundColor;
    };
    template <class T>
    T* find(const char* name) const
    {
        T* w = window->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << "no " << name;
        return w;
    }
    const Controls* ui() const { return &c; }

    // Everything posted has been sent and shown, and the network has taken it.
    bool settle()
    {
        const bool done = kvt_testing::WaitUntil([&] { return level->settled(); });
        sim->WaitIdle(2000);
        return done;
    }

    // The level fraction every loudspeaker was sent last; -2 when they differ.
    int32_t fraction() const
    {
        const int32_t first = sim->GetVolume(handles.front());
        for (int h : handles)
            if (sim->GetVolume(h) != first)
                return -2;
        return first;
    }

    // The fraction of `dB` as the loudspeakers take it: the gain in single precision, times the
    // largest 24-bit fraction, truncated.
    static int32_t FractionOf(float dB)
    {
        return static_cast<int32_t>(static_cast<float>(std::pow(10.0, dB / 20.0)) * 8388607.0f);
    }

    std::vector<int> handles;
    Controls c{};
    std::unique_ptr<CQuKMainWindow> window;
    std::unique_ptr<KvtSystemLevel> level;
};
