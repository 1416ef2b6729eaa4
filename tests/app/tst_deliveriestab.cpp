/*
 * Drives DeliveriesTab through its own widgets over a HistoryFixture. Each test records deliveries
 * and refused files first. It then runs enterTab, types into the fields and presses buttons or
 * keys. Finally it compares the package tree, the chart's days and legends, the summary label and
 * the messages shown. init builds and shows a fresh tab for every test, and cleanup drops it
 * before the fixture it was built on. The last test checks a DeliveryChart of its own, by tooltips
 * and by the pixels it draws.
 */
#include "HistoryFixture.h"

#include "DeliveriesTab.h"
#include "DeliveryChart.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace tramora;

class TestDeliveriesTab final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void enteringFirstShowsTheMonthUpToToday();
    void searchFillsTheTreeAndTheChart();
    void invalidPeriodEmptiesTheTreeAndTheChart();
    void enteringAgainKeepsTheFieldsAndShowsNewDeliveries();
    void scrollingReadsTheNextPage();
    void exportButtonsWriteTheFileChosen();
    void chartTellsEachBarsDay();

private:
    QStringList listedPackages() const;
    QStringList chartLines() const;
    void type(QLineEdit *field, const QString &text);

    // Supplies the deliveries, the store connection, the clock, the message boxes and the
    // save-file dialog to the tab.
    std::unique_ptr<test::HistoryFixture> f;
    std::unique_ptr<DeliveriesTab> m_tab;
};

namespace {

// Times in December 2021, the fixture's month; minute defaults to 0.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2021, 12, day), QTime(hour, minute));
}

} // namespace

void TestDeliveriesTab::init()
{
    f = std::make_unique<test::HistoryFixture>();
    // The fixture's clock stands on 13/12/2021.
    m_tab = std::make_unique<DeliveriesTab>(f->deliveries(), f->store.connection(), f->clock,
                                            f->messages, f->saveFile, f->applicationFolder());
    m_tab->resize(1000, 600);
    m_tab->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tab.get()));
}

void TestDeliveriesTab::cleanup()
{
    // The tab goes first because it holds references into the fixture.
    m_tab.reset();
    f.reset();
}

