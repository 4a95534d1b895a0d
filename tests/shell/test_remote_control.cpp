// The remote control on the fixture's session bus: a companion connection of its own sends the
// signals as the companion application does (from its own path), and the test looks at what the
// loudspeakers received, the answer signal, the local notification of a remote open, the window
// brought to the front, and the one line on standard error for anything refused.
#include "CQuKMainController.h"
#include "CQuKMainWindow.h"
#include "MainWindowFixture.h"
#include "Notifier.h"
#include "RemoteControl.h"
#include "SystemLevel.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

// The companion application's connection (another one than KVT's own).
QDBusConnection Companion()
{
    // Made once on the first call and then shared, since a QDBusConnection is a handle to the same
    // connection. The name of its own keeps it apart from the session connection KVT uses.
    static QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromStdString(kvt_testing::PrivateBusAddress()), "companion");
    return bus;
}

// Collects the answer signals the companion receives.
class AnswerWatcher : public QObject {
    Q_OBJECT
public:
    AnswerWatcher()
    {
        // Empty service and path accept the signal from any sender, which leaves the path to be
        // checked by the test.
        EXPECT_TRUE(Companion().connect(QString(), QString(), KvtRemote::kInterface, KvtRemote::kAnswerSignal, this,
                                        SLOT(answer(QDBusMessage))));
    }
    ~AnswerWatcher() override
    {
        // The arguments must be the same as in the connect call to match it; the connection is
        // static and lives on after the watcher.
        Companion().disconnect(QString(), QString(), KvtRemote::kInterface, KvtRemote::kAnswerSignal, this,
                               SLOT(answer(QDBusMessage)));
    }
    QList<QDBusMessage> answers;
public slots:
    void answer(const QDBusMessage& message) { answers << message; }
};

// Counts occurrences of the text, which equals the number of lines as long as each line contains
// it once.
int CountLines(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class RemoteControlTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // An ASSERT that fails in the base SetUp returns only from there, so without this check
        // the setup would go on after a failure.
        if (HasFatalFailure())
            return;
        // Points at the object install() returns; the fixture keeps the pointer but does not
        // delete it.
        remote = &KvtRemoteControl::install();
        ASSERT_TRUE(remote->connected());
        ASSERT_TRUE(Companion().isConnected());
    }

    // The companion sends `member` with `arguments`; returns once KVT has dealt with it.
    void send(const char* member, const QVariantList& arguments = {}, const char* path = "/com/example/Companion")
    {
        // Created before the signal goes out, so the report cannot come too early to be seen.
        // Refused signals are reported as handled too, which is why the refusal tests can use the
        // same helper.
        QSignalSpy handled(remote, &KvtRemoteControl::handled);
        QDBusMessage signal = QDBusMessage::createSignal(path, KvtRemote::kInterface, member);
        signal.setArguments(arguments);
        ASSERT_TRUE(Companion().send(signal));
        ASSERT_TRUE(kvt_testing::WaitUntil([&] { return handled.count() > 0; })) << member << " reached KVT";
    }
    // As send, and what KVT wrote on standard error meanwhile.
    std::string sendCapturingStderr(const char* member, const QVariantList& arguments = {})
    {
        // A failed ASSERT in send leaves only send, so the capture is still ended on the next
        // line.
        testing::internal::CaptureStderr();
        send(member, arguments);
        return testing::internal::GetCapturedStderr();
    }

    // Studio A on screen. Its status thread is stopped, so that the only level frames are the
    // ones the remote control's signals cause.
    CQuKSystemController* showStudio()
    {
        // The order counts: the loudspeakers join the network before the engine starts, and the
        // setup is saved before it is loaded.
        addStudio();
        startEngine();
        CQuKSystemController* c = loadSetup(saveSetup("Studio A"));
        EXPECT_TRUE(c->stopStatusThread());
        return c;
    }
    bool settle(CQuKSystemController* c)
    {
        const bool done = kvt_testing::WaitUntil([&] { return c->level()->settled(); });
        // Waits for the network even when the level did not settle, so that the checks and dumps
        // after a failure show all frames.
        sim->WaitIdle(2000);
        return done;
    }
    // The level fraction every loudspeaker was sent last; -2 when they differ.
    int32_t fraction() const
    {
        const int32_t first = sim->GetVolume(studio.front());
        for (int h : studio)
            if (sim->GetVolume(h) != first)
                return -2;
        return first;
    }
    static int32_t FractionOf(float dB)
    {
        // At -30 dB this is 0.0316228 x 8388607, cut to 265271; at 0 dB it is 8388607, which is
        // 0x7FFFFF. The tests compare for equality, so the float steps and the cut matter to the
        // last digit.
        return static_cast<int32_t>(static_cast<float>(std::pow(10.0, dB / 20.0)) * 8388607.0f);
    }
    // The level frames the network has received since frame `from`.
    int levelFrames(int from) const { return static_cast<int>(sim.framesWith(0x1F, from).size()); }

    // A control of the main level window by its outlet name.
    template <class T>
    static T* control(CQuKSystemController* c, const char* name)
    {
        T* w = c->getMainWindow()->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << "no " << name;
        return w;
    }
    static QSlider* mainSlider(CQuKSystemController* c) { return control<QSlider>(c, "m_pMainSlider"); }

    // Set in SetUp and used by send to wait for the signal's end.
    KvtRemoteControl* remote = nullptr;
};

