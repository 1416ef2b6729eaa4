#include "platform/LoginStart.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace tramora;

namespace {

// The tests' own entry name, so that nothing of an installed program is touched; under Wine
// the other tests of the run share the prefix's registry.
const QString entryName = QStringLiteral("tramora-tst_loginstart");

#ifdef Q_OS_WIN
const QString programName = QStringLiteral("tramora.exe");
#else
const QString programName = QStringLiteral("tramora");
#endif

// The command the system will run, read back without the class under test: the Exec line of
// the desktop file as written, or the Run value.
std::optional<QString> writtenCommand(const LoginStart &entry)
{
#ifdef Q_OS_WIN
    Q_UNUSED(entry);
    const QSettings run(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
        QSettings::NativeFormat);
    if (!run.contains(entryName))
        return std::nullopt;
    return run.value(entryName).toString();
#else
    QFile file(entry.location());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines)
        if (line.startsWith(QStringLiteral("Exec=")))
            return line.mid(5);
    return QString();
#endif
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(content) == content.size();
}

#ifndef Q_OS_WIN
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
#endif

// A program in its own folder; on Linux a script that leaves the arguments it was started
// with, the program's path first, in the file named by LOGIN_PROBE_OUTPUT.
QString placeProgram(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return QString();
    const QString program = folder + QLatin1Char('/') + programName;
    const QByteArray script = "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > \"$LOGIN_PROBE_OUTPUT\"\n";
    if (!writeFile(program, script)
        || !QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner))
        return QString();
    return program;
}

} // namespace

// The entry the system follows at logon: what it starts, read back as the system reads it,
// and how it follows the program when the unpacked folder moves.
class TestLoginStart final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
#ifndef Q_OS_WIN
        m_config = m_dir->filePath(QStringLiteral("config"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config));
#endif
    }

    void cleanup()
    {
        // The registry outlives the test's folder.
        LoginStart(entryName, QString()).disable();
    }

    void entryStartsTheProgramWithTheLoginArgument_data();
    void entryStartsTheProgramWithTheLoginArgument();
    void disablingRemovesTheEntry();
    void movedProgramIsFollowed_data();
    void movedProgramIsFollowed();
    void entryGoesWhereTheConfigurationFolderIs_data();
    void entryGoesWhereTheConfigurationFolderIs();
    void refusedWriteIsReported();
    void loginArgumentIsRecognised_data();
    void loginArgumentIsRecognised();

private:
    QString folder(const QString &name) const
    {
        return m_dir->filePath(name);
    }

    std::optional<QTemporaryDir> m_dir;
    QString m_config;
};

void TestLoginStart::entryStartsTheProgramWithTheLoginArgument_data()
{
    QTest::addColumn<QString>("folderName");
    // The folder's name as the command spells it.
    QTest::addColumn<QString>("written");
    // GLib looks for the program under its spelling in the file, before it reads %% as a
    // percent sign, and so refuses to start a program whose path holds one; the rules of the
    // desktop entry leave no other spelling.
    QTest::addColumn<bool>("glibStartsIt");

    QTest::newRow("blanks and accents")
        << QStringLiteral("Envio do Cartório") << QStringLiteral("Envio do Cartório") << true;
    QTest::newRow("shell characters")
        << QStringLiteral("it's; a&b (c) #1 ~") << QStringLiteral("it's; a&b (c) #1 ~") << true;
#ifdef Q_OS_WIN
    QTest::newRow("dollar") << QStringLiteral("$HOME") << QStringLiteral("$HOME") << true;
    QTest::newRow("percent sign") << QStringLiteral("100% pronto") << QStringLiteral("100% pronto")
                                  << true;
#else
    // Doubled, or it would be read as a field code.
    QTest::newRow("percent sign") << QStringLiteral("100% pronto") << QStringLiteral("100%% pronto")
                                  << false;
    // Inside the quotes ", `, $ and \ take a backslash, which the file's string escaping
    // doubles once more.
    QTest::newRow("dollar") << QStringLiteral("$HOME") << QStringLiteral("\\\\$HOME") << true;
    QTest::newRow("double quotes")
        << QStringLiteral("a \"b\"") << QStringLiteral("a \\\\\"b\\\\\"") << true;
    QTest::newRow("backquotes") << QStringLiteral("`id`") << QStringLiteral("\\\\`id\\\\`") << true;
    QTest::newRow("backslash") << QStringLiteral("back\\slash")
                               << QStringLiteral("back\\\\\\\\slash") << true;
    QTest::newRow("tab and line break")
        << QStringLiteral("a\tb\nc") << QStringLiteral("a\\tb\\nc") << true;
#endif
}

