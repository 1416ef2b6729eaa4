/*
 * Tests the settings tab and the proxy window against a DataModule kept in a temporary folder.
 * They cover when edits reach the stored Parametros record, how folder choices and the login start
 * entry are handled, and how proxy fields, methods and clearing behave. Fixture posts a known
 * record before building the SettingsTab: a CNS, plus XML and PDF folders that exist. Its stored()
 * rereads the file, so checks see what was written rather than what the module holds.
 * AnsweringFolderDialog and RecordingMessageBoxes answer with preset choices and record what was
 * asked. The fixture's destructor disables the login start entry named for this test.
 */
#include "ProxyActions.h"
#include "ProxyWindow.h"
#include "QtFolderDialog.h"
#include "SettingsTab.h"
#include "TestSupport.h"

#include "common/FolderDialog.h"
#include "platform/LoginStart.h"
#include "store/DataModule.h"
#include "transmission/FtpProxyRoute.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace tramora;

namespace {

// Answers the folder dialog with what the test chose and remembers where it opened.
class AnsweringFolderDialog final : public FolderDialog
{
public:
    // Each call records its start folder so a test can check where the dialog opened. It returns
    // the preset answer, where nullopt means cancelled.
    std::optional<QString> chooseFolder(const QString &startFolder) override
    {
        startFolders << startFolder;
        return answer;
    }

    std::optional<QString> answer;
    QStringList startFolders;
};

// A store in a temporary folder with the settings tab over it.
struct Fixture
{
    QTemporaryDir folder;
    test::RecordingMessageBoxes messages;
    test::FixedClock clock;
    AnsweringFolderDialog folders;
    // Declared after folder, messages and clock, so all three exist when the module is built from
    // them.
    DataModule data{{folder.path(), QStringLiteral("CARTORIO-01")}, messages, clock};
    int noticeUpdates = 0;
    // The entry lives in the test's folder; under Wine it is a value of its own in the
    // session's registry, removed with the fixture.
    LoginStart loginStart{QStringLiteral("tramora-tst_settings"),
                          path(QStringLiteral("Programa/tramora.exe"))};
    // Held by pointer so the tab is built only after the record is posted in the constructor body.
    std::unique_ptr<SettingsTab> tab;

    explicit Fixture(const std::function<void(Parametros &)> &edit = {})
    {
#ifndef Q_OS_WIN
        // Pointing XDG_CONFIG_HOME into the temporary folder keeps the autostart file out of the
        // user's own configuration. It is set before the tab is built.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("config"))));
#endif
        data.DataModuleCreate();
        Parametros record = data.parametros();
        record.Cns = QStringLiteral("123456");
        record.CaminhoXml = path(QStringLiteral("XML"));
        record.CaminhoPdf = path(QStringLiteral("PDF"));
        // Both folders are created, so the folder chooser starts in them unless a test deletes
        // one.
        QDir().mkpath(*record.CaminhoXml);
        QDir().mkpath(*record.CaminhoPdf);
        // edit runs last, so it can override any value set above before the record is posted.
        if (edit)
            edit(record);
        data.postParametros(record);
        // The lambda counts calls, letting tests see how often the tab asks for the notice to be
        // repainted.
        tab = std::make_unique<SettingsTab>(SettingsTab::Services{
            &data, &messages, &folders, [this] { ++noticeUpdates; }, &loginStart});
    }
    ~Fixture()
    {
        // Removes any login start entry the tests wrote, so nothing outlasts the run.
        loginStart.disable();
    }
    Fixture(const Fixture &) = delete;
    Fixture &operator=(const Fixture &) = delete;

    QString path(const QString &relative) const
    {
        // Native separators let expected paths compare equal to what the tab shows and stores.
        return QDir::toNativeSeparators(folder.filePath(relative));
    }
    // What the file holds, not what the module remembers.
    Parametros stored()
    {
        return data.reloadParametros();
    }
};

void setProxy(Parametros &record)
{
    record.Host = QStringLiteral("proxy.cartorio.local");
    record.Porta = QStringLiteral("3128");
    record.Usuario = QStringLiteral("escrevente");
    record.Senha = QStringLiteral("s3gr3d0");
    // Tipo 8 is the list position the clearing test expects the window to show while the proxy is
    // kept.
    record.Tipo = QStringLiteral("8");
}

} // namespace