// Each value is sent twice, once to an unchanged setup and once to a changed one, because the
// remote control must neither set nor clear the mark for unsaved changes.
TEST_F(RemoteControlTest, LevelValuesActOnTheLevelWithoutMarkingTheSetupChanged)
{
    CQuKSystemController* c = showStudio();
    KvtSystemLevel* level = c->level();
    // Slider positions are half decibels, so preset 2 at -80 is the -40 dB expected from "Preset2"
    // in the table.
    ASSERT_EQ(control<QSlider>(c, "m_pSlider2")->value(), -80);
    struct Case {
        const char* value;
        // In slider units but not limited to whole ones: from -59.5 a step up ends at -58, and the
        // loudspeakers get -29.0 dB, the level of that position.
        double start;
        int position; // the main slider afterwards
        int32_t fraction; // what the loudspeakers were sent last
        bool sent; // a level went out
    } cases[] = {
        {"VolumeUp", -60, -59, FractionOf(-29.5f), true},
        {"VolumeUp", -59.5, -58, FractionOf(-29.0f), true}, // a whole step from a half one
        {"VolumeDown", -60, -61, FractionOf(-30.5f), true},
        {"VolumeUp", -0.5, 0, 0x7FFFFF, true}, // the top holds
        {"VolumeDown", -140, -140, 0, true}, // the bottom holds
        {"Preset2", -60, -80, FractionOf(-40.0f), true},
        {"Louder", -60, -60, FractionOf(-30.0f), false}, // a value the remote does not send
        {"volumeup", -60, -60, FractionOf(-30.0f), false},
    };
    for (bool changedBefore : {false, true}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.value) + (changedBefore ? ", setup changed before" : ""));
            level->setLevel(k.start);
            level->mainSliderAction();
            // The starting level has to be out before the frame mark is taken, or its frames would
            // be counted as the remote's.
            ASSERT_TRUE(settle(c));
            if (changedBefore)
                level->setNeedsDialog();
            else
                level->resetSave();
            const int from = sim->FrameCount();
            const std::string err = sendCapturingStderr(KvtRemote::kLevelSignal, {QString(k.value)});
            ASSERT_TRUE(settle(c));
            EXPECT_EQ(mainSlider(c)->value(), k.position);
            EXPECT_EQ(fraction(), k.fraction) << sim.dump(from);
            // At the top and the bottom a level is still sent although the position stays; only an
            // unknown value sends nothing.
            EXPECT_EQ(levelFrames(from) > 0, k.sent) << sim.dump(from);
            EXPECT_EQ(level->isSaveNeeded(), changedBefore);
            // An unknown value is ignored without a word, while wrong arguments, tested further
            // down, do give a line.
            EXPECT_EQ(CountLines(err, "remote control"), 0) << err;
        }
    }
    EXPECT_EQ(sim->ErrorCount(), 0) << sim.dump();
}

