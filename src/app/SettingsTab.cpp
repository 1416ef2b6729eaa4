/*
 * Builds the settings tab from three numbered steps: the XML and PDF folders, the homologation
 * flag, and automatic mode with the number of parallel uploads. When a login-start service is
 * given, a start-up box is added. The fields show the stored record until focus enters one of the
 * editable groups, which copies the record into m_pending and starts an edit; checkbox toggles
 * outside an edit are undone. Any save button, a folder choice or an arrow step posts the pending
 * values, writing only this tab's columns over a freshly read record. The login-start box acts at
 * once, outside that edit.
 */
#include "SettingsTab.h"

#include "common/FolderDialog.h"
#include "common/MessageBoxes.h"
#include "platform/LoginStart.h"
#include "store/DataLayerError.h"
#include "store/DataModule.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace tramora {

namespace {

// Upper limit for the parallel upload count, shared by the field's validator, the up arrow and the
// error text in post.
constexpr qint64 maxQuantUpLoad = 10;

QString joinLines(std::initializer_list<QString> lines)
{
    return QStringList(lines).join(QLatin1Char('\n'));
}

QLabel *wrappedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// True when the widget is the group itself or lies anywhere below it in the parent chain.
bool isInside(const QWidget *widget, const QWidget *group)
{
    for (; widget; widget = widget->parentWidget())
        if (widget == group)
            return true;
    return false;
}

} // namespace

SettingsTab::SettingsTab(Services services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    auto *mode = createModeStep();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(createFolderStep());
    layout->addWidget(createHomologationStep());
    layout->addWidget(mode);
    // Without a login-start service the box is never built, and showLoginStart then does nothing.
    if (m_services.loginStart)
        layout->addWidget(createLoginStartGroup());
    layout->addStretch();

    // Watches focus across the whole application to start an edit. Using the tab as the context
    // object ends the connection when the tab is destroyed.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { onFocusChanged(now); });
    // Runs after every widget exists, because showRecord writes to all of them.
    reload();
}

QGroupBox *SettingsTab::createFolderStep()
{
    auto *step = new QGroupBox(QStringLiteral("03 - Passo"), this);
    // Focus entering this group starts an edit. The mode step's outer box is not listed, only its
    // two inner groups.
    m_editGroups.append(step);
    auto *layout = new QVBoxLayout(step);
    layout->addWidget(wrappedLabel(
        QStringLiteral("O aplicativo irá encapsular o arquivo .pdf ou .p7s assinado com o de "
                       "Índice XML, para isto basta identificar o local que foi escolhido, por "
                       "padrão as pastas ficam no mesmo local do aplicativo de envio, porem esta "
                       "configuração esta liberada para modificação."),
        step));
    layout->addWidget(
        createFolderRow(QStringLiteral("Onde estão localizados os arquivos de indice XML e JSON "),
                        m_xmlFolder, m_locXml));
    layout->addWidget(createFolderRow(QStringLiteral("Onde estão localizados os documentos PDF ?"),
                                      m_pdfFolder, m_locPdf));
    m_xmlFolder->setObjectName(QStringLiteral("CaminhoXml"));
    m_pdfFolder->setObjectName(QStringLiteral("CaminhoPdf"));
    connect(m_locXml, &QPushButton::clicked, this, &SettingsTab::actLocXmlExecute);
    connect(m_locPdf, &QPushButton::clicked, this, &SettingsTab::actLocPdfExecute);
    return step;
}

QWidget *SettingsTab::createFolderRow(const QString &title, QLineEdit *&field, QPushButton *&button)
{
    auto *group = new QGroupBox(title, this);
    field = new QLineEdit(group);
    // Read-only: a folder changes only through Localizar, which checks the folder and may create
    // it.
    field->setReadOnly(true);
    button = new QPushButton(QStringLiteral("Localizar"), group);
    auto *layout = new QHBoxLayout(group);
    layout->addWidget(field, 1);
    layout->addWidget(button);
    return group;
}