class TestSettings final : public QObject
{
    Q_OBJECT

private slots:
    void quantUpLoadButtonsStayBetweenZeroAndTen_data();
    void quantUpLoadButtonsStayBetweenZeroAndTen();
    void typedQuantUpLoadIsStoredOnSave_data();
    void typedQuantUpLoadIsStoredOnSave();
    void saveStoresTheChecksAndRepaintsTheNotice();
    void browsedRecordDoesNotChange();
    void folderChooser_data();
    void folderChooser();
    void savingKeepsWhatOtherScreensStored();
    void folderDialogCreatesNoFolderUnasked();
    void loginStartBoxWritesAndRemovesTheEntry();
    void loginStartBoxShowsTheSystemsEntry();
    void refusedLoginStartIsExplained();

    void clearingTheProxyAsksFirst_data();
    void clearingTheProxyAsksFirst();
    void passwordIsMasked();
    void leavingTheMethodListStoresItsPosition();
    void unreadableTipoShowsNoEntry();
    void unsupportedMethodIsNoticed_data();
    void unsupportedMethodIsNoticed();
    void closingTheWindowDropsAnUnsavedEdit();
};

void TestSettings::quantUpLoadButtonsStayBetweenZeroAndTen_data()
{
    QTest::addColumn<std::optional<qint64>>("start");
    QTest::addColumn<int>("ups");
    QTest::addColumn<int>("downs");
    QTest::addColumn<qint64>("expected");

    // Eleven presses from 3 stop at 10; the up button never goes past ten.
    QTest::newRow("eleven ups from 3") << std::optional<qint64>(3) << 11 << 0 << qint64(10);
    QTest::newRow("two downs from 1") << std::optional<qint64>(1) << 0 << 2 << qint64(0);
    QTest::newRow("up from 0") << std::optional<qint64>(0) << 1 << 0 << qint64(1);
    QTest::newRow("down from 10") << std::optional<qint64>(10) << 0 << 1 << qint64(9);
    // A NULL count is treated as 0, so one press gives 1.
    QTest::newRow("up from NULL") << std::optional<qint64>() << 1 << 0 << qint64(1);
    // A stored 15 above the range steps down by one to 14; it is not clamped first.
    QTest::newRow("down from an older 15") << std::optional<qint64>(15) << 0 << 1 << qint64(14);
}

void TestSettings::quantUpLoadButtonsStayBetweenZeroAndTen()
{
    QFETCH(std::optional<qint64>, start);
    QFETCH(int, ups);
    QFETCH(int, downs);
    QFETCH(qint64, expected);
    Fixture fixture([&](Parametros &record) { record.QuantUpLoad = start; });

    for (int i = 0; i < ups; ++i)
        fixture.tab->upButton()->click();
    for (int i = 0; i < downs; ++i)
        fixture.tab->downButton()->click();

    // Each press is stored at once, with no save button pressed.
    QCOMPARE(fixture.stored().QuantUpLoad, std::optional<qint64>(expected));
    QCOMPARE(fixture.tab->quantUpLoadField()->text(), QString::number(expected));
    // The buttons do not enter edit mode, so no save is pending afterwards.
    QVERIFY(!fixture.tab->isEditing());
}

void TestSettings::typedQuantUpLoadIsStoredOnSave_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<bool>("told");

    QTest::newRow("within the range") << QStringLiteral("7") << qint64(7) << false;
    QTest::newRow("zero") << QStringLiteral("0") << qint64(0) << false;
    // Above ten is not taken: the stored value stays, shows again, and the office is told why;
    // a sign is not typed.
    QTest::newRow("above ten") << QStringLiteral("15") << qint64(3) << true;
    // An empty field is refused like an out-of-range one: 3 is kept and the error is shown.
    QTest::newRow("nothing") << QString() << qint64(3) << true;
    // Only the 2 of -2 reaches the field, so 2 is stored without a message.
    QTest::newRow("negative") << QStringLiteral("-2") << qint64(2) << false;
}