void TestLoginStart::entryStartsTheProgramWithTheLoginArgument()
{
    QFETCH(QString, folderName);
    QFETCH(QString, written);
    QFETCH(bool, glibStartsIt);

    const QString program = placeProgram(folder(folderName));
    QVERIFY(!program.isEmpty());
    LoginStart entry(entryName, program);
    QVERIFY(!entry.isEnabled());
    QVERIFY2(entry.enable(), qPrintable(entry.errorString()));

    QVERIFY(entry.isEnabled());
    QCOMPARE(entry.startedProgram(), QDir::toNativeSeparators(program));
    const QString separator = QDir::separator();
    QCOMPARE(writtenCommand(entry),
             QLatin1Char('"') + QDir::toNativeSeparators(m_dir->path()) + separator + written
                 + separator + programName + QStringLiteral("\" --login"));

#ifdef Q_OS_WIN
    Q_UNUSED(glibStartsIt);
#else
    QProcess validator;
    validator.start(QStringLiteral("desktop-file-validate"), {entry.location()});
    QVERIFY2(validator.waitForFinished(), "desktop-file-validate is missing (desktop-file-utils)");
    QVERIFY2(validator.exitStatus() == QProcess::NormalExit && validator.exitCode() == 0,
             validator.readAllStandardOutput().constData());

    if (!glibStartsIt)
        return;
    // A desktop's own launcher starts the program with exactly its path and the argument.
    const QString output = m_dir->filePath(QStringLiteral("arguments"));
    QProcess launcher;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LOGIN_PROBE_OUTPUT"), output);
    launcher.setProcessEnvironment(environment);
    launcher.start(QStringLiteral("gio"), {QStringLiteral("launch"), entry.location()});
    QVERIFY2(launcher.waitForFinished(), "gio is missing (libglib2.0-bin)");
    QCOMPARE(launcher.exitCode(), 0);
    QTRY_COMPARE(contentOf(output),
                 (program + QChar(0) + QStringLiteral("--login") + QChar(0)).toUtf8());
#endif
}

void TestLoginStart::disablingRemovesTheEntry()
{
    const QString program = placeProgram(folder(QStringLiteral("Envio")));
    LoginStart entry(entryName, program);
    QVERIFY(entry.enable());
    QVERIFY(writtenCommand(entry).has_value());

    QVERIFY2(entry.disable(), qPrintable(entry.errorString()));
    QCOMPARE(writtenCommand(entry), std::nullopt);
    QVERIFY(!entry.isEnabled());
    QCOMPARE(entry.startedProgram(), QString());
    // Nothing left to remove is no failure.
    QVERIFY(entry.disable());
}

void TestLoginStart::movedProgramIsFollowed_data()
{
    QTest::addColumn<QString>("writtenFor");
    QTest::addColumn<bool>("hidden");
    // The program the entry starts afterwards; empty for none.
    QTest::addColumn<QString>("startedAfterwards");

    QTest::newRow("folder moved") << QStringLiteral("old") << false << QStringLiteral("new");
    QTest::newRow("folder in place") << QStringLiteral("new") << false << QStringLiteral("new");
    QTest::newRow("no entry") << QString() << false << QString();
#ifndef Q_OS_WIN
    // Switched off in the desktop's settings: the user's choice stays.
    QTest::newRow("hidden entry") << QStringLiteral("old") << true << QString();
#endif
}