QGroupBox *SettingsTab::createHomologationStep()
{
    auto *step = new QGroupBox(QStringLiteral("04 - Passo"), this);
    m_editGroups.append(step);
    m_homolog = new QCheckBox(
        QStringLiteral("Marque a caixa para avisar que o arquivo enviado será como Homologação"),
        step);
    m_homolog->setObjectName(QStringLiteral("Homolog"));
    connect(m_homolog, &QCheckBox::toggled, this, [this](bool checked) {
        // Outside an edit the box is set back with its signals blocked, so this handler is not
        // entered a second time.
        if (!m_editing) {
            // A browsed record does not change; show what it holds again.
            const QSignalBlocker blocker(m_homolog);
            m_homolog->setChecked(!checked);
            return;
        }
        // The record keeps the flag as the text S or N.
        m_pending.Homolog = checked ? QStringLiteral("S") : QStringLiteral("N");
    });

    auto *layout = new QVBoxLayout(step);
    layout->addWidget(
        new QLabel(joinLines({QStringLiteral("Este passo será para opção do envio de teste de "),
                              QStringLiteral("homologação ou produção. ")}),
                   step));
    layout->addWidget(m_homolog);
    layout->addWidget(
        new QLabel(joinLines({QStringLiteral("Em caso de empresas desenvolvedoras de "),
                              QStringLiteral("softwares entrar em contato com a Quarel-VR, "),
                              QStringLiteral("para enviar arquivos de testes "),
                              QStringLiteral("com o CNS 000000.")}),
                   step));
    layout->addWidget(createSaveButton(step), 0, Qt::AlignLeft);
    return step;
}

QGroupBox *SettingsTab::createModeStep()
{
    auto *step = new QGroupBox(QStringLiteral("05 - Passo"), this);
    auto *layout = new QVBoxLayout(step);
    layout->addWidget(wrappedLabel(
        joinLines(
            {QStringLiteral(
                 "O aplicativo foi criado para a facilitar o envio das informações, como se trata "
                 "de arquivo(s) com tamanho(s) variados exige uma demanda "),
             QStringLiteral("de tempo para o envio e depende muito da conexão da internet para "
                            "isto 02(duas) opções foram criadas:"),
             QString(),
             QStringLiteral("1 - Manual - onde a verificação do envio em tempo real, onde o "
                            "usuário acompanha o envio esperando a confirmação pelo log."),
             QString(),
             QStringLiteral("2 - Automático -  onde o usuário pode gerar seus arquivos nas pastas "
                            "pré configuradas de XML e PDF, e o sistema se encarrega de enviar "),
             QStringLiteral("os lotes deixando o log, para verificação posterior do usuário. ")}),
        step));

    auto *automatic = new QGroupBox(QStringLiteral("Ativar, modo automático"), step);
    m_editGroups.append(automatic);
    m_processo = new QCheckBox(QStringLiteral("Ativar, modo automático"), automatic);
    m_processo->setObjectName(QStringLiteral("Processo"));
    connect(m_processo, &QCheckBox::toggled, this, [this](bool checked) {
        if (!m_editing) {
            const QSignalBlocker blocker(m_processo);
            m_processo->setChecked(!checked);
            return;
        }
        m_pending.Processo = checked;
    });
    auto *automaticLayout = new QVBoxLayout(automatic);
    automaticLayout->addWidget(m_processo);
    automaticLayout->addWidget(createSaveButton(automatic), 0, Qt::AlignLeft);

    auto *parallel = new QGroupBox(QStringLiteral("Envio de multiplos arquivos"), step);
    m_editGroups.append(parallel);
    m_quantUpLoad = new QLineEdit(parallel);
    m_quantUpLoad->setObjectName(QStringLiteral("QuantUpLoad"));
    // Typing is held to the buttons' range too: the send queue starts one FTP connection
    // per unit, and a mistyped 100 would open a hundred.
    m_quantUpLoad->setValidator(new QIntValidator(0, int(maxQuantUpLoad), m_quantUpLoad));
    m_quantUpLoad->setAlignment(Qt::AlignCenter);
    m_quantUpLoad->setMaximumWidth(90);
    QFont large = m_quantUpLoad->font();
    large.setPointSize(large.pointSize() * 2);
    large.setBold(true);
    m_quantUpLoad->setFont(large);

    m_up = new QToolButton(parallel);
    m_up->setArrowType(Qt::UpArrow);
    m_up->setToolTip(QStringLiteral("Aumenta a Qunatidade de Envio de Arquivos "));
    m_down = new QToolButton(parallel);
    m_down->setArrowType(Qt::DownArrow);
    m_down->setToolTip(QStringLiteral("Diminui a Qunatidade de Envio de Arquivos "));
    connect(m_up, &QToolButton::clicked, this, &SettingsTab::SpeedButton1Click);
    connect(m_down, &QToolButton::clicked, this, &SettingsTab::SpeedButton2Click);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_up);
    buttons->addWidget(m_down);
    auto *number = new QHBoxLayout;
    number->addWidget(m_quantUpLoad);
    number->addLayout(buttons);
    number->addStretch();

    auto *observation = wrappedLabel(
        QStringLiteral("Observação: Verifique se o processo não ira consumir toda a sua conexão de "
                       "internet, quando maior a quantidade maior o consumo."),
        parallel);
    observation->setStyleSheet(QStringLiteral("color: red"));

    auto *parallelLayout = new QVBoxLayout(parallel);
    parallelLayout->addWidget(wrappedLabel(
        QStringLiteral("Determine quantos arquivos poderão ser enviados ao mesmo tempo"),
        parallel));
    parallelLayout->addLayout(number);
    parallelLayout->addWidget(observation);
    parallelLayout->addWidget(createSaveButton(parallel), 0, Qt::AlignLeft);

    auto *groups = new QHBoxLayout;
    groups->addWidget(automatic);
    groups->addWidget(parallel, 1);
    layout->addLayout(groups);
    return step;
}

