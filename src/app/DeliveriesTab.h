#pragma once

#include "WidgetProgressDisplay.h"
#include "history/DeliveryListModel.h"
#include "history/DeliverySearch.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace tramora {

class Clock;
class DeliveryChart;
class DeliveryJournal;
class MessageBoxes;
class SaveFileDialog;
class SqlConnection;

// Tab "06 - Enviados": the packages the central confirmed in a period, with the acts each one
// carried, a search of an act by a part of its index file's name, a chart of the acts
// delivered and refused each day, and the export of what was found as CSV or XML.
class DeliveriesTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeliveriesTab)

public:
    DeliveriesTab(DeliveryJournal &journal, SqlConnection &store, const Clock &clock,
                  MessageBoxes &messages, SaveFileDialog &saveFile,
                  const QString &applicationFolder, QWidget *parent = nullptr);

    // Entering the tab: the first time the fields show the current month up to today and the
    // search runs; afterwards the last search runs again, so new deliveries show up.
    void enterTab();
    // "Buscar": the period and the act of the fields.
    void search();

    QLineEdit *periodoDe() const { return m_periodoDe; }
    QLineEdit *periodoAte() const { return m_periodoAte; }
    QLineEdit *busca() const { return m_busca; }
    QPushButton *buscar() const { return m_buscar; }
    QPushButton *exportarCsv() const { return m_exportarCsv; }
    QPushButton *exportarXml() const { return m_exportarXml; }
    QTreeView *list() const { return m_list; }
    DeliveryChart *chart() const { return m_chart; }
    QLabel *summary() const { return m_summary; }

private:
    void exportTo(DeliveryWriter::Format format);
    // Lists the query's deliveries and counts its days; empties both when there is none.
    void showQuery(const std::optional<DeliveryQuery> &query);
    void expandFound(int first, int last);

    DeliveryJournal &m_journal;
    SqlConnection &m_store;
    MessageBoxes &m_messages;
    WidgetProgressDisplay m_progress;
    DeliverySearch m_search;
    DeliveryListModel m_model;
    QLineEdit *m_periodoDe = nullptr;
    QLineEdit *m_periodoAte = nullptr;
    QLineEdit *m_busca = nullptr;
    QPushButton *m_buscar = nullptr;
    QPushButton *m_exportarCsv = nullptr;
    QPushButton *m_exportarXml = nullptr;
    DeliveryChart *m_chart = nullptr;
    QTreeView *m_list = nullptr;
    QLabel *m_summary = nullptr;
    bool m_entered = false;
    // Set while an action's work runs with events flowing: a click or a tab change meanwhile
    // starts nothing.
    bool m_busy = false;
};

} // namespace tramora
