#pragma once

#include "TestSupport.h"

#include "store/History.h"
#include "store/OriginalNames.h"
#include "workspace/Startup.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <map>

namespace tramora::test {

// The batch driver over a workspace, as the crash tests start it and kill it at random
// instants.
class BatchDriver final
{
public:
    // Starts the driver on arguments and returns once it has reported that start-up is
    // over, so that a kill timed from here lands in the work. False when it never got there.
    bool start(const QStringList &arguments);
    // True when the driver ended by itself within milliseconds.
    bool endsWithin(int milliseconds);
    // Ended by itself with the index folder empty.
    bool endedWell() const { return endedWith(0); }
    // Ended by itself after its passes with files still in the index folder.
    bool endedWithFilesLeft() const { return endedWith(3); }
    void kill();

private:
    bool endedWith(int exitCode) const;

    QProcess m_process;
};

// Writes content whole into a new file at path, or fails the test.
void writeFile(const QString &path, const QByteArray &content);

// The entries of every package in prepared (entry name to content) by package name; fails the
// test for a package without its marker or a marker without its package.
std::map<QString, std::map<QString, QByteArray>> packagesIn(const QString &prepared);

// The names of the files of folder, by content.
std::map<QByteArray, QStringList> filesByContent(const QString &folder);
// The contents of the files of folder, each with how many files hold it.
void countContentsIn(const QString &folder, std::map<QByteArray, int> &found);

// The history a driver left in its workspace, opened as the application opens it.
class WorkspaceHistory final
{
public:
    explicit WorkspaceHistory(const QString &workspace);
    History &history() { return m_history; }
    OriginalNames &originalNames() { return m_startup.dataModule().originalNames(); }
    // The reasons on record for the file, "" when none.
    QString erroOf(const QString &fileName) const;

private:
    RecordingMessageBoxes m_messages;
    FixedClock m_clock;
    StartupSequence m_startup;
    History &m_history;
};

} // namespace tramora::test
