// Writes the index files, documents and side files that the Linux and the Windows checker must
// judge alike, each set meant to be accepted or refused for one reason:
//
//   tramora-check-corpus FOLDER
//
// FOLDER/xml holds the index files and their side files, FOLDER/docs the documents, and
// FOLDER/corpus.json the checker's options the sets are meant for and the verdict each index
// file is meant to get: {"options": ["--cns", ...], "accepted": {"name.xml": true, ...}}.

#include "CivilRegistrySamples.h"
#include "IndexFixture.h"

#include "validation/Windows1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

#include <cstdio>

using tramora::test::IndexFixture;

namespace {

class Corpus
{
public:
    explicit Corpus(const QString &folder)
        : m_folder(folder)
    { }

    void index(const QString &name, const QByteArray &bytes, bool accepted)
    {
        file(QStringLiteral("xml/") + name, bytes);
        m_intent[name.toStdString()] = accepted;
    }
    void index(const QString &name, const QString &xml, bool accepted)
    {
        index(name, xml.toUtf8(), accepted);
    }
    void beside(const QString &name, const QString &text)
    {
        file(QStringLiteral("xml/") + name, text.toUtf8());
    }
    void document(const QString &name, const QByteArray &bytes)
    {
        file(QStringLiteral("docs/") + name, bytes);
    }
    bool finish()
    {
        const nlohmann::ordered_json description{
            {"options", {"--cns", "123456", "--today", "2026-12-11", "--app-version", "3.0.0.1"}},
            {"accepted", m_intent}};
        return m_ok && write(QStringLiteral("corpus.json"), description.dump(1));
    }

private:
    void file(const QString &path, const QByteArray &bytes) { m_ok = write(path, bytes) && m_ok; }
    bool write(const QString &path, const std::string &text)
    {
        return write(path, QByteArray::fromStdString(text));
    }
    bool write(const QString &path, const QByteArray &bytes)
    {
        const QString full = m_folder + QLatin1Char('/') + path;
        QDir().mkpath(full.section(QLatin1Char('/'), 0, -2));
        QFile out(full);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || out.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "tramora-check-corpus: cannot write %s\n", qPrintable(full));
            return false;
        }
        return true;
    }

    QString m_folder;
    nlohmann::ordered_json m_intent = nlohmann::ordered_json::object();
    bool m_ok = true;
};