// Muting is seen as a level of zero at the loudspeakers, and both mute buttons must follow, the
// one in the fader view as well. The second signal has to bring back the earlier level without the
// test setting it again.
TEST_F(RemoteControlTest, MuteSilencesTheLoudspeakersAndASecondMuteBringsTheLevelBack)
{
    CQuKSystemController* c = showStudio();
    QPushButton* muteAll = control<QPushButton>(c, "m_pMuteAllButton");
    // Cleared before the level is set, so the check at the end covers these steps as well as the
    // two signals.
    c->level()->resetSave();
    c->level()->setLevel(-60);
    c->level()->mainSliderAction();
    ASSERT_TRUE(settle(c));
    ASSERT_EQ(fraction(), FractionOf(-30.0f));

    send(KvtRemote::kLevelSignal, {QString("Mute")});
    ASSERT_TRUE(settle(c));
    EXPECT_TRUE(muteAll->isChecked());
    EXPECT_TRUE(control<QPushButton>(c, "m_pMuteAllFaderButton")->isChecked());
    EXPECT_EQ(fraction(), 0) << sim.dump();

    send(KvtRemote::kLevelSignal, {QString("Mute")});
    ASSERT_TRUE(settle(c));
    EXPECT_FALSE(muteAll->isChecked());
    EXPECT_EQ(fraction(), FractionOf(-30.0f)) << sim.dump();
    EXPECT_FALSE(c->level()->isSaveNeeded());
}

TEST_F(RemoteControlTest, LevelValuesWithoutASetupOnScreenAreRefusedWithOneLine)
{
    CQuKSystemController* c = showStudio();
    c->level()->setLevel(-60);
    c->level()->mainSliderAction();
    ASSERT_TRUE(settle(c));
    ASSERT_TRUE(c->stopStatusThread());
    // Takes the setup off the screen while the controller stays, so its slider can still be read
    // afterwards.
    c->closeMainWindow();
    for (const char* value : {"VolumeUp", "Mute", "Preset1"}) {
        SCOPED_TRACE(value);
        const int from = sim->FrameCount();
        const std::string err = sendCapturingStderr(KvtRemote::kLevelSignal, {QString(value)});
        sim->WaitIdle(2000);
        EXPECT_EQ(CountLines(err, "remote control"), 1) << err;
        // The line has to name the refused value, so that someone reading it can tell which signal
        // was meant.
        EXPECT_NE(err.find(value), std::string::npos) << err;
        EXPECT_EQ(levelFrames(from), 0) << sim.dump(from);
        EXPECT_EQ(mainSlider(c)->value(), -60);
    }
}

// Watches everything a signal could cause: level frames, the answer to the companion, the open
// notification and the slider. Each case has a known member with the wrong number or type of
// arguments, and each must give one line and none of these effects.
TEST_F(RemoteControlTest, SignalsWithOtherArgumentsChangeNothingAndSayOneLine)
{
    CQuKSystemController* c = showStudio();
    c->level()->setLevel(-60);
    c->level()->mainSliderAction();
    ASSERT_TRUE(settle(c));
    AnswerWatcher watcher;
    std::vector<QStringList> posted;
    QMetaObject::Connection observer = QObject::connect(&KvtNotifier::instance(), &KvtNotifier::notification,
                                                        [&](const QString& name, const QStringList& info) {
                                                            if (name == KvtRemote::kOpenFileNotification)
                                                                posted.push_back(info);
                                                        });
    // A setup that exists, so the case that sends its name as bytes is refused for the type and
    // not for the file.
    const std::string setup = (kvt_testing::AppTestHome() / "Documents/Vartelo/KVT/Studio A.kvt").string();
    const struct {
        const char* member;
        QVariantList arguments;
    } cases[] = {
        {KvtRemote::kLevelSignal, {}},
        {KvtRemote::kLevelSignal, {5}},
        {KvtRemote::kLevelSignal, {QString("VolumeUp"), QString("VolumeUp")}},
        {KvtRemote::kLevelSignal, {QStringList{"VolumeUp"}}},
        {KvtRemote::kQuerySignal, {QString("VolumeUp")}},
        {KvtRemote::kOpenFileSignal, {}},
        {KvtRemote::kOpenFileSignal, {QString::fromStdString(setup).toUtf8()}}, // bytes, not a string
        {KvtRemote::kActivateSignal, {true}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.member) + " with " + std::to_string(k.arguments.size()) + " arguments");
        const int from = sim->FrameCount();
        const std::string err = sendCapturingStderr(k.member, k.arguments);
        sim->WaitIdle(2000);
        EXPECT_EQ(CountLines(err, "remote control"), 1) << err;
        EXPECT_EQ(levelFrames(from), 0) << sim.dump(from);
    }
    // Lets events still in the queue arrive before the lists are found empty.
    QApplication::processEvents();
    EXPECT_EQ(mainSlider(c)->value(), -60);
    EXPECT_TRUE(watcher.answers.isEmpty());
    EXPECT_TRUE(posted.empty());
    // The notifier outlives this test and the lambda refers to a local list, so the link has to be
    // cut before the list goes.
    QObject::disconnect(observer);
}

