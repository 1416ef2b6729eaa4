/*
 * Checks the workspace's civil registry XSD schemas against documents built from the layouts'
 * samples. The rows range from untouched samples, to ones edited by text replacement or element
 * removal, to movements built from a list of record kinds. layouts_data sets out each document
 * with its root and an expected fault text, where an empty text means the document must pass.
 * layouts writes each document to a file in the fixture's folder and validates it with
 * ValidarXmlComXsd against the schema that schemaOf picks for the root. initTestCase must run
 * first so the shared fixture exists.
 */
#include "CivilRegistrySamples.h"
#include "IndexFixture.h"

#include "validation/SchemaValidation.h"

#include <QFile>
#include <QTest>

using namespace tramora;
using namespace tramora::test;

namespace {

// Root names that pick the sample, the movement and the schema; crc is also the literal root tag
// that the CRC rows edit.
const QString birth = QStringLiteral("movimentoNascimentoTO");
const QString marriage = QStringLiteral("movimentoCasamentoTO");
const QString death = QStringLiteral("movimentoObitoTO");
const QString crc = QStringLiteral("CARGAREGISTROS");

// Maps a root to its schema file name. Every root except CRC gets its first letter upper-cased, so
// movimentoObitoTO gives MovimentoObitoTO.xsd; CRC uses a fixed file name.
QString schemaOf(const QString &root)
{
    if (root == crc)
        return QStringLiteral("cargaRegistrosCompleto.xsd");
    return root.left(1).toUpper() + root.mid(1) + QStringLiteral(".xsd");
}

// Replaces every occurrence, not just the first. It throws when the text is absent, so an edit
// that matches nothing cannot leave the sample unchanged while the row still claims a fault.
QString replaced(QString text, const QString &from, const QString &to)
{
    if (!text.contains(from))
        throw std::invalid_argument("the sample does not hold " + from.toStdString());
    return text.replace(from, to);
}

// The document without the first element of that name and its content.
QString without(QString document, const QString &tag)
{
    // Only a bare opening tag with no attributes matches. The search for the close starts at that
    // opening, so the first closing tag after it ends the span.
    const qsizetype start = document.indexOf(QLatin1Char('<') + tag + QLatin1Char('>'));
    const QString close = QStringLiteral("</") + tag + QLatin1Char('>');
    const qsizetype end = document.indexOf(close, start);
    // Both tags must be found; otherwise the removal span would be meaningless, so the call throws
    // instead.
    if (start < 0 || end < 0)
        throw std::invalid_argument("the sample does not hold " + tag.toStdString());
    // Removes from the opening '<' through the closing '>'. For example, a start of 10, an end of
    // 50 and an 11-character close remove 51 characters.
    return document.remove(start, end + close.size() - start);
}

} // namespace

// The schemas the workspace carries, judged on the layouts' own examples and on the faults
// offices make: each invalid document must fail for its own reason.
class CivilRegistrySchemasTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void layouts_data();
    void layouts();

private:
    // Created once in initTestCase and shared by every row; layouts reads its folder and its
    // schema path.
    std::unique_ptr<IndexFixture> m_fixture;
};

void CivilRegistrySchemasTest::initTestCase()
{
    m_fixture = std::make_unique<IndexFixture>();
}

