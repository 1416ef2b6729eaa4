/*
 * Loads the civil-registry sample documents from the folder the build names and derives test
 * inputs from them. sample reads a file by its root element name and throws when the file cannot
 * be opened. element removes the declaration and surrounding blanks. movement rebuilds a sample so
 * that its one inclusion record repeats under several record kinds.
 */
#include "CivilRegistrySamples.h"

#include <QFile>
#include <QRegularExpression>

#include <stdexcept>

namespace tramora::test::civil {

QString sample(const QString &root)
{
    QFile file(QStringLiteral(TRAMORA_CIVIL_REGISTRY_SAMPLES "/") + root + QStringLiteral(".xml"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing sample " + root.toStdString());
    return QString::fromUtf8(file.readAll());
}

QString element(const QString &document)
{
    // For a document starting with "<?xml", the cut begins just past the first "?>". trimmed then
    // drops the line break before the root.
    const qsizetype start = document.startsWith(QLatin1String("<?xml"))
        ? document.indexOf(QLatin1String("?>")) + 2
        : 0;
    return document.mid(start).trimmed();
}

// The act name is the root without its first nine and last two characters: "movimentoNascimentoTO"
// becomes "Nascimento", which names both the record tags and the layout version tag.
QString movement(const QString &root, const QStringList &kinds)
{
    // movimentoNascimentoTO: versaoLayoutNascimento, registroNascimentoInclusao, ...
    const QString act = root.mid(9, root.size() - 11);
    const QString document = sample(root);
    const QString inclusion = QStringLiteral("registro") + act + QStringLiteral("Inclusao");
    // Adding the inclusion tag's size plus 2 skips the "<" and ">" of the opening tag, so record
    // holds only the inclusion's inner content.
    const qsizetype open = document.indexOf(QLatin1Char('<') + inclusion + QLatin1Char('>'));
    const qsizetype close = document.indexOf(QStringLiteral("</") + inclusion + QLatin1Char('>'));
    const QString record
        = document.mid(open + inclusion.size() + 2, close - open - inclusion.size() - 2);
    const QString version = QStringLiteral("versaoLayout") + act;

    // The layout version is always written as 5.0, whatever the sample itself carries.
    QString xml = QLatin1Char('<') + root + QStringLiteral("><") + version
        + QStringLiteral(">5.0</") + version + QLatin1Char('>');
    for (const QString &kind : kinds) {
        const QString tag = QStringLiteral("registro") + act + kind;
        xml += QLatin1Char('<') + tag + QLatin1Char('>') + record + QStringLiteral("</") + tag
            + QLatin1Char('>');
    }
    return xml + QStringLiteral("</") + root + QLatin1Char('>');
}

} // namespace tramora::test::civil
