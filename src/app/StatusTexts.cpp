/*
 * Builds the texts of the status bar: fixed sample texts for the design view, and the real date,
 * version, user and countdown texts. Each real text ends in three blanks, and the countdown ends
 * in eight, so neighbouring panels do not touch.
 */
#include "StatusTexts.h"

namespace tramora::StatusTexts {

namespace {

const QString trailing = QStringLiteral("   ");
const QString eightBlanks = QString(8, QLatin1Char(' '));

} // namespace

QString makerLabel()
{
    return QStringLiteral("Quarel-VR");
}

QString dateDesign()
{
    return QStringLiteral("Data: dd/mm/aaaa");
}

QString versionDesign()
{
    return QStringLiteral("Versão: xx.xx.xx.xx      ");
}

QString webVersionDesign()
{
    return QStringLiteral("Versão Web: xx.xx.xx.xx     ");
}

QString userDesign()
{
    return QStringLiteral("Usuário:");
}

QString countdownDesign()
{
    return QStringLiteral("Status") + QString(10, QLatin1Char(' '));
}

// Day/month/year as the offices read dates, whatever locale the machine was set up with.
QString date(const QDate &today)
{
    // The blanks come from the trailing constant, so every real text carries the same three.
    return QStringLiteral("Data: ") + today.toString(QStringLiteral("dd/MM/yyyy")) + trailing;
}

QString version(const QString &running)
{
    return QStringLiteral("Versão: ") + running + trailing;
}

QString webVersion(const QString &lVersion)
{
    // An empty version is shown as zeros rather than left blank after the colon.
    if (lVersion.isEmpty())
        return QStringLiteral("Versão OLU: 0.0.0.0   ");
    return QStringLiteral("Versão OLU: ") + lVersion + trailing;
}

QString user(const QString &name)
{
    // An empty name gives the not-identified text in place of an empty user.
    if (name.isEmpty())
        return QStringLiteral("Usuário: não foi identificado   ");
    return QStringLiteral("Usuário: ") + name + trailing;
}

QString countdown(const QDate &limit, const QDateTime &now, const QString &standardVersion)
{
    // The switch is by calendar date, so all of the effective day itself still takes the countdown
    // branch.
    if (now.date() > limit)
        return QStringLiteral("Já está em vigor a VERSÃO ") + standardVersion + eightBlanks;
    // Whole days, cut towards zero: the effective day itself counts 0, not -1.
    const qint64 days = now.secsTo(limit.startOfDay()) / (24 * 60 * 60);
    return QStringLiteral("ATENÇÃO - Falta(m) ") + QString::number(days)
        + QStringLiteral(" dias para adequação da VERSÃO ") + standardVersion + eightBlanks;
}

} // namespace tramora::StatusTexts