void TestLoginStart::movedProgramIsFollowed()
{
    QFETCH(QString, writtenFor);
    QFETCH(bool, hidden);
    QFETCH(QString, startedAfterwards);

    const QString moved = placeProgram(folder(QStringLiteral("new")));
    if (!writtenFor.isEmpty()) {
        LoginStart before(entryName, placeProgram(folder(writtenFor)));
        QVERIFY(before.enable());
        if (hidden) {
            QFile file(before.location());
            QVERIFY(file.open(QIODevice::Append));
            file.write("Hidden=true\n");
        }
    }

    LoginStart entry(entryName, moved);
    QVERIFY2(entry.followProgram(), qPrintable(entry.errorString()));
    QCOMPARE(entry.isEnabled(), !startedAfterwards.isEmpty());
    if (startedAfterwards.isEmpty()) {
        QCOMPARE(writtenCommand(entry).has_value(), hidden);
    } else {
        const QString expected
            = QDir::toNativeSeparators(folder(startedAfterwards) + QLatin1Char('/') + programName);
        QCOMPARE(entry.startedProgram(), expected);
        QCOMPARE(writtenCommand(entry), QLatin1Char('"') + expected + QStringLiteral("\" --login"));
    }
}

void TestLoginStart::entryGoesWhereTheConfigurationFolderIs_data()
{
    QTest::addColumn<QString>("configHome");
    QTest::addColumn<QString>("expectedFolder");

    QTest::newRow("configured") << QStringLiteral("xdg") << QStringLiteral("xdg/autostart");
    // A relative setting is invalid and left aside.
    QTest::newRow("relative") << QStringLiteral("./xdg")
                              << QStringLiteral("home/.config/autostart");
    QTest::newRow("unset") << QString() << QStringLiteral("home/.config/autostart");
}

void TestLoginStart::entryGoesWhereTheConfigurationFolderIs()
{
#ifdef Q_OS_WIN
    QSKIP("Windows keeps the entry in the registry");
#else
    QFETCH(QString, configHome);
    QFETCH(QString, expectedFolder);

    const QByteArray home = qgetenv("HOME");
    const auto restore = qScopeGuard([&] { qputenv("HOME", home); });
    qputenv("HOME", QFile::encodeName(folder(QStringLiteral("home"))));
    if (configHome.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME",
                QFile::encodeName(configHome.startsWith(QLatin1Char('.')) ? configHome
                                                                          : folder(configHome)));

    LoginStart entry(entryName, placeProgram(folder(QStringLiteral("Envio"))));
    QVERIFY2(entry.enable(), qPrintable(entry.errorString()));
    const QString expected
        = folder(expectedFolder) + QLatin1Char('/') + entryName + QStringLiteral(".desktop");
    QCOMPARE(entry.location(), expected);
    QVERIFY(QFile::exists(expected));
    QVERIFY(entry.disable());
    QVERIFY(!QFile::exists(expected));
#endif
}

void TestLoginStart::refusedWriteIsReported()
{
#ifdef Q_OS_WIN
    QSKIP("nothing refuses a write to the user's own Run key under Wine");
#else
    // Where the autostart folder should be there is a file.
    QVERIFY(writeFile(m_config, "not a folder"));
    LoginStart entry(entryName, placeProgram(folder(QStringLiteral("Envio"))));
    QVERIFY(!entry.enable());
    QVERIFY(!entry.errorString().isEmpty());
    QVERIFY(!entry.isEnabled());
#endif
}

void TestLoginStart::loginArgumentIsRecognised_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("atLogin");

    QTest::newRow("by hand") << QStringList{QStringLiteral("tramora")} << false;
    QTest::newRow("at login") << QStringList{QStringLiteral("tramora"), QStringLiteral("--login")}
                              << true;
    QTest::newRow("among others") << QStringList{
        QStringLiteral("tramora"), QStringLiteral("--style"), QStringLiteral("fusion"),
        QStringLiteral("--login")} << true;
    QTest::newRow("program so named")
        << QStringList{QStringLiteral("--login"), QStringLiteral("x")} << false;
    QTest::newRow("with a value") << QStringList{QStringLiteral("tramora"),
                                                 QStringLiteral("--login=no")}
                                  << false;
}

void TestLoginStart::loginArgumentIsRecognised()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, atLogin);
    QCOMPARE(startedAtLogin(arguments), atLogin);
}

QTEST_GUILESS_MAIN(TestLoginStart)
#include "tst_loginstart.moc"