void TestSettings::typedQuantUpLoadIsStoredOnSave()
{
    QFETCH(QString, typed);
    QFETCH(qint64, expected);
    QFETCH(bool, told);
    Fixture fixture;

    fixture.tab->edit();
    QLineEdit *field = fixture.tab->quantUpLoadField();
    field->clear();
    QTest::keyClicks(field, typed);
    // Typing alone writes nothing; the file still holds 3 until a save button is clicked.
    QCOMPARE(fixture.stored().QuantUpLoad, std::optional<qint64>(3));
    fixture.tab->saveButtons().constLast()->click();

    QCOMPARE(fixture.stored().QuantUpLoad, std::optional<qint64>(expected));
    QCOMPARE(field->text(), QString::number(expected));
    const QStringList outOfRange{
        QStringLiteral("A quantidade de arquivos enviados ao mesmo tempo deve ser um número de 0 "
                       "a 10. Foi mantido o valor anterior.")};
    QCOMPARE(fixture.messages.texts(), told ? outOfRange : QStringList());
    if (told)
        QCOMPARE(fixture.messages.shown().front().kind, test::RecordingMessageBoxes::Shown::Error);
}

void TestSettings::saveStoresTheChecksAndRepaintsTheNotice()
{
    Fixture fixture;
    // The tab offers three save buttons. Below, the first and the second are each shown to save.
    QCOMPARE(fixture.tab->saveButtons().size(), 3);

    fixture.tab->edit();
    fixture.tab->homologBox()->setChecked(true);
    fixture.tab->processoBox()->setChecked(true);
    // Before saving, the file still holds N for Homolog, because checking a box only changes the
    // pending edit.
    QCOMPARE(fixture.stored().Homolog, std::optional<QString>(QStringLiteral("N")));
    fixture.tab->saveButtons().constFirst()->click();

    Parametros stored = fixture.stored();
    QCOMPARE(stored.Homolog, std::optional<QString>(QStringLiteral("S")));
    QVERIFY(stored.Processo);
    // Each save asks once for the notice to be repainted, as counted by the fixture's callback.
    QCOMPARE(fixture.noticeUpdates, 1);

    fixture.tab->edit();
    fixture.tab->homologBox()->setChecked(false);
    fixture.tab->saveButtons().at(1)->click();
    QCOMPARE(fixture.stored().Homolog, std::optional<QString>(QStringLiteral("N")));
    QCOMPARE(fixture.noticeUpdates, 2);
}

void TestSettings::browsedRecordDoesNotChange()
{
    Fixture fixture;
    QVERIFY(!fixture.tab->isEditing());

    // Outside edit mode the boxes refuse changes even from code, so both stay unchecked.
    fixture.tab->homologBox()->setChecked(true);
    fixture.tab->processoBox()->setChecked(true);

    QVERIFY(!fixture.tab->homologBox()->isChecked());
    QVERIFY(!fixture.tab->processoBox()->isChecked());
    // Saving with no edit under way leaves the stored record as it was.
    fixture.tab->actSalvarExecute();
    QCOMPARE(fixture.stored().Homolog, std::optional<QString>(QStringLiteral("N")));
    QVERIFY(!fixture.stored().Processo);
}

void TestSettings::folderChooser_data()
{
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<bool>("storedExists");
    QTest::addColumn<QString>("answer"); // relative to the temporary folder; empty: cancelled
    QTest::addColumn<bool>("answerExists");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("changed");

    // Each case runs for both the XML and the PDF folder, with the column named in the row name.
    for (const bool pdf : {false, true}) {
        const QByteArray column = pdf ? "CaminhoPdf: " : "CaminhoXml: ";
        QTest::newRow(column + "existing folder chosen")
            << pdf << true << QStringLiteral("Outra") << true << false << true;
        QTest::newRow(column + "cancelled") << pdf << true << QString() << false << false << false;
        QTest::newRow(column + "missing stored folder starts at home")
            << pdf << false << QStringLiteral("Outra") << true << false << true;
        QTest::newRow(column + "new folder, creation confirmed")
            << pdf << true << QStringLiteral("Nova/Sub") << false << true << true;
        QTest::newRow(column + "new folder, creation declined")
            << pdf << true << QStringLiteral("Nova/Sub") << false << false << false;
    }
}