// Only top-level rows in column 0 are read: the package names, not the acts under them.
QStringList TestDeliveriesTab::listedPackages() const
{
    QStringList names;
    const QAbstractItemModel *model = m_tab->list()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

// Each day prints as "dd/MM delivered refused"; the 13th with two acts sent and one refused gives
// "13/12 2 1".
QStringList TestDeliveriesTab::chartLines() const
{
    QStringList lines;
    for (const DeliveryDay &day : m_tab->chart()->days())
        lines << QStringLiteral("%1 %2 %3")
                     .arg(day.day.toString(QStringLiteral("dd/MM")))
                     .arg(day.delivered)
                     .arg(day.refused);
    return lines;
}

// Select-all and Delete clear the field. Home then puts the cursor at the start, so on a masked
// date field the digits "03122021" fill the slots as "03/12/2021".
void TestDeliveriesTab::type(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    field->home(false);
    QTest::keyClicks(field, text);
}

void TestDeliveriesTab::enteringFirstShowsTheMonthUpToToday()
{
    // 30/11 lies before the month and 14/12 after today. Neither may appear, while 23:59 on the
    // 13th still counts as today.
    f->recordDelivery(QStringLiteral("20211130"), QDateTime(QDate(2021, 11, 30), QTime(23, 0)),
                      {QStringLiteral("novembro")});
    f->recordDelivery(QStringLiteral("20211201"), at(1, 0), {QStringLiteral("a1")});
    f->recordDelivery(QStringLiteral("20211213"), at(13, 23, 59),
                      {QStringLiteral("a2"), QStringLiteral("a3")});
    f->recordDelivery(QStringLiteral("20211214"), at(14, 8), {QStringLiteral("amanha")});
    // A refused file on the 13th: it adds to the chart's refused count, but it adds no package.
    f->insert(QStringLiteral("recusado.xml"), QStringLiteral("13/12/2021 10:00:00"));

    m_tab->enterTab();

    QCOMPARE(m_tab->periodoDe()->text(), QStringLiteral("01/12/2021"));
    QCOMPARE(m_tab->periodoAte()->text(), QStringLiteral("13/12/2021"));
    // Two packages are listed. Their acts give the delivered total 1 + 2 = 3 in the legend.
    QCOMPARE(listedPackages(),
             (QStringList{QStringLiteral("123456_20211201.zip"),
                          QStringLiteral("123456_20211213.zip")}));
    QCOMPARE(m_tab->chart()->from(), QDate(2021, 12, 1));
    QCOMPARE(m_tab->chart()->to(), QDate(2021, 12, 13));
    // Only days with activity are listed, not every day from the 1st to the 13th.
    QCOMPARE(chartLines(), (QStringList{QStringLiteral("01/12 1 0"), QStringLiteral("13/12 2 1")}));
    QCOMPARE(m_tab->chart()->deliveredLegend(), QStringLiteral("Atos enviados: 3"));
    QCOMPARE(m_tab->chart()->refusedLegend(), QStringLiteral("Atos recusados: 1"));
    QCOMPARE(m_tab->summary()->text(), QStringLiteral("Pacotes enviados no período: 2"));
    QVERIFY(f->messages.shown().empty());

    // The fixed parts of the tab.
    QCOMPARE(m_tab->periodoDe()->inputMask(), QStringLiteral("99/99/9999;_"));
    QCOMPARE(m_tab->buscar()->text(), QStringLiteral("Buscar"));
    QCOMPARE(m_tab->exportarCsv()->text(), QStringLiteral("Exportar CSV"));
    QCOMPARE(m_tab->exportarXml()->text(), QStringLiteral("Exportar XML"));
}

void TestDeliveriesTab::searchFillsTheTreeAndTheChart()
{
    // nascimento_10 falls on the 2nd, outside the period 03–04/12, so only the package of the 3rd
    // matches "nascimento_1".
    f->recordDelivery(QStringLiteral("20211202"), at(2, 9),
                      {QStringLiteral("nascimento_10"), QStringLiteral("obito_11")});
    f->recordDelivery(QStringLiteral("20211203"), at(3, 9),
                      {QStringLiteral("casamento_12"), QStringLiteral("nascimento_13")});
    f->recordDelivery(QStringLiteral("20211204"), at(4, 9), {QStringLiteral("obito_14")});
    f->insert(QStringLiteral("obito_15.xml"), QStringLiteral("04/12/2021 11:00:00"));
    f->insert(QStringLiteral("obito_16.xml"), QStringLiteral("04/12/2021 12:00:00"));
    m_tab->enterTab();

    type(m_tab->periodoDe(), QStringLiteral("03122021"));
    type(m_tab->periodoAte(), QStringLiteral("04122021"));
    type(m_tab->busca(), QStringLiteral("nascimento_1"));
    QTest::mouseClick(m_tab->buscar(), Qt::LeftButton);

    QCOMPARE(listedPackages(), QStringList{QStringLiteral("123456_20211203.zip")});
    // The package is open on the act found, which is current and in bold.
    QTreeView *list = m_tab->list();
    const QModelIndex package = list->model()->index(0, 0);
    QVERIFY(list->isExpanded(package));
    QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("nascimento_13.xml"));
    QCOMPARE(list->currentIndex().parent(), package);
    QVERIFY(list->currentIndex().data(DeliveryListModel::FoundActRole).toBool());
    // The 4th shows obito_14 sent and the two refused files, which gives "04/12 1 2".
    QCOMPARE(m_tab->summary()->text(),
             QStringLiteral("Pacotes com o ato \"nascimento_1\" no período: 1"));
    // The chart shows the whole period's days, whatever act is searched.
    QCOMPARE(chartLines(), (QStringList{QStringLiteral("03/12 2 0"), QStringLiteral("04/12 1 2")}));

    // Return in the search box searches too.
    type(m_tab->busca(), QStringLiteral("obito"));
    // In 03–04/12 only obito_14 matches; obito_11 is on the 2nd, and the refused obito files are
    // not packages.
    QTest::keyClick(m_tab->busca(), Qt::Key_Return);
    QCOMPARE(listedPackages(), QStringList{QStringLiteral("123456_20211204.zip")});

    // An act packed under the package's name is found by the office's name, in any case, and
    // shown with both.
    Delivery renamed = test::HistoryFixture::makeDelivery(QStringLiteral("20211204b"), at(4, 10),
                                                          {QStringLiteral("123456_20211204b")});
    renamed.files[0].originalName = QStringLiteral("CERTIDÃO_Óbito_20.xml");
    renamed.files[1].originalName = QStringLiteral("CERTIDÃO_Óbito_20.pdf");
    f->record(renamed);
    // Typed keys are ASCII only in the test's keyboard.
    m_tab->busca()->setText(QStringLiteral("certidão_ó"));
    QTest::keyClick(m_tab->busca(), Qt::Key_Return);
    QCOMPARE(listedPackages(), QStringList{QStringLiteral("123456_20211204b.zip")});
    const QModelIndex act = list->currentIndex();
    QCOMPARE(act.data().toString(), QStringLiteral("123456_20211204b.xml"));
    QCOMPARE(act.siblingAtColumn(DeliveryListModel::OfficeName).data().toString(),
             QStringLiteral("CERTIDÃO_Óbito_20.xml"));
    // The office-name column is visible and carries its own header.
    QVERIFY(!list->isColumnHidden(DeliveryListModel::OfficeName));
    QCOMPARE(list->model()->headerData(DeliveryListModel::OfficeName, Qt::Horizontal).toString(),
             QStringLiteral("Arquivo da serventia"));
    QVERIFY(f->messages.shown().empty());
}