// A document above the size the rules take for empty; its pages are not counted.
QByteArray pdfOf(qsizetype bytes)
{
    QByteArray pdf = QByteArrayLiteral("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    pdf += QByteArray(bytes - pdf.size() - 6, ' ') + QByteArrayLiteral("\n%%EOF");
    return pdf;
}

const QByteArray fullDocument = pdfOf(25000);
const QByteArray emptyDocument = pdfOf(900);
const QString deedSinter = QStringLiteral(R"({"AtoNotarial":{"versao":"3.0","cns":"123456"}})");

QString deed(const QStringList &overrides = {})
{
    return IndexFixture::indexXml(IndexFixture::actOfService(2) + overrides);
}

// A birth announced to SIRC alone: an update that travels without the act's document.
QString birthWithMovement(const QString &movement)
{
    return IndexFixture::indexXml(
        IndexFixture::actOfService(4)
            + QStringList{QStringLiteral("TipoEnvio=A"),
                          QStringLiteral("ProtocoloOLU=2026120120261202123456000000012345")},
        IndexFixture::partiesBlock(QStringLiteral("Criança"))
            + QStringLiteral("<Integracao><Central>SIRC</Central></Integracao>")
            + IndexFixture::defaultLgpd() + QStringLiteral("<Sirc>") + movement
            + QStringLiteral("</Sirc>"));
}

// An act as office software on a Brazilian workstation writes it: in its ANSI code page, with
// letters and punctuation UTF-8 would spell otherwise.
QString ansiAct(const QString &declared)
{
    return IndexFixture::indexXml({},
                                  IndexFixture::partiesBlock(QStringLiteral("Cliente"))
                                          .replace(QStringLiteral("Maria da Silva"),
                                                   QStringLiteral("João da Conceição"))
                                          .replace(QStringLiteral("RG 1234567"),
                                                   QStringLiteral("RG nº 1234567 – “SSP”"))
                                      + IndexFixture::defaultLgpd())
        .replace(QStringLiteral("encoding=\"UTF-8\""),
                 QStringLiteral("encoding=\"") + declared + QLatin1Char('"'));
}

void writeCorpus(Corpus &corpus)
{
    corpus.index(QStringLiteral("123456_firma.xml"), IndexFixture::indexXml({}), true);

    corpus.index(QStringLiteral("123456_escritura.xml"), deed(), true);
    corpus.document(QStringLiteral("123456_escritura.pdf"), fullDocument);
    corpus.beside(QStringLiteral("123456_escritura_SINTER.json"), deedSinter);

    const QString whole = IndexFixture::indexXml({});
    corpus.index(QStringLiteral("123456_quebrado.xml"),
                 whole.left(whole.indexOf(QStringLiteral("<Livro>")) + 4), false);
    corpus.index(QStringLiteral("123456_outro_cns.xml"),
                 IndexFixture::indexXml({QStringLiteral("CnjCartorio=654321")}), false);
    corpus.index(
        QStringLiteral("123456_campos.xml"),
        IndexFixture::indexXml({QStringLiteral("NumeroSelo=ABC1234X"), QStringLiteral("NumeroAto="),
                                QStringLiteral("DataAto=10/12/2026")}),
        false);

    corpus.index(QStringLiteral("123456_sem_pdf.xml"), deed(), false);
    corpus.index(QStringLiteral("123456_planilha.xml"), deed(), false);
    corpus.document(QStringLiteral("123456_planilha.docx"), fullDocument);
    corpus.index(QStringLiteral("123456_vazio.xml"), deed(), false);
    corpus.document(QStringLiteral("123456_vazio.pdf"), emptyDocument);
    // The document is found whatever its case, and the history names it as the disk spells it.
    corpus.index(QStringLiteral("123456_Caixa.xml"), deed(), false);
    corpus.document(QStringLiteral("123456_CAIXA.PDF"), emptyDocument);

    // A refused side file refuses its set: one malformed, one beside an act of a service that
    // carries none (its message holds the side file's full path).
    corpus.index(QStringLiteral("123456_sinter_ruim.xml"), deed(), false);
    corpus.document(QStringLiteral("123456_sinter_ruim.pdf"), fullDocument);
    corpus.beside(QStringLiteral("123456_sinter_ruim_SINTER.json"), QStringLiteral("versao=3.0"));
    corpus.index(QStringLiteral("123456_casamento.xml"),
                 IndexFixture::indexXml(IndexFixture::actOfService(5)), false);
    corpus.document(QStringLiteral("123456_casamento.pdf"), fullDocument);
    corpus.beside(QStringLiteral("123456_casamento_SINTER.json"), QStringLiteral("{}"));

    const QString movement = tramora::test::civil::element(
        tramora::test::civil::sample(QStringLiteral("movimentoNascimentoTO")));
    corpus.index(QStringLiteral("123456_sirc.xml"), birthWithMovement(movement), true);
    corpus.index(QStringLiteral("123456_sirc_ruim.xml"),
                 birthWithMovement(QString(movement).replace(QStringLiteral("08/03/2025"),
                                                             QStringLiteral("2025-03-08"))),
                 false);

    corpus.index(QStringLiteral("123456_ansi.xml"),
                 tramora::encodeWindows1252(ansiAct(QStringLiteral("windows-1252"))), true);
    // The same bytes declared as UTF-8, as a careless export writes them.
    corpus.index(QStringLiteral("123456_ansi_como_utf8.xml"),
                 tramora::encodeWindows1252(ansiAct(QStringLiteral("UTF-8"))), false);

    // Accented names, in the index's, the document's and the side file's, which belongs to
    // another office.
    corpus.index(QStringLiteral("cartório ação.xml"), deed(), false);
    corpus.document(QStringLiteral("cartório ação.pdf"), fullDocument);
    corpus.beside(QStringLiteral("cartório ação_SINTER.json"),
                  QStringLiteral(R"({"AtoNotarial":{"versao":"3.0","cns":"654321"}})"));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: tramora-check-corpus FOLDER\n");
        return 2;
    }
    Corpus corpus(arguments[1]);
    writeCorpus(corpus);
    return corpus.finish() ? 0 : 1;
}
