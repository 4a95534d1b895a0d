// The calibration's file poll: a QTimer on the GUI thread that tests the exchange files of the
// support folder every 500 ms while a calculation component runs, and ends its stage. This is its
// loop-back branch: it starts the loop-back component, and ends the stage when the component's
// results ("soundcardLF.txt" and "_SystemLoopback.mat") are both there, by writing
// "Loopback.txt", or as a failure when "error.txt" appears, when the component cannot start, or
// when it ends without leaving its results: never an endless wait.
//
// How the calibration window uses it: the controller owns one poll (made with the support
// folder), connects its signals, and on the search's StartLoopback calls startLoopback. cycle()
// steps the progress bar; loopbackStored() starts the measurement (level -20, then the primary
// pass); loopbackFailed(key, detail) logs the key ("Input Calibration failed"), then the detail as
// plain text when there is one, stops the progress bar and enables the primary button and the
// position matrix again. Closing the window or cancelling calls stop(), which also ends a
// component that still runs.
#pragma once

#include "InputCalibration.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class KvtComponentProcess;

// The poll's interval.
constexpr int kCalibrationPollIntervalMs = 500;

class KvtCalibrationPoll : public QObject {
    Q_OBJECT
public:
    // `supportFolder` ends in '/'. `intervalMs` is for tests.
    explicit KvtCalibrationPoll(QString supportFolder, QObject* parent = nullptr,
                                int intervalMs = kCalibrationPollIntervalMs);
    ~KvtCalibrationPoll() override;

    // The loop-back stage: removes the component's old results and "error.txt", starts
    // "g_ringtest.sh", and polls. When the results are there and `syncPeak` is accepted
    // (KvtInputPeakAccepted) after at most kInputSearchMaxRecordings - 1 `recordings`, writes
    // `settings` to "Loopback.txt" and emits loopbackStored. Every failure emits loopbackFailed,
    // also one found at once (then before this call returns). A stage already running is a
    // failure of the new one and is left running.
    void startLoopback(const KvtLoopbackSettings& settings, double syncPeak, unsigned recordings);

    // Ends the polling and a component that still runs; no signal follows.
    void stop();
    bool isPolling() const;

signals:
    void cycle();
    void loopbackStored();
    void loopbackFailed(const QString& messageKey, const QString& detail);

private:
    void pollOnce();
    void fail(const QString& detail);

    QString m_folder;
    QTimer m_timer;
    std::unique_ptr<KvtComponentProcess> m_component;
    KvtLoopbackSettings m_settings;
    double m_syncPeak = 0.0;
    unsigned m_recordings = 0;
    bool m_active = false;
};
