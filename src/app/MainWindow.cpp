/*
 * Builds the main window: a white banner, the tab set and the status bar. Three tab pages start as
 * placeholders, and the setters swap in the real page and store the hooks those tabs run.
 * FormCreate prepares the workspace; FormShow runs once, on the first show or through startHidden,
 * and asks for the office number, checks the connection and the central, and fills the status bar.
 * Tab changes load the folder lists, run the history search or tell a page it was entered.
 * closeEvent picks between hiding and closing using m_quitting, the program's ending and the
 * keep-running hook.
 */
#include "MainWindow.h"

#include "AboutTab.h"
#include "CnsPrompt.h"
#include "ConnectionIndicator.h"
#include "ConnectionProbe.h"
#include "FileListBox.h"
#include "FilesTab.h"
#include "HelpFile.h"
#include "OfficeTab.h"
#include "PresentationTab.h"
#include "ProgramEnding.h"
#include "StatusLogin.h"
#include "StatusTexts.h"
#include "SvgPicture.h"
#include "ValidationTab.h"

#include "common/Clock.h"
#include "common/MessageBoxes.h"
#include "store/DataLayerError.h"
#include "update/ServiceStatus.h"
#include "workspace/AppVersion.h"
#include "workspace/StandardVersions.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tramora {

namespace {

// A plain child widget does not fill its background, so the white Window colour only shows with
// autoFillBackground on.
void paintWhite(QWidget *widget)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, Qt::white);
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

} // namespace

MainWindow::MainWindow(StartupSequence &startup, MainWindowServices services, QWidget *parent)
    : QMainWindow(parent)
    , m_startup(startup)
    , m_services(std::move(services))
    , m_pgcControle(new QTabWidget(this))
    , m_status(new StatusLogin(this))
{
    setWindowTitle(caption());
    m_pgcControle->setObjectName(QStringLiteral("pgcControle"));
    // Set before the quit it asks for closes the window.
    connect(this, &MainWindow::quitRequested, this, [this] { m_quitting = true; });

    // Links open through the openUrl service; without one, a click does nothing.
    const auto opener = [this](const QString &address) {
        if (m_services.openUrl)
            m_services.openUrl(QUrl(address));
    };
    m_presentation = new PresentationTab(opener, m_pgcControle);
    m_office = new OfficeTab(m_pgcControle);
    m_files = new FilesTab(m_pgcControle);
    m_validation = new ValidationTab(m_pgcControle);
    m_about = new AboutTab(m_pgcControle);

    // Tabs are added in the order of tabCaptions, so a tab's index matches the enum value used
    // here, in setCurrentIndex, in pgcControleChange and in replaceTabPage.
    const QStringList captions = tabCaptions();
    m_pgcControle->addTab(m_presentation, captions.at(Presentation));
    m_pgcControle->addTab(m_office, captions.at(Office));
    // The settings, history and deliveries pages come from their own classes (setSettingsTab,
    // setHistoryTab, setDeliveriesTab); until they are set the tabs hold an empty page.
    m_pgcControle->addTab(new QWidget(m_pgcControle), captions.at(Settings));
    m_pgcControle->addTab(m_files, captions.at(Files));
    m_pgcControle->addTab(m_validation, captions.at(Validation));
    m_pgcControle->addTab(new QWidget(m_pgcControle), captions.at(History));
    m_pgcControle->addTab(m_about, captions.at(About));
    m_pgcControle->addTab(new QWidget(m_pgcControle), captions.at(Deliveries));

    auto *central = new QWidget(this);
    paintWhite(central);
    m_banner = createBanner();
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_banner);
    layout->addWidget(m_pgcControle, 1);
    setCentralWidget(central);
    setStatusBar(m_status);
    // Centres the window on its screen's free area: with a 1920×1040 free area the centre is
    // (960,520), and the rect's centre is (506,335), so the window moves to (454,185).
    resize(1014, 671);
    if (const QScreen *shown = screen())
        move(shown->availableGeometry().center() - rect().center());

    connect(m_pgcControle, &QTabWidget::currentChanged, this, &MainWindow::pgcControleChange);
    // Updating the list reruns the tab-change handling for the current tab.
    connect(m_files->refreshButton(), &QPushButton::clicked, this, &MainWindow::actAtualizarlista);
    // Sending does nothing until the send hook is set.
    connect(m_validation->sendButton(), &QPushButton::clicked, this, [this] {
        if (m_send.actIniciarEnvioExecute)
            m_send.actIniciarEnvioExecute();
    });
}