void TestDeliveriesTab::invalidPeriodEmptiesTheTreeAndTheChart()
{
    f->recordDelivery(QStringLiteral("20211202"), at(2, 9), {QStringLiteral("a1")});
    m_tab->enterTab();
    QCOMPARE(listedPackages().size(), 1);

    // 31/02/2021 fits the mask but is not a date, so the search is refused with a message naming
    // the field and the value.
    type(m_tab->periodoAte(), QStringLiteral("31022021"));
    QTest::mouseClick(m_tab->buscar(), Qt::LeftButton);

    QCOMPARE(f->messages.texts(),
             QStringList{QStringLiteral("Período inválido: o campo \"até\" contém \"31/02/2021\", "
                                        "que não é uma data válida. Informe dia, mês e ano no "
                                        "formato DD/MM/AAAA.")});
    // The tree, the chart's days and range, and the summary are all emptied rather than keeping
    // the earlier result.
    QVERIFY(listedPackages().isEmpty());
    QVERIFY(m_tab->chart()->days().empty());
    QVERIFY(!m_tab->chart()->from().isValid());
    QVERIFY(m_tab->summary()->text().isEmpty());
}

void TestDeliveriesTab::enteringAgainKeepsTheFieldsAndShowsNewDeliveries()
{
    f->recordDelivery(QStringLiteral("20211202"), at(2, 9), {QStringLiteral("a1")});
    m_tab->enterTab();
    type(m_tab->periodoDe(), QStringLiteral("02122021"));
    QTest::mouseClick(m_tab->buscar(), Qt::LeftButton);

    f->recordDelivery(QStringLiteral("20211210"), at(10, 9), {QStringLiteral("a2")});
    // Typed but not searched: entering again runs the last search, not the fields.
    type(m_tab->periodoDe(), QStringLiteral("11122021"));
    // The field keeps the typed 11/12, but entering again searches from 02/12. The delivery made
    // since then on the 10th is therefore included.
    m_tab->enterTab();

    QCOMPARE(m_tab->periodoDe()->text(), QStringLiteral("11/12/2021"));
    QCOMPARE(listedPackages(),
             (QStringList{QStringLiteral("123456_20211202.zip"),
                          QStringLiteral("123456_20211210.zip")}));
    QCOMPARE(chartLines(), (QStringList{QStringLiteral("02/12 1 0"), QStringLiteral("10/12 1 0")}));
}

void TestDeliveriesTab::scrollingReadsTheNextPage()
{
    // More than the list's first page.
    for (int i = 0; i < 230; ++i)
        f->recordDelivery(QStringLiteral("lote%1").arg(i), at(1 + i % 13, 8).addSecs(i),
                          {QStringLiteral("ato_%1").arg(i)});
    m_tab->enterTab();
    QTreeView *list = m_tab->list();
    // Only the first page of 200 rows is loaded at first.
    QCOMPARE(list->model()->rowCount(), 200);

    list->scrollToBottom();
    // QTRY waits for the next page, which scrolling loads after the call returns. The summary
    // counts all 230 packages, not only the loaded rows.
    QTRY_COMPARE(list->model()->rowCount(), 230);
    QCOMPARE(m_tab->summary()->text(), QStringLiteral("Pacotes enviados no período: 230"));
}

