/*
 * Helpers for tests that run the batch driver as a child process and then inspect the workspace it
 * left. BatchDriver starts, awaits and kills the process. packagesIn, filesByContent and
 * countContentsIn read the folders. WorkspaceHistory opens the workspace's store afresh to read
 * history error text.
 */
#include "CrashHarness.h"

#include "BatchFixture.h"

#include "store/DataModule.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace tramora::test {

bool BatchDriver::start(const QStringList &arguments)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(BATCH_DRIVER), arguments);
    // Start counts as successful only once the process is running and has written output within 60
    // seconds, so callers act on a driver that is already working.
    return m_process.waitForStarted() && m_process.waitForReadyRead(60000);
}

bool BatchDriver::endsWithin(int milliseconds)
{
    // A process that has already ended counts as ended, with no wait.
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(milliseconds);
}

bool BatchDriver::endedWith(int exitCode) const
{
    // True only for a normal exit with that exact code. A crash or a kill gives false.
    return m_process.state() == QProcess::NotRunning
        && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == exitCode;
}

void BatchDriver::kill()
{
    m_process.kill();
    // Waiting after the kill leaves the process not running before this returns.
    m_process.waitForFinished();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(content), content.size());
}

std::map<QString, std::map<QString, QByteArray>> packagesIn(const QString &prepared)
{
    std::map<QString, std::map<QString, QByteArray>> packages;
    const QDir folder(prepared);
    const QStringList zips = folder.entryList({QStringLiteral("*.zip")}, QDir::Files);
    for (const QString &zip : zips) {
        // The marker for "x.zip" is "x-pdf.txt". A missing marker fails the test, but the package
        // is still read.
        const QString marker = zip.chopped(4) + QStringLiteral("-pdf.txt");
        if (!folder.exists(marker))
            QTest::qFail(qPrintable(zip + QStringLiteral(" has no marker")), __FILE__, __LINE__);
        packages[zip] = BatchFixture::zipEntries(folder.filePath(zip));
    }
    // The .txt count must equal the zip count; one extra marker fails the test.
    if (folder.entryList({QStringLiteral("*.txt")}, QDir::Files).size() != zips.size())
        QTest::qFail("a marker stands without its package", __FILE__, __LINE__);
    return packages;
}

std::map<QByteArray, QStringList> filesByContent(const QString &folder)
{
    std::map<QByteArray, QStringList> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            QTest::qFail(qPrintable(file.fileName()), __FILE__, __LINE__);
        // Files are grouped by exact content, so identical copies list every name, hidden files
        // included.
        files[file.readAll()] << QFileInfo(file).fileName();
    }
    return files;
}

void countContentsIn(const QString &folder, std::map<QByteArray, int> &found)
{
    // Counts are added to the caller's map, so calls over several folders total each content's
    // copies.
    for (const auto &[content, names] : filesByContent(folder))
        found[content] += int(names.size());
}

// The startup arguments match BatchFixture's, so the store is opened over the given workspace.
WorkspaceHistory::WorkspaceHistory(const QString &workspace)
    : m_startup({workspace, QStringLiteral("CARTORIO-01"), [](const QString &) { return false; }},
                m_messages, m_clock)
    , m_history(m_startup.createDataModule().history())
{ }

QString WorkspaceHistory::erroOf(const QString &fileName) const
{
    const std::optional<HistoryRecord> record = m_history.findVisible(fileName);
    return record ? record->Erro.value_or(QString()) : QString();
}

} // namespace tramora::test
