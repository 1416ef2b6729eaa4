/*
 * Shows the packages the central confirmed: a panel of period and act fields, a chart of daily
 * counts, a tree of packages with their files, and a summary line. Searching and exporting go
 * through DeliverySearch, which keeps the last query. showQuery then reloads the list model, the
 * chart's day counts and the package count from that query. A busy flag stops a second action from
 * starting while one runs with events flowing. When the query has search text, the first matching
 * file is selected and packages are expanded as their rows arrive.
 */
#include "DeliveriesTab.h"

#include "DeliveryChart.h"
#include "PeriodField.h"

#include "common/BusyFlag.h"
#include "common/MessageBoxes.h"
#include "history/DeliveryDays.h"
#include "history/PeriodFields.h"
#include "store/DataLayerError.h"
#include "store/DeliveryJournal.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace tramora {

namespace {

// The index files the search found are drawn in bold.
class FoundActDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base styling is applied first; a row the model marks through FoundActRole is then
        // made bold.
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(DeliveryListModel::FoundActRole).toBool())
            option->font.setBold(true);
    }
};

} // namespace

DeliveriesTab::DeliveriesTab(DeliveryJournal &journal, SqlConnection &store, const Clock &clock,
                             MessageBoxes &messages, SaveFileDialog &saveFile,
                             const QString &applicationFolder, QWidget *parent)
    : QWidget(parent)
    , m_journal(journal)
    , m_store(store)
    , m_messages(messages)
    , m_progress(this)
    , m_search(journal, store, clock, messages, saveFile, applicationFolder, &m_progress)
    , m_model(journal)
{
    auto *panel = new QGroupBox(QStringLiteral("Pacotes enviados à Central"), this);
    auto *note = new QPlainTextEdit(panel);
    note->setReadOnly(true);
    note->setPlainText(
        QStringLiteral("Aqui ficam os pacotes que a Central confirmou, com os atos que cada um "
                       "levou, mesmo depois de limpar o histórico de inconsistências.")
        + QLatin1Char('\n')
        + QStringLiteral("Para saber se um ato foi enviado, e quando, informe parte do nome do "
                         "seu arquivo XML e clique em Buscar."));
    // This fixes the note's height at about three lines of text plus a little room, so the panel
    // does not grow vertically.
    note->setFixedHeight(note->fontMetrics().lineSpacing() * 3 + 12);

    m_periodoDe = createPeriodField(panel);
    m_periodoAte = createPeriodField(panel);
    m_busca = new QLineEdit(panel);
    m_busca->setPlaceholderText(QStringLiteral("parte do nome do arquivo XML do ato"));
    m_busca->setClearButtonEnabled(true);
    m_buscar = new QPushButton(QStringLiteral("Buscar"), panel);
    m_exportarCsv = new QPushButton(QStringLiteral("Exportar CSV"), panel);
    m_exportarCsv->setToolTip(QStringLiteral("Grava os pacotes encontrados numa planilha, uma "
                                             "linha por arquivo enviado"));
    m_exportarXml = new QPushButton(QStringLiteral("Exportar XML"), panel);
    m_exportarXml->setToolTip(QStringLiteral("Grava os pacotes encontrados num arquivo XML"));

    auto *fields = new QHBoxLayout;
    fields->addWidget(new QLabel(QStringLiteral("Período de"), panel));
    fields->addWidget(m_periodoDe);
    fields->addWidget(new QLabel(QStringLiteral("até"), panel));
    fields->addWidget(m_periodoAte);
    fields->addWidget(new QLabel(QStringLiteral("Ato"), panel));
    fields->addWidget(m_busca, 1);
    fields->addWidget(m_buscar);
    fields->addWidget(m_exportarCsv);
    fields->addWidget(m_exportarXml);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(note);
    panelLayout->addLayout(fields);

    m_chart = new DeliveryChart(this);

    m_list = new QTreeView(this);
    m_list->setModel(&m_model);
    m_list->setItemDelegate(new FoundActDelegate(m_list));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformRowHeights(true);
    // The named columns get fixed starting widths, and the last column takes whatever width
    // remains.
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnWidth(DeliveryListModel::Package, 330);
    m_list->setColumnWidth(DeliveryListModel::OfficeName, 220);
    m_list->setColumnWidth(DeliveryListModel::UploadEnded, 138);
    m_list->setColumnWidth(DeliveryListModel::Version, 60);
    m_list->setColumnWidth(DeliveryListModel::ServerFolder, 180);
    m_list->setColumnWidth(DeliveryListModel::Size, 100);
    m_list->setColumnWidth(DeliveryListModel::Attempts, 70);

    m_summary = new QLabel(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(m_chart);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_summary);

    connect(m_buscar, &QPushButton::clicked, this, &DeliveriesTab::search);
    for (QLineEdit *field : {m_periodoDe, m_periodoAte, m_busca})
        connect(field, &QLineEdit::returnPressed, this, &DeliveriesTab::search);
    connect(m_exportarCsv, &QPushButton::clicked, this,
            [this] { exportTo(DeliveryWriter::Format::Csv); });
    connect(m_exportarXml, &QPushButton::clicked, this,
            [this] { exportTo(DeliveryWriter::Format::Xml); });
    // Pages read as the list scrolls open their packages too while a search is shown.
    connect(&m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &parent, int first, int last) {
                // Only top-level rows are packages. Files inserted under a package arrive with a
                // valid parent and are ignored here.
                if (!parent.isValid())
                    expandFound(first, last);
            });
}