void CivilRegistrySchemasTest::layouts_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("reason"); // empty: valid

    // The reason defaults to an empty string, so a row written without one asserts that the
    // document is valid.
    const auto row = [](const char *name, const QString &root, const QString &document,
                        const QString &reason = QString()) {
        QTest::newRow(name) << root << document << reason;
    };
    // Starts from the root's sample and applies one guarded replacement through replaced.
    const auto changed = [](const QString &root, const QString &from, const QString &to) {
        return replaced(civil::sample(root), from, to);
    };
    // Shared prefix for faults about an element in the wrong place; the rows append it after the
    // element name.
    const QString notExpected = QStringLiteral("This element is not expected");

    // The layouts' minimal examples and what they leave open.
    row("birth example", birth, civil::sample(birth));
    row("marriage example", marriage, civil::sample(marriage));
    row("death example", death, civil::sample(death));
    // An empty record list gives a movement holding only its version, and that must still pass.
    row("birth: version alone", birth, civil::movement(birth, {}));
    row("birth: records in their order", birth,
        civil::movement(birth,
                        {QStringLiteral("Inclusao"), QStringLiteral("Inclusao"),
                         QStringLiteral("Exclusao"), QStringLiteral("Alteracao"),
                         QStringLiteral("Alteracao")}));
    row("death: records in their order", death,
        civil::movement(death,
                        {QStringLiteral("Inclusao"), QStringLiteral("Exclusao"),
                         QStringLiteral("Exclusao"), QStringLiteral("Alteracao")}));
    // Marriage accepts alteration before exclusion, while birth and death put exclusion first; the
    // rows at 176 and 181 check both orders.
    row("marriage: records in their order", marriage,
        civil::movement(marriage,
                        {QStringLiteral("Inclusao"), QStringLiteral("Inclusao"),
                         QStringLiteral("Alteracao"), QStringLiteral("Exclusao")}));
    // The year 2023 has no 29 February, yet the row expects no fault, so the date is judged only
    // by its pattern. By contrast, the 31 April row is rejected.
    row("birth on 29 February of any year", birth,
        changed(birth, QStringLiteral("08/03/2025"), QStringLiteral("29/02/2023")));
    // Changes the book type to 5 and inserts a security paper block in front of each '<nome>JOSE'.
    // That second step is a plain QString::replace.
    row("death: security paper and a stillbirth book", death,
        changed(death, QStringLiteral("<tipoLivro>4</tipoLivro>"),
                QStringLiteral("<tipoLivro>5</tipoLivro>"))
            .replace(QStringLiteral("<nome>JOSE"),
                     QStringLiteral("<impressosSegurancaObito><dataUtilizacao>2025-04-02T10:00:"
                                    "00.000-03:00</dataUtilizacao><numeroSerie>ab123456789"
                                    "</numeroSerie><segundaVia>false</segundaVia>"
                                    "</impressosSegurancaObito><nome>JOSE")));
    row("CRC skeleton", crc, civil::sample(crc));
    // Expected valid: blocks may repeat in any order, carry attributes, text or nested elements,
    // and each kind has its own suffix (TN, TC, TO).
    row("CRC: blocks repeated, in any order, with any content", crc,
        QStringLiteral("<CARGAREGISTROS versao=\"1\"><MOVIMENTOOBITOTO a=\"b\">texto<X><Y/></X>"
                       "</MOVIMENTOOBITOTO><MOVIMENTONASCIMENTOTN/><MOVIMENTOCASAMENTOTC>"
                       "<REGISTRO/></MOVIMENTOCASAMENTOTC><MOVIMENTOOBITOTO/></CARGAREGISTROS>"));

    // The layouts' invalid variants.
    row("birth without its second filiation", birth,
        changed(birth,
                QStringLiteral("<filiacoesNascimento><nomeIgnorado>true</nomeIgnorado>"
                               "</filiacoesNascimento>"),
                QString()),
        QStringLiteral("Element 'horaNascimento': This element is not expected. Expected is ( "
                       "filiacoesNascimento )"));
    row("birth date as an ISO date", birth,
        changed(birth, QStringLiteral("08/03/2025"), QStringLiteral("2025-03-08")),
        QStringLiteral("Element 'dataNascimento': [facet 'pattern'] The value '2025-03-08'"));
    row("birth date as a date-time", birth,
        changed(birth, QStringLiteral("08/03/2025"), QStringLiteral("2025-03-08T00:00:00")),
        QStringLiteral("Element 'dataNascimento': [facet 'pattern']"));
    row("registration date as dd/mm/aaaa", birth,
        changed(birth, QStringLiteral("2025-03-10T00:00:00-03:00"), QStringLiteral("10/03/2025")),
        QStringLiteral("Element 'dataRegistro': '10/03/2025' is not a valid value of the atomic "
                       "type 'xs:dateTime'"));
    row("31 April", birth,
        changed(birth, QStringLiteral("08/03/2025"), QStringLiteral("31/04/2025")),
        QStringLiteral("The value '31/04/2025' is not accepted by the pattern"));
    row("hour 24", birth, changed(birth, QStringLiteral("07:45"), QStringLiteral("24:00")),
        QStringLiteral("Element 'horaNascimento': [facet 'pattern'] The value '24:00'"));
    row("death document without its number", death,
        changed(death, QStringLiteral("<numero>12345678909</numero>"), QString()),
        QStringLiteral("Element 'tipo': This element is not expected. Expected is ( numero )"));
    row("death of an unlisted kind", death,
        changed(death, QStringLiteral("NATURAL"), QStringLiteral("ACIDENTAL")),
        QStringLiteral("Element 'tipoMorte': [facet 'enumeration'] The value 'ACIDENTAL'"));
    row("death date as a date-time", death,
        changed(death, QStringLiteral("01/04/2025"), QStringLiteral("2025-04-01T00:00:00")),
        QStringLiteral("Element 'dataObito': [facet 'pattern']"));
    row("marriage without its second spouse", marriage,
        without(civil::sample(marriage), QStringLiteral("conjuge2")),
        QStringLiteral("Element 'registroCasamentoInclusao': Missing child element(s). Expected "
                       "is ( conjuge2 )"));
    row("celebration as dd/mm/aaaa", marriage,
        changed(marriage, QStringLiteral("2025-05-17T00:00:00-03:00"),
                QStringLiteral("17/05/2025")),
        QStringLiteral("Element 'dataCelebracaoCasamento': '17/05/2025' is not a valid value"));
    row("spouses before the property regime", marriage,
        changed(marriage, QStringLiteral("<regimeCasamento>COMUNHAO_PARCIAL</regimeCasamento>"),
                QString())
            .replace(QStringLiteral("</conjuge2>"),
                     QStringLiteral("</conjuge2><regimeCasamento>COMUNHAO_PARCIAL"
                                    "</regimeCasamento>")),
        QStringLiteral("Element 'regimeCasamento': This element is not expected"));
    row("unlisted property regime", marriage,
        changed(marriage, QStringLiteral("COMUNHAO_PARCIAL"), QStringLiteral("SEPARACAO_TOTAL")),
        QStringLiteral("The value 'SEPARACAO_TOTAL' is not an element of the set"));
    // Because replaced changes every occurrence, both the opening and closing root tags become
    // lower case, and that root matches no declaration.
    row("CRC root in lower case", crc,
        changed(crc, QStringLiteral("CARGAREGISTROS"), QStringLiteral("cargaRegistros")),
        QStringLiteral("Element 'cargaRegistros': No matching global declaration available for "
                       "the validation root"));
    // TO is the death suffix; the birth block must end in TN, so the renamed element is out of
    // place.
    row("CRC birth block with the death suffix", crc,
        changed(crc, QStringLiteral("MOVIMENTONASCIMENTOTN"),
                QStringLiteral("MOVIMENTONASCIMENTOTO")),
        QStringLiteral("Element 'MOVIMENTONASCIMENTOTO': ") + notExpected);

    // What offices get wrong beyond the examples.
    row("birth: alteration before exclusion", birth,
        civil::movement(
            birth,
            {QStringLiteral("Inclusao"), QStringLiteral("Alteracao"), QStringLiteral("Exclusao")}),
        QStringLiteral("Element 'registroNascimentoExclusao': ") + notExpected);
    row("marriage: exclusion before alteration", marriage,
        civil::movement(marriage, {QStringLiteral("Exclusao"), QStringLiteral("Alteracao")}),
        QStringLiteral("Element 'registroCasamentoAlteracao': ") + notExpected);
    row("death: inclusion after exclusion", death,
        civil::movement(death, {QStringLiteral("Exclusao"), QStringLiteral("Inclusao")}),
        QStringLiteral("Element 'registroObitoInclusao': ") + notExpected);
    row("death: a birth owner on a document", death,
        changed(death, QStringLiteral("<dono>FALECIDO</dono>"),
                QStringLiteral("<dono>FILIACAO_NASCIMENTO</dono>")),
        QStringLiteral("The value 'FILIACAO_NASCIMENTO' is not an element of the set"));
    // The match includes the newline after the opening tag, so the document block is inserted as
    // conjuge1's first child and that newline is dropped.
    row("marriage: a seaman's card, known only to births and deaths", marriage,
        changed(marriage, QStringLiteral("<conjuge1>\n"),
                QStringLiteral("<conjuge1><documentosConjuge><dono>CONJUGE1</dono><numero>1"
                               "</numero><tipo>CARTEIRA_DE_MARITIMO</tipo></documentosConjuge>")),
        QStringLiteral("The value 'CARTEIRA_DE_MARITIMO' is not an element of the set"));
    row("birth: a death's place of birth", birth,
        changed(birth, QStringLiteral("UNIDADE_SAUDE"), QStringLiteral("HOSPITAL")),
        QStringLiteral("Element 'local': [facet 'enumeration'] The value 'HOSPITAL'"));
    // QString(101, 'L') builds 101 copies of 'L' as the name, which trips the maxLength facet.
    row("birth: a name of 101 characters", birth,
        changed(birth, QStringLiteral("LUCAS PEREIRA"), QString(101, QLatin1Char('L'))),
        QStringLiteral("Element 'nome': [facet 'maxLength']"));
    // The removed text must match the sample's indentation and newlines exactly; otherwise
    // replaced throws while the test data is built.
    row("marriage: a spouse without filiations", marriage,
        changed(marriage,
                QStringLiteral("   <filiacoesConjuge><nome>RITA SOUZA</nome><sexo>FEMININO</sexo>"
                               "</filiacoesConjuge>\n   <filiacoesConjuge><nomeIgnorado>true"
                               "</nomeIgnorado></filiacoesConjuge>\n"),
                QString()),
        QStringLiteral("Element 'nome': This element is not expected"));
    // Changes every element whose whole text is 5.0, including the layout version.
    row("birth: layout 4.0", birth,
        changed(birth, QStringLiteral(">5.0<"), QStringLiteral(">4.0<")),
        QStringLiteral("Element 'versaoLayoutNascimento': [facet 'enumeration'] The value '4.0'"));
    row("marriage: no version", marriage,
        changed(marriage, QStringLiteral("<versaoLayoutCasamento>5.0</versaoLayoutCasamento>"),
                QString()),
        QStringLiteral("Element 'registroCasamentoInclusao': This element is not expected. "
                       "Expected is ( versaoLayoutCasamento )"));
    row("birth: a mandatory head field missing", birth,
        changed(birth, QStringLiteral("<termo>5678</termo>"), QString()),
        QStringLiteral("Expected is ( termo )"));
    row("death: matrícula check digit of one digit", death,
        changed(death, QStringLiteral("<dvMatricula>17</dvMatricula>"),
                QStringLiteral("<dvMatricula>7</dvMatricula>")),
        QStringLiteral("Element 'dvMatricula': [facet 'pattern'] The value '7'"));
    // Content inside blocks is free, but an element name that is not a known block is still
    // rejected at the root.
    row("CRC: an unknown block", crc,
        changed(crc, QStringLiteral("<MOVIMENTONASCIMENTOTN>"),
                QStringLiteral("<CABECALHO/><MOVIMENTONASCIMENTOTN>")),
        QStringLiteral("Element 'CABECALHO': ") + notExpected);
}

void CivilRegistrySchemasTest::layouts()
{
    QFETCH(QString, root);
    QFETCH(QString, document);
    QFETCH(QString, reason);

    // Every row writes to the same file name; Truncate clears the previous row's longer content
    // before the new document goes in.
    const QString path = m_fixture->folder.filePath(QStringLiteral("movimento.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The document is written as UTF-8, so accented text from the samples reaches the validator
    // intact.
    file.write(document.toUtf8());
    file.close();

    // The returned text lists the faults found, and an empty result counts as valid. The schema
    // path is the fixture's schema folder joined with schemaOf's file name.
    const QString faults = ValidarXmlComXsd(
        path, m_fixture->values.vCaminhoSchema + QLatin1Char('/') + schemaOf(root));
    // Valid rows need an exactly empty result. Invalid rows only need the reason as a substring,
    // and a failure prints the full fault text.
    if (reason.isEmpty())
        QCOMPARE(faults, QString());
    else
        QVERIFY2(faults.contains(reason), qPrintable(faults));
}

// Runs the test without a GUI application object. The moc include below compiles the Q_OBJECT
// class defined in this source file.
QTEST_GUILESS_MAIN(CivilRegistrySchemasTest)
#include "tst_civilregistryschemas.moc"
