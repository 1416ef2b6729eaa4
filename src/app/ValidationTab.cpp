/*
 * Lays out tab 4. At the top are the connection indicator and the homologation notice, then a red
 * run notice hidden until needed. The middle row puts the step text with the send button and the
 * pause notice beside the list of prepared files. At the bottom, the transmission table takes the
 * remaining height. The setters only change texts and colours, and each notice is hidden whenever
 * its text is empty.
 */
#include "ValidationTab.h"

#include "ConnectionIndicator.h"
#include "FileListBox.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tramora {

// Every widget is parented to the tab, which deletes it.
ValidationTab::ValidationTab(QWidget *parent)
    : QWidget(parent)
    , m_indicator(new ConnectionIndicator(this))
    , m_homologation(new QLabel(this))
    , m_runNotice(new QLabel(this))
    , m_send(new QPushButton(QStringLiteral("Iniciar Processo de Envio"), this))
    , m_pauseNotice(new QLabel(this))
    , m_prepared(
          new FileListBox({QStringLiteral("*.TXT")}, QAbstractItemView::SingleSelection, this))
    , m_sending(new QTableView(this))
{
    // The fixed object names let the widgets be found by name.
    m_prepared->setObjectName(QStringLiteral("FileListBox_Preparados"));
    m_sending->setObjectName(QStringLiteral("ListView_Envio"));
    // Whole rows are selected, one at a time, with no row numbers, and the last column fills the
    // width.
    m_sending->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_sending->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sending->verticalHeader()->hide();
    m_sending->horizontalHeader()->setStretchLastSection(true);

    // The bold font starts from the label's own font, so only the weight changes.
    QFont bold = m_homologation->font();
    bold.setBold(true);
    m_homologation->setFont(bold);

    auto *connection = new QHBoxLayout;
    connection->addWidget(m_indicator);
    connection->addWidget(new QLabel(QStringLiteral("Conectado a Internet"), this));
    connection->addSpacing(40);
    connection->addWidget(m_homologation);
    connection->addStretch();

    m_runNotice->setObjectName(QStringLiteral("lblAvisoValidacao"));
    m_runNotice->setWordWrap(true);
    m_runNotice->setStyleSheet(QStringLiteral("color: red"));
    // Stays hidden until setRunNotice gets a text, so it takes no room in the layout.
    m_runNotice->hide();

    auto *step = new QGroupBox(QStringLiteral("07 - Passo"), this);
    auto *stepLayout = new QVBoxLayout(step);
    stepLayout->addWidget(new QLabel(
        QStringLiteral("O aplicativo após executado fará o processo automático de ")
            + QLatin1Char('\n') + QStringLiteral("verificação dos seguintes processos:")
            + QLatin1String("\n\n")
            + QStringLiteral("1 - Valida os Arquivos XML e PDF, conforme o padrão OLU")
            + QLatin1String("\n\n")
            + QStringLiteral("2 - Envia os Arquivos de forma segura criptografada para o ")
            + QLatin1Char('\n') + QStringLiteral("servidor OLU"),
        step));
    m_pauseNotice->setObjectName(QStringLiteral("lblPausaEnvio"));
    m_pauseNotice->setStyleSheet(QStringLiteral("color: #b35c00"));
    m_pauseNotice->hide();
    auto *sendRow = new QHBoxLayout;
    sendRow->addWidget(m_send);
    sendRow->addWidget(m_pauseNotice);
    sendRow->addStretch();
    stepLayout->addLayout(sendRow);

    auto *prepared = new QVBoxLayout;
    prepared->addWidget(
        new QLabel(QStringLiteral("Arquivos validados e pronto para o envio"), this));
    prepared->addWidget(m_prepared);

    auto *upper = new QHBoxLayout;
    // Equal stretch factors split the width evenly between the step group and the prepared list.
    upper->addWidget(step, 1);
    upper->addLayout(prepared, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(connection);
    layout->addWidget(m_runNotice);
    layout->addLayout(upper);
    layout->addWidget(new QLabel(QStringLiteral("Transmissão"), this));
    // Stretch 1 gives the transmission table all the height the rows above do not need.
    layout->addWidget(m_sending, 1);
}

void ValidationTab::setRunNotice(const QString &text)
{
    QString shown = text;
    // Windows line ends become single newlines, so each line breaks once; visibility still depends
    // only on whether the given text is empty.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_runNotice->setText(shown);
    m_runNotice->setVisible(!text.isEmpty());
}

void ValidationTab::setPauseNotice(const QString &text)
{
    m_pauseNotice->setText(text);
    // A hidden notice takes no room beside the send button.
    m_pauseNotice->setVisible(!text.isEmpty());
}

void ValidationTab::setHomologation(bool homologation)
{
    m_homologation->setText(homologation
                                ? QStringLiteral("Você está enviando arquivos de homologação!")
                                : QStringLiteral("Você está enviando arquivos de produção!"));
    // Red marks homologation and green marks production, matching the message shown.
    m_homologation->setStyleSheet(homologation ? QStringLiteral("color: red")
                                               : QStringLiteral("color: green"));
}

} // namespace tramora