MainWindow::~MainWindow() = default;

QString MainWindow::caption()
{
    return QStringLiteral("Tramora - Aplicativo de envio  de Documentos das Serventias para a "
                          "Central de Informações da QuarelVR");
}

QStringList MainWindow::tabCaptions()
{
    return {QStringLiteral("Apresentação"),
            QStringLiteral("01 - Serventia"),
            QStringLiteral("02 - Configuração"),
            QStringLiteral("03 - Arquivos"),
            QStringLiteral("04 - Validação"),
            QStringLiteral("05 - Inconsistência(s)"),
            QStringLiteral("Sobre"),
            QStringLiteral("06 - Enviados")};
}

QString MainWindow::bannerText()
{
    return QStringLiteral("Central Eletrônica de Integração e Informações dos Serviços "
                          "Notariais e Registrais do Estado de")
        + QStringLiteral(" Quarelândia") + QStringLiteral(" - OLU");
}

// The banner is 105 pixels high: the logo is a fixed 160×95 on the left and the title takes the
// rest of the width, in bold at 1.25 times the font size (8 points become 10).
QWidget *MainWindow::createBanner()
{
    auto *banner = new QWidget(this);
    banner->setObjectName(QStringLiteral("Panel_PrincipalTopo"));
    banner->setFixedHeight(105);
    paintWhite(banner);
    auto *logo = new SvgPicture(QStringLiteral(":/pictures/logo.svg"), banner);
    logo->setFixedSize(160, 95);
    auto *title = new QLabel(bannerText(), banner);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    title->setFont(bold);
    auto *layout = new QHBoxLayout(banner);
    layout->addWidget(logo);
    layout->addWidget(title, 1);
    return banner;
}

// Quits before reading any parameters when workspace preparation asks for it; an absent Cns shows
// as empty.
StartupSequence::Outcome MainWindow::FormCreate()
{
    if (m_startup.prepareWorkspace() == StartupSequence::Outcome::Quit)
        return StartupSequence::Outcome::Quit;
    updateHomologationNotice();
    m_office->showCns(m_startup.dataModule().parametros().Cns.value_or(QString()));
    return StartupSequence::Outcome::Proceed;
}

void MainWindow::updateHomologationNotice()
{
    // The homologation notice is on only when Homolog is exactly "S".
    m_validation->setHomologation(m_startup.dataModule().parametros().Homolog
                                  == QStringLiteral("S"));
}

// Asks only when the data is open, a prompt exists and the stored Cns is absent or blank after
// trimming. A cancelled or empty answer, or a program end requested during the prompt, stores
// nothing.
void MainWindow::askCnsWhenMissing()
{
    DataModule &data = m_startup.dataModule();
    if (!data.isOpen() || !m_services.cnsPrompt)
        return;
    const std::optional<QString> stored = data.parametros().Cns;
    if (stored && !stored->trimmed().isEmpty())
        return;
    const std::optional<QString> typed = m_services.cnsPrompt->askCns();
    if (!typed || typed->isEmpty() || ProgramEnding::isRequested())
        return;
    // The parameters are copied, given the typed Cns and posted. When posting fails, the error is
    // shown and the office tab keeps its old number.
    Parametros record = data.parametros();
    record.Cns = *typed;
    try {
        data.postParametros(record);
    } catch (const DataLayerError &failure) {
        m_services.messages->error(failure.text());
        return;
    }
    m_office->showCns(*typed);
}

