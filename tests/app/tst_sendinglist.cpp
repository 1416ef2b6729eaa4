/*
 * Tests the sending list, a QTableView over a SendQueue's model. Ctrl+Delete must remove only the
 * selected row. Rows whose sizes exceed int range must still paint. sendingProgressBar must map
 * each row's 64-bit minimum, maximum and position to the int fields of a style option. The header
 * must show fixed captions and widths. Queue builds the chain the list needs, a prepared workspace
 * in a temporary folder, its data module and an offline connection, so each test starts from an
 * empty queue.
 */
#include "SendingList.h"
#include "TestSupport.h"

#include "common/CentralEndpoints.h"
#include "transmission/InternetConnection.h"
#include "transmission/SendQueue.h"
#include "workspace/Startup.h"

#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tramora;

class SendingListTest : public QObject
{
    Q_OBJECT

private slots:
    void ctrlDeleteRemovesTheSelectedRowOnly();
    void barsDrawForAnySize();
    void barFollowsTheRow_data();
    void barFollowsTheRow();
    void headerShowsCaptionsAndWidths();

private:
    struct Queue
    {
        // Members are built in declaration order, so folder, messages and clock exist before
        // startup takes them. The queue is made in the body, after the data module and workspace
        // are ready, which is why it is held by pointer.
        Queue()
            : startup({folder.path(), QStringLiteral("CARTORIO-01"),
                       [](const QString &) { return false; }},
                      messages, clock)
        {
            startup.createDataModule();
            startup.prepareWorkspace();
            queue = std::make_unique<SendQueue>(startup.values(), startup.dataModule(), messages,
                                                connection, validationTimer,
                                                UploadConnection::forCentral(CentralEndpoints{
                                                    QStringLiteral("127.0.0.1"), 1, QString()}));
        }
        QTemporaryDir folder;
        test::RecordingMessageBoxes messages;
        test::FixedClock clock;
        StartupSequence startup;
        FixedInternetConnection connection{false};
        QTimer validationTimer;
        std::unique_ptr<SendQueue> queue;
    };
};

void SendingListTest::ctrlDeleteRemovesTheSelectedRowOnly()
{
    Queue q;
    QTableView view;
    showSendingList(view, *q.queue);
    SendingListModel &model = q.queue->model();
    // The first row is 40 of 100 sent and the second is not started. After the deletion only the
    // remaining caption is checked.
    model.addRow({QStringLiteral("123456_1"), 0, 100, 40, {}, {}, {}});
    model.addRow({QStringLiteral("123456_2"), 0, 100, 0, {}, {}, {}});
    view.show();

    // Without a selection, and with Delete alone, nothing goes.
    QTest::keyClick(&view, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(model.rowCount(), 2);
    view.selectRow(1);
    QTest::keyClick(&view, Qt::Key_Delete);
    // Ctrl together with Shift deletes nothing either.
    QTest::keyClick(&view, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(model.rowCount(), 2);

    // With row 1 selected and Ctrl alone, only that row goes, leaving 123456_1 at index 0.
    QTest::keyClick(&view, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.row(0).caption, QStringLiteral("123456_1"));
}

void SendingListTest::barsDrawForAnySize()
{
    Queue q;
    QTableView view;
    showSendingList(view, *q.queue);
    // A 200 GB package is beyond the bar's int range; a position past the end is held at it.
    q.queue->model().addRow({QStringLiteral("big"), 0, 200LL << 30, 150LL << 30, {}, {}, {}});
    q.queue->model().addRow({QStringLiteral("past"), 0, 10, 20, {}, {}, {}});
    q.queue->model().addRow({QStringLiteral("empty"), 0, 0, 0, {}, {}, {}});
    view.resize(600, 200);
    // The only check is that painting completes and yields a pixmap. The three rows cover a total
    // beyond int range, a position past the maximum and a zero range.
    QVERIFY(!view.grab().isNull());
}

void SendingListTest::barFollowsTheRow_data()
{
    QTest::addColumn<qint64>("minimum");
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<int>("barMinimum");
    QTest::addColumn<int>("barMaximum");
    QTest::addColumn<int>("barProgress");

    // Minimum equal to maximum would draw the style's busy animation.
    QTest::newRow("idle row") << qint64(0) << qint64(0) << qint64(0) << 0 << 1 << 0;
    // An unknown range with a given position still maps to 0..1 at 0, so the bar never shows the
    // busy animation.
    QTest::newRow("range not known, position given")
        << qint64(5) << qint64(5) << qint64(7) << 0 << 1 << 0;
    QTest::newRow("under way") << qint64(0) << qint64(100) << qint64(40) << 0 << 100 << 40;
    // The position is held at the maximum: 20 becomes 10.
    QTest::newRow("past the end") << qint64(0) << qint64(10) << qint64(20) << 0 << 10 << 10;
    // A 200 GiB maximum is scaled into int range. The expected progress is three quarters of the
    // expected maximum, rounded: 2126221433 × 0.75 = 1594666074.75, which gives 1594666075.
    QTest::newRow("200 GB, three quarters sent")
        << qint64(0) << (qint64(200) << 30) << (qint64(150) << 30) << 0 << 2126221433 << 1594666075;
}

void SendingListTest::barFollowsTheRow()
{
    QFETCH(qint64, minimum);
    QFETCH(qint64, maximum);
    QFETCH(qint64, position);
    QFETCH(int, barMinimum);
    QFETCH(int, barMaximum);
    QFETCH(int, barProgress);

    SendingListModel model;
    model.addRow({QStringLiteral("123456_1"), minimum, maximum, position, {}, {}, {}});
    // A default item option is enough, because only the range and progress are compared.
    const QStyleOptionProgressBar bar = sendingProgressBar(
        QStyleOptionViewItem(), model.index(0, SendingListModel::ProgressColumn));
    QCOMPARE(bar.minimum, barMinimum);
    QCOMPARE(bar.maximum, barMaximum);
    QCOMPARE(bar.progress, barProgress);
    // This holds for every row, so no style ever receives a minimum equal to the maximum.
    QVERIFY(bar.maximum > bar.minimum);
}

void SendingListTest::headerShowsCaptionsAndWidths()
{
    Queue q;
    QTableView view;
    showSendingList(view, *q.queue);
    view.resize(1200, 300);
    view.show();
    // Waiting for the window to be exposed lets the header be laid out before its sizes are read.
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QHeaderView *header = view.horizontalHeader();
    QVERIFY(header->isVisible());
    QVERIFY(header->height() > 0);
    QStringList captions;
    QList<int> widths;
    for (int column = 0; column < header->count(); ++column) {
        captions << q.queue->model().headerData(column, Qt::Horizontal).toString();
        widths << header->sectionSize(column);
    }
    QCOMPARE(captions,
             QStringList({QStringLiteral("Arquivo(s) sendo Enviado(s)"),
                          QStringLiteral("Progresso..."), QStringLiteral("Tamanho"),
                          QStringLiteral("Taxa de Transfência"), QStringLiteral(" Status")}));
    // The widths sum to 970, so in a 1200-pixel view the last section is not stretched to fill.
    QCOMPARE(widths, QList<int>({250, 200, 110, 150, 260}));
}

QTEST_MAIN(SendingListTest)
#include "tst_sendinglist.moc"
