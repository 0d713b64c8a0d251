// One program per user: the second start hands its file to the first and ends.

#include "SingleInstance.h"

#include <QProcess>
#include <QSignalSpy>
#include <QUuid>
#include <gtest/gtest.h>

namespace vork::test {
namespace {

QString UniqueKey() { return QStringLiteral("vork-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces); }

TEST(SingleInstance, OnlyTheFirstBecomesFirstAndReceivesTheHandOver) {
  const QString key = UniqueKey();
  gui::TSingleInstance first(key);
  ASSERT_TRUE(first.TryBecomeFirst());
  QSignalSpy started(&first, &gui::TSingleInstance::StartedAgain);

  gui::TSingleInstance second(key);
  EXPECT_FALSE(second.TryBecomeFirst());
  EXPECT_TRUE(second.HandOver(QStringLiteral("/tmp/some experiment.vke")));
  ASSERT_TRUE(started.wait(5000));
  EXPECT_EQ(started.at(0).at(0).toString(), QStringLiteral("/tmp/some experiment.vke"));

  gui::TSingleInstance third(key);
  EXPECT_FALSE(third.TryBecomeFirst());
  EXPECT_TRUE(third.HandOver(QString()));
  ASSERT_TRUE(started.count() == 2 || started.wait(5000));
  EXPECT_TRUE(started.at(1).at(0).toString().isEmpty());
}

TEST(SingleInstance, TheProgramStartedASecondTimeHandsItsFileToTheFirstAndEnds) {
  const QString key = UniqueKey();
  gui::TSingleInstance first(key);
  ASSERT_TRUE(first.TryBecomeFirst());
  QSignalSpy started(&first, &gui::TSingleInstance::StartedAgain);

  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VORK_INSTANCE_KEY"), key);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  program.setProcessEnvironment(env);
  program.start(QStringLiteral(VORK_PROGRAM), {QStringLiteral("/tmp/handed over.vke")});
  ASSERT_TRUE(program.waitForStarted(10000));
  ASSERT_TRUE(started.wait(20000));
  EXPECT_EQ(started.at(0).at(0).toString(), QStringLiteral("/tmp/handed over.vke"));
  ASSERT_TRUE(program.waitForFinished(20000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
}

TEST(SingleInstance, ALockLeftByADeadProgramDoesNotBlockTheNextStart) {
  const QString key = UniqueKey();
  {
    gui::TSingleInstance gone(key);
    ASSERT_TRUE(gone.TryBecomeFirst());
  } // released as a program that ends does
  gui::TSingleInstance next(key);
  EXPECT_TRUE(next.TryBecomeFirst());
}

} // namespace
} // namespace vork::test