TEST_F(RemoteControlTest, LaunchQueryIsAnsweredWithVolumeUp)
{
    AnswerWatcher watcher;
    send(KvtRemote::kQuerySignal);
    ASSERT_TRUE(kvt_testing::WaitUntil([&] { return !watcher.answers.isEmpty(); })) << "the answer came";
    const QDBusMessage answer = watcher.answers.constFirst();
    EXPECT_EQ(answer.path(), KvtRemote::kPath);
    EXPECT_EQ(answer.interface(), KvtRemote::kInterface);
    EXPECT_EQ(answer.member(), KvtRemote::kAnswerSignal);
    EXPECT_EQ(answer.signature(), "s");
    EXPECT_EQ(answer.arguments(), QVariantList{QString("VolumeUp")});
    // Once per query.
    kvt_testing::WaitUntil([] { return false; }, 200);
    // The wait before this never succeeds on purpose: it runs the event loop for 200 ms so that a
    // second answer could arrive.
    EXPECT_EQ(watcher.answers.size(), 1);
}

TEST_F(RemoteControlTest, SetupFileNamePostsTheOpenRequestAndOtherNamesAreRefused)
{
    const std::filesystem::path folder = kvt_testing::AppTestHome() / "Documents/Vartelo/KVT";
    // A directory with the right ending, to show that the ending alone is not enough.
    std::filesystem::create_directories(folder / "Folder.kvt");
    for (const char* name : {"Studio B.kvt", "Studio C.set", "Notes.txt", "Studio D.kvt.bak"})
        std::ofstream(folder / name) << "setup\n";
    // 254 bytes in all, the most the engine takes, and one more.
    const std::string base = (folder / "L").string();
    // The filler makes up what the folder and the ending leave: with a base of 60 bytes it is 254
    // - 60 - 4 = 190 letters. The base must stay below 250 bytes, or the unsigned subtraction
    // would wrap.
    const std::string longest = base + std::string(254 - base.size() - 4, 'o') + ".kvt";
    const std::string tooLong = base + std::string(255 - base.size() - 4, 'o') + ".kvt";
    std::ofstream(longest) << "setup\n";
    std::ofstream(tooLong) << "setup\n";
    // Proves that the file exists, so its refusal below can only come from the length of the name.
    ASSERT_TRUE(std::filesystem::is_regular_file(tooLong));
    std::filesystem::create_symlink(folder / "Studio B.kvt", folder / "Link.kvt");

    std::vector<QStringList> posted;
    QMetaObject::Connection observer = QObject::connect(&KvtNotifier::instance(), &KvtNotifier::notification,
                                                        [&](const QString& name, const QStringList& info) {
                                                            if (name == KvtRemote::kOpenFileNotification)
                                                                posted.push_back(info);
                                                        });
    const struct {
        std::string path;
        bool taken;
    } cases[] = {
        {(folder / "Studio B.kvt").string(), true},
        {(folder / "Studio C.set").string(), true},
        {longest, true},
        {(folder / "Link.kvt").string(), true}, // names a regular file
        {tooLong, false},
        {(folder / "Missing.kvt").string(), false},
        {(folder / "Folder.kvt").string(), false},
        {(folder / "Notes.txt").string(), false},
        {(folder / "Studio D.kvt.bak").string(), false},
        {(folder / "Two\nlines\x1b[2J.kvt").string(), false}, // said on one line, escaped
        {"Studio B.kvt", false}, // relative
        {"", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.path);
        // The observer serves all cases, so the list is emptied before each one.
        posted.clear();
        const std::string err = sendCapturingStderr(KvtRemote::kOpenFileSignal, {QString::fromStdString(k.path)});
        if (k.taken) {
            ASSERT_EQ(posted.size(), 1u);
            // The path is passed on as it was sent, also for the link, and "0" says that the fader
            // view is not on.
            EXPECT_EQ(posted.front(), (QStringList{QString::fromStdString(k.path), "0"}));
            EXPECT_EQ(CountLines(err, "remote control"), 0) << err;
        } else {
            EXPECT_TRUE(posted.empty());
            EXPECT_EQ(CountLines(err, "remote control"), 1) << err;
            // A single line break in the whole output shows that the one inside the name did not
            // split the message.
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
        }
    }
    QObject::disconnect(observer);
}

