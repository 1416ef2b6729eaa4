/*
 * Streams deliveries to a device as semicolon-separated UTF-8 lines. The constructor writes the
 * mark and the title line, add() writes one line per file, and finish() only reports whether any
 * write failed. The first failed write records the device's error text, and every later line is
 * skipped, so the output never resumes after a gap.
 */
#include "history/DeliveryCsvWriter.h"

#include <QIODevice>

namespace tramora {

namespace {

constexpr QLatin1Char separator{';'};
constexpr QLatin1StringView lineEnd{"\r\n"};

} // namespace

DeliveryCsvWriter::DeliveryCsvWriter(QIODevice &out)
    : m_out(out)
{
    // Without the mark a spreadsheet reads the file in the system's code page and garbles
    // every accented name.
    if (m_out.write("\xEF\xBB\xBF") != 3)
        m_error = m_out.errorString();
    writeLine(titles());
}

QStringList DeliveryCsvWriter::titles()
{
    return {QStringLiteral("Pacote"),
            QStringLiteral("Marcador"),
            QStringLiteral("Versão"),
            QStringLiteral("Pasta no servidor"),
            QStringLiteral("Tamanho do pacote (bytes)"),
            QStringLiteral("Início do envio"),
            QStringLiteral("Fim do envio"),
            QStringLiteral("Tentativas"),
            QStringLiteral("Arquivo"),
            QStringLiteral("Arquivo da serventia"),
            QStringLiteral("Tamanho do arquivo (bytes)"),
            QStringLiteral("Arquivo de índice do ato")};
}

// A text without a separator, quote, CR or LF is returned as it is; otherwise quotes are doubled
// and the whole is wrapped, so a"b becomes "a""b".
QString DeliveryCsvWriter::field(const QString &text)
{
    if (!text.contains(separator) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The line is encoded as UTF-8 only once it is whole, and a short write counts as a failure just
// like an error.
void DeliveryCsvWriter::writeLine(const QStringList &fields)
{
    if (!m_error.isEmpty())
        return;
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += separator;
        line += field(fields[i]);
    }
    line += lineEnd;
    const QByteArray bytes = line.toUtf8();
    if (m_out.write(bytes) != bytes.size())
        m_error = m_out.errorString();
}

void DeliveryCsvWriter::add(const Delivery &delivery)
{
    // These are the eight package fields in the titles' order; a negative server size is written
    // as an empty field.
    const QStringList package{
        delivery.packageName,
        delivery.markerName,
        delivery.version,
        delivery.serverFolder,
        delivery.serverSize >= 0 ? QString::number(delivery.serverSize) : QString(),
        momentText(delivery.uploadStarted),
        momentText(delivery.uploadEnded),
        QString::number(delivery.attempts),
    };
    // A package recorded without its files still shows up, on a line of its own.
    if (delivery.files.isEmpty())
        writeLine(package + QStringList{QString(), QString(), QString(), QString()});
    // Each file line repeats the eight package fields and adds four of its own, matching the
    // twelve titles; the index flag is written as Sim or Não.
    for (const DeliveredFile &file : delivery.files)
        writeLine(package
                  + QStringList{file.name, file.originalName, QString::number(file.size),
                                file.isIndex ? QStringLiteral("Sim") : QStringLiteral("Não")});
}

// Writes nothing more, because every line is already on the device.
bool DeliveryCsvWriter::finish()
{
    return m_error.isEmpty();
}

} // namespace tramora