void TestSettings::folderChooser()
{
    QFETCH(bool, pdf);
    QFETCH(bool, storedExists);
    QFETCH(QString, answer);
    QFETCH(bool, answerExists);
    QFETCH(bool, confirm);
    QFETCH(bool, changed);
    Fixture fixture;
    // A pointer to member selects which path column the rest of the test reads and compares.
    const auto column = pdf ? &Parametros::CaminhoPdf : &Parametros::CaminhoXml;
    const QString before = *(fixture.data.parametros().*column);
    if (!storedExists)
        QVERIFY(QDir(before).removeRecursively());
    const QString chosen = answer.isEmpty() ? QString() : fixture.path(answer);
    if (!chosen.isEmpty() && answerExists)
        QDir().mkpath(chosen);
    // An empty answer becomes nullopt, which the tab treats as cancelled.
    fixture.folders.answer = chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
    // Only a folder that does not exist yet triggers a confirmation; this sets the answer given to
    // it.
    fixture.messages.answerConfirmationsWith(confirm);

    // A pending change elsewhere on the tab shows that the record is posted in every case.
    fixture.tab->edit();
    fixture.tab->homologBox()->setChecked(true);
    if (pdf)
        fixture.tab->locPdfButton()->click();
    else
        fixture.tab->locXmlButton()->click();

    // The dialog opens exactly once: at the stored folder if it exists, otherwise at home.
    QCOMPARE(fixture.folders.startFolders, QStringList{storedExists ? before : QDir::homePath()});
    const Parametros stored = fixture.stored();
    QCOMPARE(stored.*column, std::optional<QString>(changed ? chosen : before));
    QCOMPARE(stored.Homolog, std::optional<QString>(QStringLiteral("S")));
    QCOMPARE((pdf ? fixture.tab->pdfFolderField() : fixture.tab->xmlFolderField())->text(),
             changed ? chosen : before);

    // A confirmation is shown only when the chosen folder does not exist yet.
    const bool asked = !chosen.isEmpty() && !answerExists;
    QCOMPARE(fixture.messages.shown().size(), size_t(asked ? 1 : 0));
    if (asked) {
        QCOMPARE(fixture.messages.shown().front().kind,
                 test::RecordingMessageBoxes::Shown::Confirmation);
        QVERIFY(fixture.messages.shown().front().text.contains(chosen));
        // The folder exists afterwards exactly when creation was confirmed, so declining creates
        // nothing.
        QCOMPARE(QFileInfo(chosen).isDir(), confirm);
    }
}

void TestSettings::savingKeepsWhatOtherScreensStored()
{
    Fixture fixture;
    fixture.tab->edit();
    fixture.tab->processoBox()->setChecked(true);

    // The proxy window and the CNS prompt post the same record while the tab is editing.
    ProxyWindow proxy(fixture.data, fixture.messages);
    proxy.edit();
    proxy.hostField()->setText(QStringLiteral("proxy.cartorio.local"));
    // post writes the host through the shared DataModule before the tab saves its own edit.
    QVERIFY(proxy.post());
    Parametros record = fixture.data.parametros();
    record.Cns = QStringLiteral("654321");
    fixture.data.postParametros(record);

    // Saving the tab must keep the host and CNS posted meanwhile, alongside its own pending
    // Processo, rather than overwrite them with its older copy.
    fixture.tab->actSalvarExecute();

    const Parametros stored = fixture.stored();
    QVERIFY(stored.Processo);
    QCOMPARE(stored.Host, std::optional<QString>(QStringLiteral("proxy.cartorio.local")));
    QCOMPARE(stored.Cns, std::optional<QString>(QStringLiteral("654321")));
}

