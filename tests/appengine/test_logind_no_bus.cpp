// The logind layer with no system bus: one line on standard error for each lock it could not
// take, no lock, and the awake flag stays set.
#include "IdleInhibitor.h"
#include "SleepNotifier.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(LogindWithoutBus, SaysSoOnceAndStaysAwake)
{
    testing::internal::CaptureStderr();
    InstallSleepNotifier([](bool) { ADD_FAILURE() << "no sleep without a bus"; });
    InstallSleepNotifier();
    const std::string sleepErr = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(IsSystemAwake());
    EXPECT_FALSE(SleepInhibitorHeld());
    EXPECT_EQ(std::count(sleepErr.begin(), sleepErr.end(), '\n'), 1) << sleepErr;
    EXPECT_NE(sleepErr.find("no system bus"), std::string::npos) << sleepErr;

    testing::internal::CaptureStderr();
    IdleInhibitor idle;
    const std::string idleErr = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(idle.held());
    EXPECT_EQ(std::count(idleErr.begin(), idleErr.end(), '\n'), 1) << idleErr;
}

} // namespace

int main(int argc, char** argv)
{
    // Before the first bus connection: a system bus that is not there, and no session bus.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/kvt-test/system_bus_socket", 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