QGroupBox *SettingsTab::createLoginStartGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Inicialização"), this);
    m_loginStartBox
        = new QCheckBox(QStringLiteral("Iniciar o aplicativo ao entrar no sistema"), group);
    m_loginStartBox->setObjectName(QStringLiteral("IniciarComSistema"));
    // Enables or disables the entry immediately. The entry is not part of m_pending, and no save
    // button is needed.
    connect(m_loginStartBox, &QCheckBox::toggled, this, &SettingsTab::changeLoginStart);
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(m_loginStartBox);
    return group;
}

QPushButton *SettingsTab::createSaveButton(QWidget *parent)
{
    // Every save button runs the same post, so saving in one group also stores changes pending in
    // the others.
    auto *button = new QPushButton(QStringLiteral("Salvar alterações"), parent);
    connect(button, &QPushButton::clicked, this, &SettingsTab::actSalvarExecute);
    m_saveButtons.append(button);
    return button;
}

void SettingsTab::showEvent(QShowEvent *event)
{
    // Another screen may have posted the record meanwhile.
    if (!m_editing)
        reload();
    QWidget::showEvent(event);
}

void SettingsTab::onFocusChanged(QWidget *now)
{
    // A null widget means focus left the application. An edit that is already open is kept as it
    // is.
    if (m_editing || !now)
        return;
    for (const QGroupBox *group : std::as_const(m_editGroups))
        if (isInside(now, group)) {
            edit();
            return;
        }
}

void SettingsTab::edit()
{
    // Copies the record only when an edit starts, so later calls keep changes that are already
    // pending.
    if (m_editing)
        return;
    m_pending = m_services.data->parametros();
    m_editing = true;
}

void SettingsTab::reload()
{
    // Drops any pending edit and shows the stored record again.
    m_editing = false;
    m_pending = m_services.data->parametros();
    showRecord(m_pending);
    showLoginStart();
}

void SettingsTab::showRecord(const Parametros &record)
{
    // A store written by another tool may spell its folders with forward slashes.
    m_xmlFolder->setText(QDir::toNativeSeparators(record.CaminhoXml.value_or(QString())));
    m_pdfFolder->setText(QDir::toNativeSeparators(record.CaminhoPdf.value_or(QString())));
    {
        // Blocked so that showing a value is not taken as the office's toggle. Outside an edit,
        // the handler would set the box straight back.
        const QSignalBlocker blocker(m_homolog);
        m_homolog->setChecked(record.Homolog == QStringLiteral("S"));
    }
    {
        const QSignalBlocker blocker(m_processo);
        m_processo->setChecked(record.Processo);
    }
    // An unset count shows as an empty field.
    m_quantUpLoad->setText(record.QuantUpLoad ? QString::number(*record.QuantUpLoad) : QString());
}

void SettingsTab::showLoginStart()
{
    if (!m_loginStartBox)
        return;
    // The entry can also be removed or switched off from the desktop's own settings.
    const QSignalBlocker blocker(m_loginStartBox);
    m_loginStartBox->setChecked(m_services.loginStart->isEnabled());
}

void SettingsTab::changeLoginStart(bool enabled)
{
    LoginStart &entry = *m_services.loginStart;
    // On failure the message holds the entry's location and error text. Either way the box is then
    // reset to the entry's real state, so a failed change unticks or reticks it.
    if (!(enabled ? entry.enable() : entry.disable()))
        m_services.messages->error(
            joinLines({enabled ? QStringLiteral("Não foi possível fazer o aplicativo iniciar ao "
                                                "entrar no sistema.")
                               : QStringLiteral("Não foi possível impedir que o aplicativo "
                                                "inicie ao entrar no sistema."),
                       entry.location(), entry.errorString()}));
    showLoginStart();
}

