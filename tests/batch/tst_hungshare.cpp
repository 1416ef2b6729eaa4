// A share whose server stops answering must hold neither the window nor the uploads: the
// run's looks at the drop folders give up after their time-out and the folder counts as
// unreachable until it answers again.

#include "BatchFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tramora;
using tramora::test::BatchFixture;

namespace {

// A folder served through a file system whose every call waits while the share "hangs".
class HangingShare
{
public:
    HangingShare()
    {
        if (!QFile::exists(QStringLiteral("/dev/fuse")))
            return;
        QDir().mkpath(mountPoint());
        QDir().mkpath(backing());
        m_server.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(HANGING_FS), mountPoint(), backing(), flag()});
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000 && m_server.state() != QProcess::NotRunning) {
            if (QStorageInfo(mountPoint()).rootPath() == mountPoint()) {
                m_mounted = true;
                return;
            }
            QTest::qWait(50);
        }
    }
    ~HangingShare()
    {
        answer();
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), mountPoint()});
        m_server.terminate();
        m_server.waitForFinished(5000);
    }

    bool isValid() const { return m_mounted; }
    QString mountPoint() const { return m_dir.filePath(QStringLiteral("share")); }
    QString backing() const { return m_dir.filePath(QStringLiteral("backing")); }
    void hang()
    {
        QFile file(flag());
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    void answer() { QFile::remove(flag()); }

private:
    QString flag() const { return m_dir.filePath(QStringLiteral("hang")); }

    QTemporaryDir m_dir;
    QProcess m_server;
    bool m_mounted = false;
};

} // namespace

class HungShareTest : public QObject
{
    Q_OBJECT

private slots:
    void eventsFlowWhileTheIndexShareHangs();
};

void HungShareTest::eventsFlowWhileTheIndexShareHangs()
{
    BatchFixture f;
    HangingShare share;
    if (!share.isValid())
        QSKIP("this machine does not let a test mount a file system of its own");
    Parametros parametros = f.store.parametros();
    parametros.CaminhoXml = share.mountPoint();
    f.store.postParametros(parametros);
    f.run->setDropFolderTimeout(500);
    f.run->TimerValidaArquivosTimer();
    QVERIFY(f.run->notice().isEmpty());

    // The window's own clock: a beat that nothing may hold back for long.
    QElapsedTimer sinceBeat;
    sinceBeat.start();
    qint64 longestStall = 0;
    QTimer beat;
    connect(&beat, &QTimer::timeout, this,
            [&] { longestStall = qMax(longestStall, sinceBeat.restart()); });
    beat.start(5);

    share.hang();
    QElapsedTimer hung;
    hung.start();
    while (hung.elapsed() < 2500) {
        f.run->TimerValidaArquivosTimer();
        QTest::qWait(100);
    }
    QVERIFY2(longestStall < 100, qPrintable(QString::number(longestStall)));
    QVERIFY(f.run->notice().contains(QDir::toNativeSeparators(share.mountPoint())));

    // Answering again, it is a drop folder like any other.
    share.answer();
    QTRY_VERIFY_WITH_TIMEOUT((f.run->TimerValidaArquivosTimer(), f.run->notice().isEmpty()), 5000);
}

QTEST_GUILESS_MAIN(HungShareTest)
#include "tst_hungshare.moc"
