#pragma once

#include "common/Clock.h"
#include "common/MessageBoxes.h"
#include "workspace/Startup.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace tramora::test {

// Message boxes that remember what they were asked to show and answer confirmations with
// what the test chose.
class RecordingMessageBoxes final : public MessageBoxes
{
public:
    struct Shown
    {
        enum Kind { Error, Information, Confirmation } kind;
        QString text;
    };

    void error(const QString &text) override { m_shown.push_back({Shown::Error, text}); }
    void information(const QString &text) override
    {
        m_shown.push_back({Shown::Information, text});
    }
    bool confirmation(const QString &text) override
    {
        m_shown.push_back({Shown::Confirmation, text});
        return m_answerYes;
    }

    void answerConfirmationsWith(bool yes) { m_answerYes = yes; }
    const std::vector<Shown> &shown() const { return m_shown; }
    QStringList texts() const;
    void clear() { m_shown.clear(); }

private:
    std::vector<Shown> m_shown;
    bool m_answerYes = false;
};

// The day the test acts were written for (11/12/2026) at the real time of day, so that the
// packages of programs the tests run and kill one after another get stamps of their own: a
// program started again must not name a package after one an earlier run already delivered.
class RunningClock final : public tramora::Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 12, 11), QTime::currentTime()); }
};

// A clock the test sets by hand, by default on the day the current standard binds.
class FixedClock final : public tramora::FixedClock
{
public:
    explicit FixedClock(QDateTime now = QDateTime(QDate(2021, 12, 13), QTime(9, 5, 7)))
        : tramora::FixedClock(std::move(now))
    { }
};

// Every file and folder below root, relative to it, sorted; folders end with "/".
QStringList treeOf(const QString &root);

// The longest time the event loop was held, from a beat every 5 ms while it lives: how long
// a window would have frozen.
class LongestStall final
{
public:
    LongestStall();
    qint64 milliseconds() const { return m_longest; }

private:
    QTimer m_beat;
    QElapsedTimer m_sinceBeat;
    qint64 m_longest = 0;
};

// What a program run by a test printed and how it ended; exitCode is -1 when it crashed or
// did not end within a minute (it is then killed).
struct ProgramRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
ProgramRun runProgram(const QString &program, const QStringList &arguments);

// Asks a running program to end as a logout or a service manager does: SIGTERM, or on Windows
// the end-of-session messages.
bool askToEnd(QProcess &program);

// The start-up of a program the tests run and kill on folder, as the office 123456 whose drop
// folders XML and PDF are inside it; edit may change the record before it is posted.
DataModule &startOffice(StartupSequence &startup, const QString &folder,
                        const std::function<void(Parametros &)> &edit = {});

} // namespace tramora::test