void TestSettings::folderDialogCreatesNoFolderUnasked()
{
    QTemporaryDir start;
    QtFolderDialog dialog;
    bool inspected = false;
    // The zero-delay timer fires once the modal dialog's event loop runs, so the lambda can
    // inspect the dialog while chooseFolder blocks.
    QTimer::singleShot(0, [&] {
        auto *shown = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(shown);
        // The guard rejects the dialog even when a QVERIFY returns early from the lambda, so
        // chooseFolder always returns.
        const auto close = qScopeGuard([shown] { shown->reject(); });
        // A new folder is typed in, and the settings ask before creating it; nothing in the
        // dialog itself may create one (its context menu follows the button).
        QVERIFY(shown->testOption(QFileDialog::ReadOnly));
        int newFolderButtons = 0;
        for (const QAbstractButton *button : shown->findChildren<QAbstractButton *>()) {
            if (button->objectName() == QLatin1String("newFolderButton")) {
                ++newFolderButtons;
                QVERIFY(!button->isEnabled());
            }
        }
        // Exactly one button carries that object name, and it is disabled.
        QCOMPARE(newFolderButtons, 1);
        inspected = true;
    });
    // Rejecting the dialog makes chooseFolder return nullopt.
    QCOMPARE(dialog.chooseFolder(start.path()), std::nullopt);
    QVERIFY(inspected);
    // The start folder stays empty, so opening and closing the dialog created nothing.
    QCOMPARE(QDir(start.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestSettings::loginStartBoxWritesAndRemovesTheEntry()
{
    Fixture fixture;
    QCheckBox *box = fixture.tab->loginStartBox();
    QVERIFY(box);
    QVERIFY(!box->isChecked());
    // Read as the next start of the program reads it.
    const LoginStart system(QStringLiteral("tramora-tst_settings"), QString());

    // No column of the record: a browsed record takes the click at once.
    box->click();
    // Right after the click, with no save, the box is checked and the system entry is enabled with
    // the fixture's program path.
    QVERIFY(box->isChecked());
    QVERIFY(system.isEnabled());
    QCOMPARE(system.startedProgram(), fixture.path(QStringLiteral("Programa/tramora.exe")));
#ifndef Q_OS_WIN
    // Outside Windows the entry is a .desktop file in the autostart folder under the configuration
    // folder the fixture set.
    QVERIFY(QFile::exists(
        fixture.folder.filePath(QStringLiteral("config/autostart/tramora-tst_settings.desktop"))));
#endif
    QVERIFY(!fixture.tab->isEditing());

    box->click();
    QVERIFY(!box->isChecked());
    QVERIFY(!system.isEnabled());
    // Turning the entry on and then off shows no messages.
    QCOMPARE(fixture.messages.texts(), QStringList());
}

void TestSettings::loginStartBoxShowsTheSystemsEntry()
{
    Fixture fixture;
    LoginStart elsewhere(QStringLiteral("tramora-tst_settings"),
                         fixture.path(QStringLiteral("Antiga/tramora.exe")));
    // An entry written by another LoginStart with a different program path still checks the box,
    // so the box follows the system's entry.
    QVERIFY(elsewhere.enable());
    fixture.tab->show();
    QVERIFY(fixture.tab->loginStartBox()->isChecked());

    // Switched off from outside while the tab was hidden.
    fixture.tab->hide();
    QVERIFY(elsewhere.disable());
    // Showing the tab again rereads the entry, so a change made while it was hidden shows.
    fixture.tab->show();
    QVERIFY(!fixture.tab->loginStartBox()->isChecked());
}

void TestSettings::refusedLoginStartIsExplained()
{
#ifdef Q_OS_WIN
    QSKIP("nothing refuses a write to the user's own Run key under Wine");
#else
    Fixture fixture;
    // Where the configuration folder should be there is a file.
    QFile blocker(fixture.path(QStringLiteral("config")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    fixture.tab->loginStartBox()->click();
    QVERIFY(!fixture.tab->loginStartBox()->isChecked());
    QCOMPARE(fixture.messages.shown().size(), size_t(1));
    QCOMPARE(fixture.messages.shown().front().kind, test::RecordingMessageBoxes::Shown::Error);
    const QStringList lines = fixture.messages.shown().front().text.split(QLatin1Char('\n'));
    // The error has three lines: a fixed sentence, the entry's location and a non-empty reason.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0),
             QStringLiteral("Não foi possível fazer o aplicativo iniciar ao entrar no sistema."));
    QCOMPARE(lines.at(1), fixture.loginStart.location());
    QVERIFY(!lines.at(2).isEmpty());
#endif
}

void TestSettings::clearingTheProxyAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestSettings::clearingTheProxyAsksFirst()
{
    QFETCH(bool, yes);
    Fixture fixture(setProxy);
    const Parametros before = fixture.data.parametros();
    // ProxyActions keeps one window and returns the same pointer on every call.
    ProxyActions actions(fixture.data, fixture.messages, fixture.tab.get());
    ProxyWindow *window = actions.window();
    QCOMPARE(actions.window(), window);
    QCOMPARE(window->hostField()->text(), *before.Host);
    fixture.messages.answerConfirmationsWith(yes);

    actions.actResetProxyExecute();

    QCOMPARE(fixture.messages.texts(),
             QStringList{QStringLiteral("Tem CERTEZA que deseja limpar as Configurações de Proxi "
                                        "para envio dos Dados para OLU?")});
    QCOMPARE(fixture.messages.shown().front().kind,
             test::RecordingMessageBoxes::Shown::Confirmation);
    Parametros expected = before;
    // Only a yes clears the five proxy columns; a no leaves the record as it was.
    if (yes) {
        expected.Host.reset();
        expected.Porta.reset();
        expected.Usuario.reset();
        expected.Senha.reset();
        expected.Tipo.reset();
    }
    QCOMPARE(fixture.stored(), expected);
    // The kept window shows what is stored now.
    QCOMPARE(window->hostField()->text(), expected.Host.value_or(QString()));
    // A cleared Tipo selects no list entry (index -1). A kept one shows index 8, as setProxy
    // stored it.
    QCOMPARE(window->tipoList()->currentIndex(), yes ? -1 : 8);
}

void TestSettings::passwordIsMasked()
{
    Fixture fixture;
    ProxyWindow window(fixture.data, fixture.messages);
    QCOMPARE(window.windowTitle(), QStringLiteral("Olu envio - Configura proxy"));

    // The space inside the password is kept, and typing puts the window into edit mode without a
    // call to edit.
    QTest::keyClicks(window.senhaField(), QStringLiteral("s3 gr3d0"));
    QVERIFY(window.isEditing());
    // Eight typed characters show as eight asterisks.
    QCOMPARE(window.senhaField()->displayText(), QStringLiteral("********"));
    QVERIFY(window.post());

    QCOMPARE(fixture.stored().Senha, std::optional<QString>(QStringLiteral("s3 gr3d0")));
}

void TestSettings::leavingTheMethodListStoresItsPosition()
{
    Fixture fixture;
    ProxyWindow window(fixture.data, fixture.messages);
    // The list holds ten methods. The last text ends with a space, and it is compared as it
    // stands.
    QCOMPARE(window.tipoList()->count(), 10);
    QCOMPARE(window.tipoList()->itemText(9), QStringLiteral("fpcmCustomProxy "));

    // Outside edit mode nothing is taken from the list.
    window.tipoList()->setCurrentIndex(2);
    // Without edit mode the exit handler takes nothing from the list, and cancel then leaves Tipo
    // unset.
    window.DBComboBox1Exit();
    window.cancel();
    QCOMPARE(fixture.stored().Tipo, std::nullopt);

    window.edit();
    window.tipoList()->setCurrentText(QStringLiteral("fpcmSite"));
    window.DBComboBox1Exit();
    QVERIFY(window.post());
    // The list position is stored as text, not the entry's name: fpcmSite is entry 2.
    QCOMPARE(fixture.stored().Tipo, std::optional<QString>(QStringLiteral("2")));

    window.edit();
    window.tipoList()->setCurrentIndex(-1);
    window.DBComboBox1Exit();
    QVERIFY(window.post());
    // No selection stores the text -1 rather than clearing Tipo.
    QCOMPARE(fixture.stored().Tipo, std::optional<QString>(QStringLiteral("-1")));
}

void TestSettings::unreadableTipoShowsNoEntry()
{
    // A Tipo that is not a number selects no entry and raises no message.
    Fixture fixture([](Parametros &record) { record.Tipo = QStringLiteral("fpcmSite"); });
    ProxyWindow window(fixture.data, fixture.messages);

    QCOMPARE(window.tipoList()->currentIndex(), -1);
    QVERIFY(fixture.messages.shown().empty());
}

void TestSettings::unsupportedMethodIsNoticed_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("porta");
    QTest::addColumn<bool>("noticed");

    // Each of the ten methods is tried with and without a host. The notice is expected exactly for
    // the methods that isFtpProxyMethodSupported rejects.
    for (int method = 0; method < 10; ++method) {
        const QByteArray name = ProxyWindow::proxyMethods().at(method).toUtf8();
        QTest::newRow(name + " without a host")
            << method << QString() << QString() << !isFtpProxyMethodSupported(method);
        QTest::newRow(name + " with a host")
            << method << QStringLiteral("proxy") << QStringLiteral("3128")
            << !isFtpProxyMethodSupported(method);
    }
    // Method 8 also shows the notice when the port is not a number.
    QTest::newRow("tunnel with a bad port")
        << 8 << QStringLiteral("proxy") << QStringLiteral("31a8") << true;
    // With no method, the notice depends on the host: hidden without one, shown with one.
    QTest::newRow("no method, no host") << -1 << QString() << QString() << false;
    QTest::newRow("no method, a host") << -1 << QStringLiteral("proxy") << QString() << true;
}

void TestSettings::unsupportedMethodIsNoticed()
{
    QFETCH(int, method);
    QFETCH(QString, host);
    QFETCH(QString, porta);
    QFETCH(bool, noticed);
    Fixture fixture;
    ProxyWindow window(fixture.data, fixture.messages);
    QVERIFY(window.methodNotice()->isHidden());

    window.edit();
    window.hostField()->setText(host);
    window.portaField()->setText(porta);
    window.tipoList()->setCurrentIndex(method);

    QCOMPARE(!window.methodNotice()->isHidden(), noticed);
    if (noticed) {
        // The expected text comes from FtpProxyRoute::resolve on the same values. An empty host is
        // replaced by proxy, and Tipo stays unset when there is no method.
        FtpProxySettings proxy;
        proxy.Host = host.isEmpty() ? QStringLiteral("proxy") : host;
        proxy.Porta = porta;
        if (method >= 0)
            proxy.Tipo = QString::number(method);
        QCOMPARE(window.methodNotice()->text(), FtpProxyRoute::resolve(proxy).reason);
        QVERIFY(!window.methodNotice()->text().isEmpty());
    }
}

void TestSettings::closingTheWindowDropsAnUnsavedEdit()
{
    Fixture fixture(setProxy);
    ProxyActions actions(fixture.data, fixture.messages, nullptr);
    // The timer fires inside the dialog loop that actConfigProxyExecute starts. It types into the
    // host field, then rejects the window.
    QTimer::singleShot(0, actions.window(), [&actions] {
        QTest::keyClicks(actions.window()->hostField(), QStringLiteral("x"));
        QVERIFY(actions.window()->isEditing());
        actions.window()->reject();
    });

    actions.actConfigProxyExecute();

    // Rejecting drops the edit: the window leaves edit mode, shows the stored host again, and the
    // file keeps that host.
    QVERIFY(!actions.window()->isEditing());
    QCOMPARE(actions.window()->hostField()->text(), QStringLiteral("proxy.cartorio.local"));
    QCOMPARE(fixture.stored().Host, std::optional<QString>(QStringLiteral("proxy.cartorio.local")));
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