void SettingsTab::post()
{
    // Opens an edit if none is open, so a save with no earlier focus change still has a full
    // record in m_pending.
    edit();
    const QString kept
        = m_pending.QuantUpLoad ? QString::number(*m_pending.QuantUpLoad) : QString();
    // Example: with 3 stored and the field cleared, the text is not acceptable and differs from 3.
    // The error is shown, 3 is kept, and showRecord below writes it back. A cleared field with no
    // stored count matches the empty kept text and passes without a message.
    if (m_quantUpLoad->hasAcceptableInput()) {
        m_pending.QuantUpLoad = m_quantUpLoad->text().toLongLong();
    } else if (m_quantUpLoad->text() != kept) {
        // The typed number is not taken; the office must learn why the field shows the old
        // value again.
        m_services.messages->error(
            QStringLiteral("A quantidade de arquivos enviados ao mesmo tempo deve ser um número "
                           "de 0 a %1. Foi mantido o valor anterior.")
                .arg(maxQuantUpLoad));
    }

    // Only this tab's columns: the proxy window and the CNS prompt post the same record, and
    // a stale copy of theirs must not overwrite what they stored.
    Parametros record = m_services.data->parametros();
    record.CaminhoXml = m_pending.CaminhoXml;
    record.CaminhoPdf = m_pending.CaminhoPdf;
    record.Homolog = m_pending.Homolog;
    record.Processo = m_pending.Processo;
    record.QuantUpLoad = m_pending.QuantUpLoad;
    try {
        m_services.data->postParametros(record);
    } catch (const DataLayerError &error) {
        // The edit stays open, so that the change can be saved again.
        m_services.messages->error(error.text());
        return;
    }
    // Only a successful post closes the edit and redraws the fields from what was written.
    m_editing = false;
    showRecord(record);
    // Called after every successful save, whether or not Homolog changed.
    if (m_services.homologationChanged)
        m_services.homologationChanged();
}

void SettingsTab::actSalvarExecute()
{
    post();
}

void SettingsTab::actLocXmlExecute()
{
    chooseFolder(&Parametros::CaminhoXml);
}

void SettingsTab::actLocPdfExecute()
{
    chooseFolder(&Parametros::CaminhoPdf);
}

void SettingsTab::chooseFolder(std::optional<QString> Parametros::*column)
{
    edit();
    // The member pointer selects the XML or the PDF column. The dialog opens at the current folder
    // when it exists as a directory, and at the home folder otherwise.
    const QString current = (m_pending.*column).value_or(QString());
    const QString start
        = !current.isEmpty() && QFileInfo(current).isDir() ? current : QDir::homePath();
    if (const std::optional<QString> chosen = m_services.folders->chooseFolder(start)) {
        if (const std::optional<QString> folder = createFolderAfterConfirmation(*chosen))
            m_pending.*column = *folder;
    }
    // Posts even when the dialog was cancelled or the folder refused, which also saves any other
    // change pending on the tab.
    post();
}

std::optional<QString> SettingsTab::createFolderAfterConfirmation(const QString &folder)
{
    // A relative name is resolved against the process's working directory.
    const QString path = QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath());
    if (QFileInfo(path).isDir())
        return path;
    // An existing file with that name is reported, not replaced.
    if (QFileInfo::exists(path)) {
        m_services.messages->error(QStringLiteral("\"%1\" não é uma pasta.").arg(path));
        return std::nullopt;
    }
    if (!m_services.messages->confirmation(
            QStringLiteral("A pasta \"%1\" não existe. Deseja criá-la?").arg(path)))
        return std::nullopt;
    // mkpath also creates any missing parent folders; the returned path is the native absolute
    // one.
    if (!QDir().mkpath(path)) {
        m_services.messages->error(
            QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(path));
        return std::nullopt;
    }
    return path;
}

qint64 SettingsTab::currentQuantUpLoad() const
{
    // A value typed but not saved yet is where the buttons start from.
    if (m_quantUpLoad->hasAcceptableInput())
        return m_quantUpLoad->text().toLongLong();
    // Otherwise takes the pending value during an edit, or else the stored one; an unset count
    // counts as 0.
    const Parametros &record = m_editing ? m_pending : m_services.data->parametros();
    return record.QuantUpLoad.value_or(0);
}

void SettingsTab::stepQuantUpLoad(int delta)
{
    const qint64 value = currentQuantUpLoad();
    // Example: at 10 the up arrow does nothing, and at 0 the down arrow does nothing. From 3, the
    // down arrow writes 2 to both m_pending and the field, and post then takes the acceptable 2
    // and saves it.
    if ((delta > 0 && value >= maxQuantUpLoad) || (delta < 0 && value <= 0))
        return;
    edit();
    m_pending.QuantUpLoad = value + delta;
    m_quantUpLoad->setText(QString::number(value + delta));
    post();
}

void SettingsTab::SpeedButton1Click()
{
    stepQuantUpLoad(+1);
}

void SettingsTab::SpeedButton2Click()
{
    stepQuantUpLoad(-1);
}

} // namespace tramora