StartupSequence::Outcome MainWindow::FormShow()
{
    ProcessValues &values = m_startup.values();
    values.lVersion.clear();
    // Before anything can start processing: without the office's number every file is refused.
    askCnsWhenMissing();
    // Ended while the prompt was open: nothing of the start goes on.
    if (ProgramEnding::isRequested())
        return StartupSequence::Outcome::Quit;

    const QDate today = m_services.clock->now().date();
    if (CONECTADO()) {
        values.appVersion = applicationVersion();
        const Parametros &parametros = m_startup.dataModule().parametros();
        if (m_services.serviceStatus
            && m_services.serviceStatus->checkAtStart(parametros.Cns.value_or(QString()),
                                                      values.appVersion, parametros.Processo,
                                                      values.lVersion)
                == ServiceVerdict::EndApplication)
            return StartupSequence::Outcome::Quit;
        // The central's questions do not let the termination request through until they end.
        if (ProgramEnding::isRequested())
            return StartupSequence::Outcome::Quit;

        if (m_history.setPeriod)
            m_history.setPeriod(today);
        if (m_send.clearSendingList)
            m_send.clearSendingList();
        // The automatic send starts only when Processo is set and the send hook exists.
        if (m_startup.dataModule().parametros().Processo && m_send.actIniciarEnvioExecute)
            m_send.actIniciarEnvioExecute();
        // Selecting the presentation tab runs pgcControleChange only if the current tab changes.
        m_pgcControle->setCurrentIndex(Presentation);
        m_status->setText(StatusLogin::Date, StatusTexts::date(today));
        m_status->setText(StatusLogin::Version, StatusTexts::version(values.appVersion));
        m_status->setText(StatusLogin::WebVersion, StatusTexts::webVersion(values.lVersion));
    } else {
        m_services.messages->information(
            QStringLiteral("Falha na conexao com a internet, Verifique, pois não será possivel o "
                           "envio dos arquivos para OLU "));
    }

    m_status->setText(StatusLogin::User,
                      StatusTexts::user(m_services.userName ? m_services.userName() : QString()));
    values.vValidandoArquivo = false;
    values.vEnviandoArquivo = false;
    values.vSelecionandoArquivo = false;
    // Fills the version dates, including vDataLimiteVersaoAtual, which the countdown text next
    // reads.
    setStandardVersionDates(values);
    m_status->setText(StatusLogin::Countdown,
                      StatusTexts::countdown(values.vDataLimiteVersaoAtual, m_services.clock->now(),
                                             standardVersionOf(values.appVersion)));
    // The About tab receives whatever the web-version status text holds; only the connected branch
    // sets it here.
    m_about->fillAtStart(m_status->text(StatusLogin::WebVersion));
    paintWhite(m_banner);
    return StartupSequence::Outcome::Proceed;
}

// The indicator shows offline while the check runs, and stays offline when no connection service
// is present.
bool MainWindow::CONECTADO()
{
    m_validation->indicator()->setOnline(false);
    const bool online = m_services.connection && m_services.connection->isOnline();
    m_validation->indicator()->setOnline(online);
    return online;
}

void MainWindow::pgcControleChange(int index)
{
    // Each tab change returns the About tab's inner pages to the first one.
    m_about->innerTabs()->setCurrentIndex(0);
    const Parametros &parametros = m_startup.dataModule().parametros();
    switch (index) {
    case Files:
    case Validation: {
        // setDirectory returns false only when a folder answered that it cannot be opened. A slow
        // folder counts as found, and its list fills later.
        const bool xml
            = m_files->FileListBox_XML()->setDirectory(parametros.CaminhoXml.value_or(QString()));
        const bool pdf
            = m_files->FileListBox_PDF()->setDirectory(parametros.CaminhoPdf.value_or(QString()));
        // One message covers a failure of either the XML folder or the PDF folder.
        if (!xml || !pdf)
            m_services.messages->error(
                QStringLiteral("A(s) Pasta(s) dos Arquivos XML e PDF nao foram Encontradas?"));
        if (!m_validation->FileListBox_Preparados()->setDirectory(
                m_startup.values().vCaminhoPreparados))
            m_services.messages->error(
                QStringLiteral("A Pasta dos Arquivos Prepadados nao foi Encontrado?"));
        break;
    }
    case History:
        if (m_history.setPeriod)
            m_history.setPeriod(m_services.clock->now().date());
        if (m_history.BuscaPeriodo)
            m_history.BuscaPeriodo();
        break;
    case About:
        m_about->updateDiagramTabs(m_startup.values().vCaminhoDoExecutavel);
        break;
    case Deliveries:
        if (m_deliveriesEntered)
            m_deliveriesEntered();
        break;
    default:
        break;
    }
}