void DeliveriesTab::enterTab()
{
    // On later entries the stored query runs again unless an action is busy, so deliveries
    // confirmed since then show up. The fields are not reset.
    if (m_entered) {
        if (!m_busy)
            showQuery(m_search.query());
        return;
    }
    m_entered = true;
    // On the first entry only, the fields get the bounds of the current month from the search, and
    // the search runs.
    const DeliveryQuery month = m_search.currentMonth();
    m_periodoDe->setText(PeriodFields::text(month.from));
    m_periodoAte->setText(PeriodFields::text(month.to));
    search();
}

void DeliveriesTab::search()
{
    // A click or Enter that arrives while a search or export is still running is ignored.
    if (m_busy)
        return;
    const BusyFlag busy(m_busy);
    m_search.search(m_periodoDe->text(), m_periodoAte->text(), m_busca->text());
    // What is shown is the query the search kept, which may be none.
    showQuery(m_search.query());
}

void DeliveriesTab::exportTo(DeliveryWriter::Format format)
{
    if (m_busy)
        return;
    const BusyFlag busy(m_busy);
    m_search.exportTo(format);
}

void DeliveriesTab::showQuery(const std::optional<DeliveryQuery> &query)
{
    // With no query, the list, the chart and the summary are all emptied.
    if (!query) {
        m_model.close();
        m_chart->clear();
        m_summary->clear();
        return;
    }
    // A DataLayerError from the model, the day counts or the package count empties all three views
    // and shows the error, so no half-updated view remains.
    try {
        m_model.reload(*query);
        m_chart->setDays(query->from, query->to,
                         DeliveryDays::countIn(m_store, query->from, query->to));
        const qint64 packages = m_journal.count(*query);
        // With empty search text the summary counts every package in the period; otherwise it also
        // names the act that was searched.
        m_summary->setText(query->search.isEmpty()
                               ? QStringLiteral("Pacotes enviados no período: %1").arg(packages)
                               : QStringLiteral("Pacotes com o ato \"%1\" no período: %2")
                                     .arg(query->search)
                                     .arg(packages));
    } catch (const DataLayerError &error) {
        m_model.close();
        m_chart->clear();
        m_summary->clear();
        m_messages.error(error.text());
        return;
    }
    // The first act found is the one shown.
    if (!query->search.isEmpty() && m_model.rowCount() > 0) {
        // Only the first package's files are scanned. The first file matching the search becomes
        // current and is scrolled into view.
        const QModelIndex package = m_model.index(0, 0);
        for (int row = 0; row < m_model.rowCount(package); ++row) {
            const QModelIndex file = m_model.index(row, 0, package);
            if (m_model.matchesSearch(file)) {
                m_list->setCurrentIndex(file);
                m_list->scrollTo(file);
                break;
            }
        }
    }
}

void DeliveriesTab::expandFound(int first, int last)
{
    const std::optional<DeliveryQuery> &query = m_search.query();
    // Packages are expanded only while the current query has search text; a plain period listing
    // stays collapsed.
    if (!query || query->search.isEmpty())
        return;
    for (int row = first; row <= last; ++row)
        m_list->expand(m_model.index(row, 0));
}

} // namespace tramora
