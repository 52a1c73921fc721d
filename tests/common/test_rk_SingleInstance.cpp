// One running copy: the lock, and a later copy asking the holder to come to the front
// over the local socket named after the lock.
#include "common/rk_SingleInstance.h"
#include "zolTest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Runs `ask` on another thread (a later copy) while this one serves the holder's socket.
int askFromAnotherCopy(const std::function<bool()>& ask) {
    std::atomic<int> answer{-1};
    std::thread later([&] { answer = ask() ? 1 : 0; });
    QElapsedTimer t;
    t.start();
    while (answer < 0 && t.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    later.join();
    return answer;
}

TEST(rk_SingleInstance, ALaterCopyIsRefusedAndAsksTheFirstToComeForward) {
    zolTest::TempDir dir;
    const QString lock = dir.file("prog.lock");
    rk_SingleInstance first;
    ASSERT_TRUE(first.Acquire(lock));
    int raised = 0;
    ASSERT_TRUE(first.Listen([&] { ++raised; }));
    EXPECT_EQ(askFromAnotherCopy([&] {
                  rk_SingleInstance second;
                  QString failure;
                  return !second.Acquire(lock, &failure) && failure.isEmpty();
              }),
              1)
        << "refused, and no failure of its own";
    EXPECT_EQ(askFromAnotherCopy([&] { return rk_SingleInstance::AskToRaise(lock, 30000); }), 1);
    EXPECT_EQ(raised, 1);
    // Anything but the request is dropped unanswered and raises nothing.
    EXPECT_EQ(askFromAnotherCopy([&] {
                  QLocalSocket s;
                  s.connectToServer(rk_SingleInstance::SocketName(lock));
                  if (!s.waitForConnected(30000)) return false;
                  s.write("HELLO!\n");
                  s.waitForBytesWritten(30000);
                  return !s.waitForReadyRead(500);
              }),
              1);
    EXPECT_EQ(raised, 1);
    // Released: nobody answers, and the lock can be taken.
    first.Release();
    EXPECT_FALSE(rk_SingleInstance::AskToRaise(lock, 500));
    rk_SingleInstance next;
    EXPECT_TRUE(next.Acquire(lock));
}

TEST(rk_SingleInstance, LocksInOtherFoldersHaveTheirOwnSockets) {
    zolTest::TempDir a, b;
    EXPECT_NE(rk_SingleInstance::SocketName(a.file("x.lock")), rk_SingleInstance::SocketName(b.file("x.lock")));
    rk_SingleInstance first;
    ASSERT_TRUE(first.Acquire(a.file("x.lock")));
    ASSERT_TRUE(first.Listen({}));
    EXPECT_FALSE(rk_SingleInstance::AskToRaise(b.file("x.lock"), 500));
}

}  // namespace