void MainWindow::actAtualizarlista()
{
    // On the History tab this reruns the search; on Files or Validation it reloads all three
    // lists.
    pgcControleChange(m_pgcControle->currentIndex());
}

// Rereads the three lists in their current folders without asking anything.
void MainWindow::refreshFileLists()
{
    m_files->FileListBox_XML()->refresh();
    m_files->FileListBox_PDF()->refresh();
    m_validation->FileListBox_Preparados()->refresh();
}

void MainWindow::showHelp()
{
    const QString page = HelpFile::resolve(m_startup.values().vCaminhoDoExecutavel);
    // The message appears when there is no page, no openUrl service, or opening fails; openUrl is
    // only called with a non-empty page.
    if (page.isEmpty() || !m_services.openUrl || !m_services.openUrl(QUrl::fromLocalFile(page)))
        m_services.messages->information(QStringLiteral("Não Existe Ajuda para este Módulo"));
}

void MainWindow::setSendCaption(const QString &caption)
{
    m_validation->sendButton()->setText(caption);
}

// Keeps the caption and the current tab. Signals are blocked so the removal and insertion fire no
// currentChanged into pgcControleChange. Replacing tab 5 while tab 7 is current shifts the current
// index during the swap, and setCurrentIndex restores 7.
void MainWindow::replaceTabPage(int index, QWidget *page)
{
    const QString tabCaption = m_pgcControle->tabText(index);
    const int current = m_pgcControle->currentIndex();
    QWidget *placeholder = m_pgcControle->widget(index);
    {
        const QSignalBlocker blocker(m_pgcControle);
        m_pgcControle->removeTab(index);
        m_pgcControle->insertTab(index, page, tabCaption);
        m_pgcControle->setCurrentIndex(current);
    }
    // removeTab does not delete the page it removes, so the placeholder is deleted here.
    delete placeholder;
}

void MainWindow::setSettingsTab(QWidget *page)
{
    replaceTabPage(Settings, page);
}

void MainWindow::setHistoryTab(QWidget *page, HistoryTabHooks hooks)
{
    replaceTabPage(History, page);
    // Until the hooks are set, a change to the History tab calls nothing.
    m_history = std::move(hooks);
}

void MainWindow::setDeliveriesTab(QWidget *page, std::function<void()> entered)
{
    replaceTabPage(Deliveries, page);
    m_deliveriesEntered = std::move(entered);
}

// FormShow runs only on the first show. Its Quit outcome emits quitRequested, which sets
// m_quitting, so the close that follows is not turned into hiding.
void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (FormShow() == StartupSequence::Outcome::Quit)
        emit quitRequested();
}

// Marks the window as shown, so a later show does not run FormShow a second time.
StartupSequence::Outcome MainWindow::startHidden()
{
    m_shown = true;
    return FormShow();
}

// Brings the window back, from minimized if needed, to the front. A negative index leaves the
// current tab unchanged.
void MainWindow::openOnTab(int index)
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    if (index >= 0)
        m_pgcControle->setCurrentIndex(index);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Only the office's own close may keep the program in the tray. A quit from the tray's menu
    // or the program's ending (a logoff) ends it, without a question nobody may be there to
    // answer and whose cancelled box would be kept as the office's choice.
    if (!m_quitting && !ProgramEnding::isRequested() && m_keepRunningHidden
        && m_keepRunningHidden()) {
        event->ignore();
        hide();
        return;
    }
    QMainWindow::closeEvent(event);
    // closedForGood is emitted only when the close was accepted, not when the window merely hid.
    if (event->isAccepted())
        emit closedForGood();
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    FormKeyDown(event);
    // Keys that FormKeyDown leaves ignored go on to the base class.
    if (!event->isAccepted())
        QMainWindow::keyPressEvent(event);
}

void MainWindow::FormKeyDown(QKeyEvent *event)
{
    // F1 opens help and consumes the key; every other key is marked ignored.
    if (event->key() == Qt::Key_F1) {
        showHelp();
        event->accept();
        return;
    }
    event->ignore();
}

} // namespace tramora