void TestDeliveriesTab::exportButtonsWriteTheFileChosen()
{
    f->recordDelivery(QStringLiteral("20211202"), at(2, 9), {QStringLiteral("a1")});
    m_tab->enterTab();
    for (const auto &[button, name] :
         {std::pair{m_tab->exportarCsv(), QStringLiteral("enviados.csv")},
          std::pair{m_tab->exportarXml(), QStringLiteral("enviados.xml")}}) {
        // The fake dialog answers with a path inside the application folder, and the file is then
        // read back from there.
        f->saveFile.answer = QDir(f->applicationFolder()).filePath(name);
        QTest::mouseClick(button, Qt::LeftButton);
        QFile written(*f->saveFile.answer);
        QVERIFY2(written.open(QIODevice::ReadOnly), qPrintable(name));
        QVERIFY(written.readAll().contains("123456_20211202.zip"));
    }
    QCOMPARE(f->saveFile.opened.size(), size_t(2));
    // The name suggested for the second export is built from the period 01/12–13/12 with dashes.
    QCOMPARE(f->saveFile.opened[1].fileName,
             QStringLiteral("Enviados_01-12-2021_a_13-12-2021.xml"));
}

void TestDeliveriesTab::chartTellsEachBarsDay()
{
    DeliveryChart chart;
    chart.resize(400, chart.sizeHint().height());
    chart.setDays(QDate(2021, 12, 1), QDate(2021, 12, 2),
                  {{QDate(2021, 12, 1), 5, 0}, {QDate(2021, 12, 2), 0, 7}});
    const int middle = chart.height() / 2;
    // Two days share the width of the bars: the left half is the first day.
    QCOMPARE(chart.toolTipAt(QPoint(100, middle)),
             QStringLiteral("01/12/2021\nAtos enviados: 5\nAtos recusados: 0"));
    QCOMPARE(chart.toolTipAt(QPoint(390, middle)),
             QStringLiteral("02/12/2021\nAtos enviados: 0\nAtos recusados: 7"));
    // x = 2 lies left of the bars and gives no tip.
    QCOMPARE(chart.toolTipAt(QPoint(2, middle)), QString());

    // A year does not fit a bar a day: days share bars and the tip says which.
    std::vector<DeliveryDay> year;
    for (QDate day(2021, 1, 1); day.year() == 2021; day = day.addDays(1))
        year.push_back({day, 1, day.month() == 3 ? 2 : 0});
    chart.setDays(QDate(2021, 1, 1), QDate(2021, 12, 31), year);
    const QString first = chart.toolTipAt(QPoint(chart.width() / 2, middle));
    // A shared bar's tip names a range, such as "01/01/2021 a 02/01/2021".
    QVERIFY2(first.contains(QStringLiteral(" a ")), qPrintable(first));
    QImage picture(chart.size(), QImage::Format_ARGB32);
    chart.render(&picture);
    // Both colours are on the bars, below the legend.
    bool delivered = false, refused = false;
    // The scan starts a third of the way down, so that legend swatches in the same colours cannot
    // count.
    for (int y = picture.height() / 3; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor colour = picture.pixelColor(x, y);
            delivered = delivered || colour == DeliveryChart::deliveredColour();
            refused = refused || colour == DeliveryChart::refusedColour();
        }
    QVERIFY(delivered);
    QVERIFY(refused);

    // Centuries typed by mistake: the one day of work is still on its bar.
    chart.setDays(QDate(1900, 1, 1), QDate(2099, 12, 31), {{QDate(2021, 12, 1), 3, 0}});
    // The last bar ends on the period's last day and holds no work. The single day with work still
    // counts in totalDelivered.
    const QString lastBar = chart.toolTipAt(QPoint(chart.width() - 7, middle));
    QVERIFY2(lastBar.endsWith(QStringLiteral("31/12/2099\nAtos enviados: 0\nAtos recusados: 0")),
             qPrintable(lastBar));
    QCOMPARE(chart.totalDelivered(), 3);
}

QTEST_MAIN(TestDeliveriesTab)
#include "tst_deliveriestab.moc"