TEST_F(RemoteControlTest, OpenRequestCarriesTheFaderOnlyFlag)
{
    CQuKSystemController* c = showStudio();
    const std::filesystem::path file = kvt_testing::AppTestHome() / "Documents/Vartelo/KVT/Studio A.kvt";
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    std::vector<QStringList> posted;
    QMetaObject::Connection observer = QObject::connect(&KvtNotifier::instance(), &KvtNotifier::notification,
                                                        [&](const QString& name, const QStringList& info) {
                                                            if (name == KvtRemote::kOpenFileNotification)
                                                                posted.push_back(info);
                                                        });
    // The flag is read while the signal is handled, so the fader view has to be on before sending
    // and may be left again right after.
    c->level()->faderOnly();
    send(KvtRemote::kOpenFileSignal, {QString::fromStdString(file.string())});
    c->level()->backToMain();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted.front(), (QStringList{QString::fromStdString(file.string()), "1"}));
    QObject::disconnect(observer);
}

// Uses a real main controller, so the notification is acted on and ends in a load, where the tests
// before only watched it being posted.
TEST_F(RemoteControlTest, SetupFileNameLoadsThatSetupOnce)
{
    addStudio();
    startEngine();
    const QString a = QString::fromStdString(saveSetup("Studio A").string());
    const QString b = QString::fromStdString(saveSetup("Studio B").string());
    CQuKMainController main;
    QSignalSpy loaded(&main, &CQuKMainController::setupLoaded);
    main.loadSetup(a);
    // The first setup must be on screen before the request, so that the second load can be told
    // from it by the count.
    ASSERT_TRUE(kvt_testing::WaitUntil([&] { return loaded.count() == 1; }, 15000)) << "Studio A came on screen";
    auto* c = qobject_cast<CQuKSystemController*>(GetSharedSystemController());
    ASSERT_NE(c, nullptr);
    // The main window has to be the one in use before the request comes, as it is the one whose
    // title is checked afterwards.
    ASSERT_EQ(c->window(), c->getMainWindow());

    send(KvtRemote::kOpenFileSignal, {b});
    ASSERT_TRUE(kvt_testing::WaitUntil([&] { return loaded.count() == 2; }, 15000)) << "Studio B came on screen";
    EXPECT_EQ(loaded.at(1).at(0).toString(), b);
    EXPECT_EQ(c->getMainWindow()->windowTitle(), "Vartelo Kovanti - Studio B.kvt");
    EXPECT_EQ(main.GetSetupName(), "Studio B");
    // A plain pause with the event loop running, long enough for a doubled load to be noticed.
    kvt_testing::WaitUntil([] { return false; }, 300);
    EXPECT_EQ(loaded.count(), 2) << "one load per request";
}

TEST_F(RemoteControlTest, ActivateRaisesTheMainLevelWindow)
{
    CQuKSystemController* c = showStudio();
    QWidget other;
    other.setWindowTitle("another window");
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    // The other window must really be in front first; otherwise the last check could pass without
    // the signal doing anything.
    ASSERT_TRUE(kvt_testing::WaitUntil([&] { return QApplication::activeWindow() == &other; }));
    send(KvtRemote::kActivateSignal);
    EXPECT_TRUE(kvt_testing::WaitUntil([&] { return QApplication::activeWindow() == c->getMainWindow(); }));
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }

#include "test_remote_control.moc"
