// Measures the index validation engine against libxml2 alone on the same index files: the
// engine's whole validation of each file, read from disk as the batch run reads it, with the
// encrypted history on disk as the office has it, next to a bare parse and free of the bytes.
// About a third of the files carry a fault of the kinds offices send, so the history gets its
// share of writes; the valid files alone show what the rules cost without them. A second
// corpus holds births, marriages and deaths announced to SIRC, each once with its movement
// and once without, so the block's own cost (cut out, schema, temporary file) stands apart.
//
// Files and stores go where QTemporaryDir puts them: when that is a tmpfs, point TMPDIR at a
// folder on a real disk, or the history's syncs cost nothing.
//
//   bench_validation [files] [rounds]        (default 1000 files, best of 3 rounds)

#include "BenchMessages.h"
#include "batch/RefusedSetQueue.h"
#include "common/Clock.h"
#include "store/DataModule.h"
#include "store/HistoryTransaction.h"
#include "validation/IndexValidator.h"
#include "validation/XmlSafety.h"
#include "workspace/ProcessValues.h"
#include "workspace/Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>
#include <tuple>
#include <vector>

using namespace tramora;

namespace {

using SilentMessages = tramora::bench::BenchMessages;

// Not a developer computer, so the history is encrypted as in an office.
const QString computer = QStringLiteral("BENCH-OFFICE");
// Every generated index, protocol and side file carries this CNS, and runEngine sets the engine's
// Cns parameter to it, so only the WrongCns fault makes a file disagree with the office.
const QString officeCns = QStringLiteral("048291");
// Acts are dated before this day and FutureDataAto after it. main builds the FixedClock from it
// too, so every round validates against the same today and the same files stay valid or faulty.
const QDateTime benchNow(QDate(2024, 6, 14), QTime(10, 30));

// ---------------------------------------------------------------------------------------------
// What the office software writes for one act.

struct Field
{
    // Written as the element name, in the order the fields sit in the vector.
    QString tag;
    // An empty text is written as a self-closing element, not left out.
    QString text;
};
using Fields = std::vector<Field>;

// Declared ahead so that Act's sirc writer can name the class before its definition further down.
class XmlWriter;

// Holds one act before it is written out: makeValidAct fills it, applyFault and addSircBlock
// change it, and indexBytes turns it into the file's bytes. partesPresent, integracaoPresent and
// truncated only change through applyFault.
struct Act
{
    // Service code from 1 to 11. It picks the roles, nature, book type, centrals, and which
    // optional resumo fields are filled.
    int service = 1;
    QString versao = QStringLiteral("3.0");
    // Written in vector order. makeValidAct puts every tag in, empty or not, so setField can fill
    // any of them later.
    Fields resumo;
    // When false, indexBytes leaves out the whole Partes element.
    bool partesPresent = true;
    std::vector<Fields> partes;
    // When false, indexBytes leaves out the whole Integracao element and its centrals.
    bool integracaoPresent = true;
    QStringList centrais;
    QStringList lgpdDados;
    QString lgpdMinimizacao = QStringLiteral("S");
    // Count of Transferencia items, 1 to 3 as makeValidAct draws it. Each one takes the next
    // receiver from writeLgpd's three-entry list.
    int lgpdTransfers = 1;
    // When set, generateFiles writes a _SINTER.json side file next to the index.
    bool sinter = false;
    QString sinterVersao = QStringLiteral("3.0");
    // When set, indexBytes keeps only the first two thirds of the bytes.
    bool truncated = false;
    // Writes the act's Sirc block; none when empty.
    std::function<void(XmlWriter &)> sirc;
};

// Returns a pointer into the first field with the tag, or null when there is none. makeUpdate,
// applyFault and the BadSeal case dereference it without a check, so they need the tag to be
// present.
QString *fieldText(Fields &fields, const char *tag)
{
    for (Field &field : fields) {
        if (field.tag == QLatin1String(tag))
            return &field.text;
    }
    return nullptr;
}

// Returns a copy. A missing tag and a present but empty one both give an empty string.
QString fieldValue(const Fields &fields, const char *tag)
{
    for (const Field &field : fields) {
        if (field.tag == QLatin1String(tag))
            return field.text;
    }
    return QString();
}

// Changes only a tag that is already there and never adds one. This is why makeValidAct writes
// every tag, even the empty ones.
void setField(Fields &fields, const char *tag, const QString &text)
{
    if (QString *target = fieldText(fields, tag))
        *target = text;
}

// Removes every field with the tag, so the element is gone rather than written empty.
void removeField(Fields &fields, const char *tag)
{
    std::erase_if(fields, [tag](const Field &field) { return field.tag == QLatin1String(tag); });
}

// The ISO form used for every date in the resumo and for the SIRC date-times.
QString oluDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// Eight digits with no separators, as protocoloOlu puts them together.
QString compactDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

// Every draw goes through one seeded mt19937, so a given seed always yields the same sequence and
// the same corpus on every run.
class Random
{
public:
    explicit Random(unsigned seed)
        : m_engine(seed)
    { }

    // Both bounds are inclusive: between(0, 2) gives 0, 1 or 2.
    int between(int low, int high)
    {
        return std::uniform_int_distribution<int>(low, high)(m_engine);
    }
    // True with the given chance out of 100. For example, percent(30) holds for draws 1 to 30.
    bool percent(int chance) { return between(1, 100) <= chance; }

    // Picks one entry uniformly. Entries are read as UTF-8, so accented literals keep their
    // letters.
    QString oneOf(std::initializer_list<const char *> texts)
    {
        const int index = between(0, int(texts.size()) - 1);
        return QString::fromUtf8(*(texts.begin() + index));
    }

    // Each digit is drawn on its own, so a leading zero can appear.
    QString digits(int count)
    {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QChar(u'0' + between(0, 9));
        return text;
    }

    // Capital unaccented letters A to Z only.
    QString letters(int count)
    {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QChar(u'A' + between(0, 25));
        return text;
    }

    // Picks a day from first to last, both included, as an offset in days from first.
    QDate dateBetween(const QDate &first, const QDate &last)
    {
        return first.addDays(between(0, int(first.daysTo(last))));
    }

private:
    std::mt19937 m_engine;
};

// Expects a value from 0 to 9.
QChar digitChar(int value)
{
    return QChar(u'0' + value);
}

// The inverse of digitChar, for ASCII digits.
int digitValue(QChar c)
{
    return c.unicode() - u'0';
}

// Draws nine digits and adds the two mod-11 check digits. The lambda captures number by reference,
// so the second call sees the first check digit and weighs ten digits from 11 down. For example,
// 123456789 gives a sum of 210 and a remainder of 1, so rest is 10 and the digit is 0. Then
// 1234567890 gives a sum of 255 and a remainder of 2, so the digit is 9: 12345678909.
QString validCpf(Random &random)
{
    QString number;
    do {
        number = random.digits(9);
    } while (number.count(number[0]) == number.size());
    const auto checkDigit = [&number](int firstWeight) {
        int sum = 0;
        for (int i = 0; i < number.size(); ++i)
            sum += digitValue(number[i]) * (firstWeight - i);
        const int rest = 11 - sum % 11;
        return rest >= 10 ? 0 : rest;
    };
    number += digitChar(checkDigit(10));
    number += digitChar(checkDigit(11));
    return number;
}

// Eight random digits, then 0001, then two check digits. Weights run from 2 to 9 starting at the
// rightmost digit and wrap back to 2. For example, 112223330001 sums to 102 and leaves 3, so the
// digit is 8. Run again over 13 digits, it sums to 120 and leaves 10, which gives 1, so the number
// ends in 81.
QString validCnpj(Random &random)
{
    QString number = random.digits(8) + QStringLiteral("0001");
    const auto checkDigit = [&number] {
        int sum = 0;
        int weight = 2;
        for (qsizetype i = number.size() - 1; i >= 0; --i) {
            sum += digitValue(number[i]) * weight;
            weight = weight == 9 ? 2 : weight + 1;
        }
        const int rest = sum % 11;
        return rest < 2 ? 0 : 11 - rest;
    };
    number += digitChar(checkDigit());
    number += digitChar(checkDigit());
    return number;
}

// Turns eleven digits into the dotted form, for example 12345678909 into 123.456.789-09.
QString formattedCpf(const QString &cpf)
{
    return cpf.mid(0, 3) + QLatin1Char('.') + cpf.mid(3, 3) + QLatin1Char('.') + cpf.mid(6, 3)
        + QLatin1Char('-') + cpf.mid(9, 2);
}

// First name, a middle part (which may be the particle "de"), and a surname.
QString personName(Random &random)
{
    return random.oneOf({"Maria",     "José",     "Ana",      "João",    "Antônio",
                         "Francisca", "Carlos",   "Paulo",    "Adriana", "Lucas",
                         "Juliana",   "Marcos",   "Patrícia", "Rafael",  "Aline",
                         "Luiz",      "Fernanda", "Gabriel",  "Camila",  "Pedro"})
        + QLatin1Char(' ')
        + random.oneOf({"Aparecida", "Carlos", "Eduardo", "Cristina", "Henrique", "Luísa", "de",
                        "Augusto", "Helena"})
        + QLatin1Char(' ')
        + random.oneOf({"da Silva", "dos Santos", "Oliveira", "Souza", "Rodrigues", "Ferreira",
                        "Alves", "Pereira", "Lima", "Gomes", "Ribeiro", "Carvalho", "Araújo",
                        "Conceição", "Magalhães"});
}

QString companyName(Random &random)
{
    return random.oneOf({"Comércio de Materiais", "Transportes", "Agropecuária", "Construtora",
                         "Distribuidora de Alimentos", "Serviços Médicos"})
        + QLatin1Char(' ')
        + random.oneOf({"Bela Vista", "Nova Era", "São Jorge", "Horizonte", "Vale Verde"})
        + QStringLiteral(" Ltda");
}

struct City
{
    const char *name;
    const char *uf;
};

// The city gives a party's Natural and UF, and the UF also goes into its RG line.
constexpr std::array<City, 10> cities{{
    {"São Paulo", "SP"},
    {"Campinas", "SP"},
    {"Ribeirão Preto", "SP"},
    {"Belo Horizonte", "MG"},
    {"Uberlândia", "MG"},
    {"Curitiba", "PR"},
    {"Londrina", "PR"},
    {"Goiânia", "GO"},
    {"Salvador", "BA"},
    {"Florianópolis", "SC"},
}};

// The roles a service's parties take, the first ones first; longer lists repeat the last.
QStringList rolesOf(int service)
{
    switch (service) {
    case 1:
        return {QStringLiteral("Cliente")};
    case 2:
        return {QStringLiteral("Outorgante Vendedor"), QStringLiteral("Outorgado Comprador"),
                QStringLiteral("Interveniente Anuente")};
    case 3:
        return {QStringLiteral("Outorgante"), QStringLiteral("Outorgado")};
    case 4:
        return {QStringLiteral("Criança"), QStringLiteral("Filiação"), QStringLiteral("Filiação"),
                QStringLiteral("Declarante")};
    case 5:
        return {QStringLiteral("Nubente 1"), QStringLiteral("Nubente 2"),
                QStringLiteral("Testemunha")};
    case 6:
        return {QStringLiteral("Falecido"), QStringLiteral("Declarante"),
                QStringLiteral("Filiação")};
    case 7:
        return {QStringLiteral("Emancipado"), QStringLiteral("Genitor")};
    case 8:
        return {QStringLiteral("Devedor")};
    case 9:
        return {QStringLiteral("Apresentante"), QStringLiteral("Contratante"),
                QStringLiteral("Contratado")};
    case 10:
        return {QStringLiteral("Requerente"), QStringLiteral("Sócio Administrador"),
                QStringLiteral("Sócio")};
    default:
        return {QStringLiteral("Transmitente"), QStringLiteral("Adquirente")};
    }
}

// Builds one party's Dados fields. Only services 8, 9 and 10 can produce a company, and then 30%
// of the time. A company gets a CNPJ and empty DataNascimento and Natural; a person gets a CPF,
// written in dotted form a quarter of the time.
Fields makeParty(Random &random, int service, const QString &role, const QDate &dataAto,
                 const QDate &ocorrencia)
{
    const City &city = cities[std::size_t(random.between(0, int(cities.size()) - 1))];
    const bool company = (service == 8 || service == 10 || service == 9) && random.percent(30);
    // Adults are born between 1938 and eighteen years before the act date.
    QDate born = random.dateBetween(QDate(1938, 1, 1), dataAto.addYears(-18));
    if (role == QStringLiteral("Criança"))
        born = ocorrencia;
    QString document = company ? validCnpj(random) : validCpf(random);
    if (!company && random.percent(25))
        document = formattedCpf(document);
    // Parents and declarants of a civil-registry act often come without a taxpayer number.
    if (service >= 4 && service <= 6 && role != QStringLiteral("Criança") && random.percent(20))
        document.clear();
    return {
        {QStringLiteral("Nome"), company ? companyName(random) : personName(random)},
        {QStringLiteral("DataNascimento"), company ? QString() : oluDate(born)},
        {QStringLiteral("Natural"), company ? QString() : QString::fromUtf8(city.name)},
        {QStringLiteral("UF"), QString::fromUtf8(city.uf)},
        {QStringLiteral("CpfCnpj"), document},
        {QStringLiteral("TipoDaParte"), role},
        {QStringLiteral("Documentos"),
         company
             ? QStringLiteral("Contrato Social registrado na Junta Comercial")
             : QStringLiteral("RG %1 SSP/%2").arg(random.digits(9), QString::fromUtf8(city.uf))},
    };
}

// Services 4 to 6 share one choice: Registro 80% of the time, Averbação otherwise. Service 11 and
// any other code fall to the default list.
QString naturezaOf(Random &random, int service)
{
    switch (service) {
    case 1:
        return QStringLiteral("Cartão de Firma");
    case 2:
        return random.oneOf({"Escritura de Compra e Venda", "Escritura de Doação",
                             "Escritura de Inventário e Partilha"});
    case 3:
        return random.oneOf({"Procuração", "Substabelecimento", "Revogação de Procuração"});
    case 4:
    case 5:
    case 6:
        return random.percent(80) ? QStringLiteral("Registro") : QStringLiteral("Averbação");
    case 7:
        return random.oneOf(
            {"Registro de Emancipação", "Registro de Interdição", "Traslado de Assento"});
    case 8:
        return random.oneOf({"Protesto de Duplicata", "Protesto de Nota Promissória",
                             "Protesto de Certidão de Dívida Ativa"});
    case 9:
        return random.oneOf({"Registro de Contrato", "Notificação Extrajudicial",
                             "Registro de Documento para Conservação"});
    case 10:
        return random.oneOf({"Registro de Ata", "Registro de Estatuto", "Alteração Contratual"});
    default:
        return random.oneOf({"Abertura", "Registro", "Averbação"});
    }
}

// Each service draws from book types of its own. No service ever draws type 3, which is the value
// the UnsentBookType fault writes.
QString tipoLivroOf(Random &random, int service)
{
    switch (service) {
    case 1:
        return QStringLiteral("1");
    case 2:
        return QStringLiteral("2");
    case 3:
        return random.percent(70) ? QStringLiteral("4") : QStringLiteral("5");
    case 4:
        return QStringLiteral("6");
    case 5:
        return random.percent(70) ? QStringLiteral("7") : QStringLiteral("8");
    case 6:
        return random.percent(70) ? QStringLiteral("9") : QStringLiteral("10");
    case 7:
        return QStringLiteral("11");
    case 8:
        return QStringLiteral("12");
    case 9:
        return random.percent(70) ? QStringLiteral("13") : QStringLiteral("14");
    case 10:
        return random.percent(70) ? QStringLiteral("15") : QStringLiteral("16");
    default:
        return random.percent(60) ? QStringLiteral("17") : QStringLiteral("18");
    }
}

// The centrals an act of the service is announced to, all of them allowed for the service.
QStringList centraisOf(Random &random, int service, const QString &tipoLivro)
{
    // OLU always comes first. This is why the UnlistedCentral fault inserts at index 1, right
    // after it.
    QStringList list{QStringLiteral("OLU")};
    switch (service) {
    case 2:
    case 3:
        list << QStringLiteral("SINTER");
        if (random.percent(40))
            list << QStringLiteral("CPI");
        break;
    case 4:
    case 5:
    case 6:
        list << QStringLiteral("IBGE");
        break;
    case 9:
    case 10:
        list << QStringLiteral("SINTER");
        break;
    case 11:
        list << QStringLiteral("SINTER");
        // Only book type 17 of service 11 adds CORI and MLRI.
        if (tipoLivro == QLatin1String("17"))
            list << QStringLiteral("CORI") << QStringLiteral("MLRI");
        break;
    default:
        break;
    }
    return list;
}

// Lays out 34 characters: the eight-digit date 1 to 30 days before creation, a second eight-digit
// date 0 to 2 days after that, the six-digit CNS, and a twelve-digit zero-padded number. For
// example, creation on 2024-06-10 with a 5-day draw starts with 20240605. BadProtocoloOlu changes
// positions 2, 4–5, 16–21 or 22–33 of this layout.
QString protocoloOlu(Random &random, const QDate &dataCriacao)
{
    const QDate first = dataCriacao.addDays(-random.between(1, 30));
    return compactDate(first) + compactDate(first.addDays(random.between(0, 2))) + officeCns
        + QStringLiteral("%1").arg(random.between(1, 999999999), 12, 10, QLatin1Char('0'));
}

// Services 8 to 11 fill DataProtocolo and NumeroProtocolo. Every other service writes them empty.
bool hasProtocol(int service)
{
    return service >= 8 && service <= 11;
}

// Services 2 to 8 and 10 fill Livro and Folha.
bool hasBookAndPage(int service)
{
    return (service >= 2 && service <= 8) || service == 10;
}

Act makeValidAct(Random &random, int service)
{
    Act act;
    act.service = service;
    const QDate today = benchNow.date();
    const QDate dataAto = random.dateBetween(QDate(2020, 9, 1), today.addDays(-1));
    // std::min keeps creation from going past today. For example, an act dated yesterday plus a
    // 3-day draw is still created today.
    const QDate dataCriacao = std::min(today, dataAto.addDays(random.between(0, 3)));
    const QDate ocorrencia = dataAto.addDays(-random.between(0, 20));
    const QString tipoLivro = tipoLivroOf(random, service);
    const bool update = random.percent(30);
    const bool exOficio = random.percent(4);
    // Services 4 to 7 fill DataOcorrencia and Matricula.
    const bool civil = service >= 4 && service <= 7;

    // Set on 5% of acts. Service 2 never gets one; service 5 gets Homoafetivo; service 11 gets a
    // value that depends on its book type; every other service gets Cancelado.
    QString statusAto;
    if (random.percent(5)) {
        if (service == 5)
            statusAto = QStringLiteral("Homoafetivo");
        else if (service == 11)
            statusAto = tipoLivro == QLatin1String("17") ? QStringLiteral("Encerrado")
                                                         : QStringLiteral("Ativo");
        else if (service != 2)
            statusAto = QStringLiteral("Cancelado");
    }
    // Only half of service 9 acts fill the four Gc fields, and the fields below all key off this
    // value.
    const QString gcStatus = service == 9 && random.percent(50) ? QStringLiteral("S") : QString();

    act.resumo = {
        {QStringLiteral("DataCriacao"), oluDate(dataCriacao)},
        {QStringLiteral("CnjCartorio"), officeCns},
        {QStringLiteral("CodigoServico"), QString::number(service)},
        {QStringLiteral("NaturezaDocumento"), naturezaOf(random, service)},
        {QStringLiteral("DataProtocolo"),
         hasProtocol(service) ? oluDate(dataAto.addDays(-random.between(0, 10))) : QString()},
        {QStringLiteral("NumeroProtocolo"),
         hasProtocol(service) ? QString::number(random.between(1000, 480000)) : QString()},
        {QStringLiteral("DataAto"), oluDate(dataAto)},
        {QStringLiteral("NumeroAto"), QString::number(random.between(1, 250000))},
        {QStringLiteral("Livro"),
         hasBookAndPage(service) ? QString::number(random.between(1, 900)) : QString()},
        {QStringLiteral("Folha"),
         hasBookAndPage(service)
             ? QStringLiteral("%1").arg(random.between(1, 400), 3, 10, QLatin1Char('0'))
             : QString()},
        {QStringLiteral("Publicado"),
         service == 11 || random.percent(60) ? QStringLiteral("S") : QStringLiteral("N")},
        {QStringLiteral("DataOcorrencia"), civil ? oluDate(ocorrencia) : QString()},
        {QStringLiteral("NumeroSelo"), exOficio ? QString() : random.letters(3) + random.digits(5)},
        {QStringLiteral("Matricula"),
         civil ? officeCns + QStringLiteral("0155") + QString::number(dataAto.year())
                 + QString::number(service - 3) + random.digits(15) + random.digits(2)
               : QString()},
        {QStringLiteral("TipoLivro"), tipoLivro},
        {QStringLiteral("TipoEnvio"), update ? QStringLiteral("A") : QStringLiteral("P")},
        {QStringLiteral("ProtocoloOLU"), update ? protocoloOlu(random, dataCriacao) : QString()},
        {QStringLiteral("DocumentoAnexo"),
         service == 1 && random.percent(30) ? QStringLiteral("N") : QStringLiteral("S")},
        {QStringLiteral("StatusAto"), statusAto},
        {QStringLiteral("UsoCartorio"),
         random.percent(50) ? QStringLiteral("Escrevente autorizado %1").arg(personName(random))
                            : QString()},
        {QStringLiteral("Sequencia"),
         tipoLivro == QLatin1String("17") ? QString::number(random.between(1, 12)) : QString()},
        {QStringLiteral("IndicadorReal"),
         tipoLivro == QLatin1String("17") ? QStringLiteral("1") : QString()},
        {QStringLiteral("ExOficio"), exOficio ? QStringLiteral("I") : QString()},
        {QStringLiteral("ComplementoExOficio"),
         exOficio ? QStringLiteral("Averbação de ofício por determinação judicial") : QString()},
        {QStringLiteral("GcStatusRtd"), gcStatus},
        {QStringLiteral("GcResumoDocumento"),
         gcStatus.isEmpty() ? QString()
                            : QStringLiteral("Contrato de prestação de serviços, %1 folhas")
                                  .arg(random.between(2, 40))},
        {QStringLiteral("GcIdentificacaoConvenio"),
         gcStatus.isEmpty() ? QString() : validCnpj(random)},
        {QStringLiteral("GcDigitoVerificador"),
         gcStatus.isEmpty() ? QString() : QString::number(random.between(0, 99))},
    };

    const QStringList roles = rolesOf(service);
    // Each act has from two to six parties, so every service, marriage included, has a second
    // party to draw on.
    const int parties = random.between(2, 6);
    for (int i = 0; i < parties; ++i) {
        const QString &role = roles[std::min<qsizetype>(i, roles.size() - 1)];
        act.partes.push_back(makeParty(random, service, role, dataAto, ocorrencia));
    }

    act.centrais = centraisOf(random, service, tipoLivro);
    // Every act declares name and CPF; further kinds are added by chance, and civil acts add
    // filiation.
    act.lgpdDados = {QStringLiteral("Nome completo"), QStringLiteral("CPF")};
    if (random.percent(70))
        act.lgpdDados << QStringLiteral("Data nascimento") << QStringLiteral("Naturalidade");
    if (random.percent(50))
        act.lgpdDados << QStringLiteral("Endereço") << QStringLiteral("Estado Civil");
    if (civil)
        act.lgpdDados << QStringLiteral("Filiação");
    act.lgpdTransfers = random.between(1, 3);
    // Services 2, 3 and 9 to 11 get the SINTER side file, which are the same services centraisOf
    // announces to SINTER.
    act.sinter = service == 2 || service == 3 || service >= 9;
    return act;
}

// One fault per faulty file. A SINTER fault withholds only the side file, so its act stays
// accepted.
enum class Fault {
    WrongCns,
    InvalidDataAto,
    FutureDataAto,
    InvalidDataCriacao,
    MissingTags,
    BadSeal,
    BadProtocoloOlu,
    ProtocoloOnFirstSending,
    UnlistedCentral,
    CentralNotAllowed,
    MissingIntegracao,
    OldStandard,
    Truncated,
    MissingPartes,
    BadPublicado,
    NoAttachedDocument,
    UnsentBookType,
    ServiceRule,
    BadParty,
    BadLgpd,
    BadSinter,
};
// Counts the enum's entries, 21 of them, as long as BadSinter stays last.
constexpr int faultKinds = int(Fault::BadSinter) + 1;

// The names must follow the enum's order one for one, since the value is used as the index.
const char *faultName(Fault fault)
{
    static constexpr std::array<const char *, faultKinds> names{
        "wrong CNS",        "invalid DataAto",
        "future DataAto",   "invalid DataCriacao",
        "missing tags",     "bad seal",
        "bad ProtocoloOLU", "ProtocoloOLU with P",
        "unlisted central", "central not allowed",
        "no Integracao",    "old standard",
        "truncated file",   "no Partes",
        "bad Publicado",    "no attached document",
        "book type 3",      "service rule",
        "bad party",        "bad Lgpd",
        "bad SINTER",
    };
    return names[std::size_t(fault)];
}

// What offices get wrong about the rules of their own service: a book type, a nature or a
// date the general rules accept and the service refuses, or a title's registry data.
void breakServiceRule(Random &random, Act &act)
{
    Fields &resumo = act.resumo;
    // Six years before benchNow, minus up to 300 more days. For example, 2018-06-14 back to as
    // early as 2017-08-18.
    const QDate sixYearsAgo = benchNow.date().addYears(-6).addDays(-random.between(0, 300));
    switch (act.service) {
    case 1:
        switch (random.between(0, 2)) {
        case 0:
            // Only unaccented letters are lowered, so the capital "Ã" stays and fails.
            setField(resumo, "NaturezaDocumento", QStringLiteral("CARTÃO DE FIRMA"));
            break;
        case 1:
            // The same book as a valid service 1 act, but written with a leading zero.
            setField(resumo, "TipoLivro", QStringLiteral("01"));
            break;
        default:
            setField(resumo, "DataAto", oluDate(sixYearsAgo));
            break;
        }
        break;
    case 2:
        setField(resumo, "TipoLivro", QStringLiteral("4"));
        break;
    case 3:
        setField(resumo, "TipoLivro", QStringLiteral("2"));
        break;
    case 4:
        setField(resumo, "TipoLivro", QStringLiteral("7"));
        break;
    case 5:
        setField(resumo, "NaturezaDocumento", QStringLiteral("Casamento Civil"));
        break;
    case 6:
        setField(resumo, "TipoLivro", QStringLiteral("11"));
        break;
    case 7:
        setField(resumo, "TipoLivro", QStringLiteral("12"));
        break;
    case 8:
        // The protocol date is moved back along with the act, up to ten days before it, so only
        // the act's age differs from a valid act.
        setField(resumo, "DataAto", oluDate(sixYearsAgo));
        setField(resumo, "DataProtocolo", oluDate(sixYearsAgo.addDays(-random.between(0, 10))));
        break;
    case 9: {
        // The agreement's CNPJ with its last check digit off by one.
        QString cnpj = validCnpj(random);
        cnpj[13] = digitChar((digitValue(cnpj[13]) + 1) % 10);
        // Every act carries the Gc tags, empty when unused, so setField can fill them even for
        // acts that had no agreement.
        setField(resumo, "GcStatusRtd", QStringLiteral("S"));
        setField(resumo, "GcResumoDocumento", QStringLiteral("Contrato de locação comercial"));
        setField(resumo, "GcIdentificacaoConvenio", cnpj);
        setField(resumo, "GcDigitoVerificador", QString::number(random.between(0, 99)));
        break;
    }
    case 10:
        setField(resumo, "TipoLivro", QStringLiteral("17"));
        break;
    // Reached by service 11, which is given a deed nature.
    default:
        setField(resumo, "NaturezaDocumento", QStringLiteral("Escritura de Compra e Venda"));
        break;
    }
}

// Faults about updates need an update: the act becomes one, announced to its centrals.
void makeUpdate(Random &random, Act &act)
{
    setField(act.resumo, "TipoEnvio", QStringLiteral("A"));
    // Reads the creation date back from its ISO text, so this must run while DataCriacao is still
    // in that form. Each file gets only one fault, so no other fault has changed it yet.
    const QDate dataCriacao
        = QDate::fromString(*fieldText(act.resumo, "DataCriacao"), QStringLiteral("yyyy-MM-dd"));
    setField(act.resumo, "ProtocoloOLU", protocoloOlu(random, dataCriacao));
}

// Applies exactly one fault to the act in place. Several cases turn the act into an update first
// through makeUpdate.
void applyFault(Random &random, Act &act, Fault fault)
{
    Fields &resumo = act.resumo;
    switch (fault) {
    case Fault::WrongCns:
        // A different six-digit CNS from the office's, still well-formed.
        setField(resumo, "CnjCartorio", QStringLiteral("048219"));
        break;
    case Fault::InvalidDataAto:
        // February 30 never exists, so the text keeps the date's shape but names no real day.
        setField(resumo, "DataAto", QStringLiteral("%1-02-30").arg(random.between(2021, 2023)));
        break;
    case Fault::FutureDataAto:
        // Two to sixty days after benchNow's date.
        setField(resumo, "DataAto", oluDate(benchNow.date().addDays(random.between(2, 60))));
        break;
    case Fault::InvalidDataCriacao:
        // The same day, rewritten as dd/MM/yyyy instead of ISO.
        setField(resumo, "DataCriacao",
                 QDate::fromString(*fieldText(resumo, "DataCriacao"), QStringLiteral("yyyy-MM-dd"))
                     .toString(QStringLiteral("dd/MM/yyyy")));
        break;
    case Fault::MissingTags:
        // The tags are removed rather than emptied. GcDigitoVerificador exists in every act, so at
        // least one tag is always gone.
        removeField(resumo, "NumeroSelo");
        removeField(resumo, "UsoCartorio");
        removeField(resumo, "GcDigitoVerificador");
        break;
    case Fault::BadSeal: {
        QString *selo = fieldText(resumo, "NumeroSelo");
        // Ex officio acts have no seal, so one is made first and then broken.
        if (selo->isEmpty())
            *selo = random.letters(3) + random.digits(5);
        *selo = random.percent(50) ? selo->left(7) + QLatin1Char('X') : selo->left(6);
        break;
    }
    case Fault::BadProtocoloOlu: {
        makeUpdate(random, act);
        QString *protocolo = fieldText(resumo, "ProtocoloOLU");
        switch (random.between(0, 3)) {
        case 0:
            (*protocolo)[2] = QLatin1Char('O');
            break;
        case 1:
            // Sets the first date's month to 13.
            protocolo->replace(4, 2, QStringLiteral("13"));
            break;
        case 2:
            // Swaps in a CNS other than the office's.
            protocolo->replace(16, 6, QStringLiteral("052871"));
            break;
        default:
            // Replaces the whole twelve-digit sequence number.
            protocolo->replace(22, 12, QStringLiteral("999999999999"));
            break;
        }
        break;
    }
    case Fault::ProtocoloOnFirstSending: {
        const QDate dataCriacao
            = QDate::fromString(*fieldText(resumo, "DataCriacao"), QStringLiteral("yyyy-MM-dd"));
        setField(resumo, "TipoEnvio", QStringLiteral("P"));
        // A protocol on a first sending (TipoEnvio P), drawn like a real one from the creation
        // date.
        setField(resumo, "ProtocoloOLU", protocoloOlu(random, dataCriacao));
        break;
    }
    case Fault::UnlistedCentral:
        makeUpdate(random, act);
        // Goes right after OLU, so the unknown name sits in the middle of the list.
        act.centrais.insert(1, QStringLiteral("XPTO"));
        break;
    case Fault::CentralNotAllowed:
        makeUpdate(random, act);
        // Services 4 to 6 get SINTER added; every other service gets SIRC, without any SIRC block.
        act.centrais << (act.service >= 4 && act.service <= 6 ? QStringLiteral("SINTER")
                                                              : QStringLiteral("SIRC"));
        break;
    case Fault::MissingIntegracao:
        makeUpdate(random, act);
        act.integracaoPresent = false;
        break;
    case Fault::OldStandard:
        act.versao = QStringLiteral("2.0");
        break;
    case Fault::Truncated:
        act.truncated = true;
        break;
    case Fault::MissingPartes:
        act.partesPresent = false;
        break;
    case Fault::BadPublicado:
        // Service 11 always publishes (S), so N breaks its rule; other services get an X, which is
        // neither S nor N.
        setField(resumo, "Publicado",
                 act.service == 11 ? QStringLiteral("N") : QStringLiteral("X"));
        break;
    case Fault::NoAttachedDocument:
        // Service 1 gets the value emptied; the others say N. Either way, generateFiles writes no
        // PDF for the act, since it only writes one when the value is S.
        setField(resumo, "DocumentoAnexo", act.service == 1 ? QString() : QStringLiteral("N"));
        break;
    case Fault::UnsentBookType:
        // No service ever draws book type 3.
        setField(resumo, "TipoLivro", QStringLiteral("3"));
        break;
    case Fault::ServiceRule:
        breakServiceRule(random, act);
        break;
    case Fault::BadParty: {
        // The last party always gets a CPF with its last check digit moved by one, whatever
        // document it had before, and loses its Documentos field.
        Fields &party = act.partes.back();
        QString *document = fieldText(party, "CpfCnpj");
        *document = validCpf(random);
        (*document)[10] = digitChar((digitValue((*document)[10]) + 1) % 10);
        removeField(party, "Documentos");
        break;
    }
    case Fault::BadLgpd:
        // Adds a data kind outside the ones makeValidAct uses, and sets the minimization value to
        // neither S nor N.
        act.lgpdDados << QStringLiteral("Carteira de Motorista");
        act.lgpdMinimizacao = QStringLiteral("X");
        break;
    case Fault::BadSinter:
        // Also forces a side file on services that otherwise write none, with version 2.0 inside
        // it.
        act.sinter = true;
        act.sinterVersao = QStringLiteral("2.0");
        break;
    }
}

// Builds the index text line by line, indenting two spaces per open element and ending each line
// with CR LF. Every open needs a matching close with the same tag.
class XmlWriter
{
public:
    void open(const char *tag)
    {
        // The tag is written before depth goes up, so the children sit one level deeper than it.
        line(QLatin1Char('<') + QLatin1String(tag) + QLatin1Char('>'));
        ++m_depth;
    }
    void close(const char *tag)
    {
        // Depth goes down before the tag is written, so the closing tag lines up with its opening
        // tag.
        --m_depth;
        line(QStringLiteral("</") + QLatin1String(tag) + QLatin1Char('>'));
    }
    // Escapes the text with toHtmlEscaped; the tag is written as it is given.
    void element(const QString &tag, const QString &text)
    {
        if (text.isEmpty())
            line(QLatin1Char('<') + tag + QStringLiteral("/>"));
        else
            line(QLatin1Char('<') + tag + QLatin1Char('>') + text.toHtmlEscaped()
                 + QStringLiteral("</") + tag + QLatin1Char('>'));
    }
    void element(const char *tag, const QString &text) { element(QLatin1String(tag), text); }
    void fields(const Fields &fields)
    {
        for (const Field &field : fields)
            element(field.tag, field.text);
    }
    const QString &text() const { return m_text; }

private:
    // For example, at depth 2 the content gets four leading spaces.
    void line(const QString &content)
    {
        m_text += QString(m_depth * 2, QLatin1Char(' ')) + content + QStringLiteral("\r\n");
    }

    QString m_text;
    int m_depth = 0;
};

// Writes a fixed Lgpd section. Only the data kinds, the minimization value and the number of
// transfers change from one act to another.
void writeLgpd(XmlWriter &xml, const Act &act)
{
    xml.open("Lgpd");
    xml.open("DadosPessoais");
    for (const QString &kind : act.lgpdDados)
        xml.element("Informacao", kind);
    xml.close("DadosPessoais");
    xml.open("Fonte");
    xml.element("Informacao", QStringLiteral("Documentos apresentados pelas partes"));
    xml.element("Informacao", QStringLiteral("Acervo da serventia"));
    xml.close("Fonte");
    xml.open("Cronograma");
    xml.element("Informacao", QStringLiteral("1"));
    xml.close("Cronograma");
    xml.open("Proposito");
    xml.element("Finalidade", QStringLiteral("1"));
    xml.element("Minimizacao", act.lgpdMinimizacao);
    xml.close("Proposito");
    xml.open("BaseLegal");
    xml.element("Informacao",
                QStringLiteral("Art. 7º, II - cumprimento de obrigação legal ou "
                               "regulatória pelo controlador"));
    xml.close("BaseLegal");
    xml.open("Transferencia");
    static const std::array<const char *, 3> receivers{
        "Central OLU", "Órgãos públicos por determinação legal", "Poder Judiciário"};
    for (int i = 0; i < act.lgpdTransfers; ++i) {
        xml.open("Item");
        xml.element("Informacao", QString::fromUtf8(receivers[std::size_t(i)]));
        xml.element("BaseLegal", QStringLiteral("S"));
        // Only the first transfer is marked I; the rest are N.
        xml.element("Autorizacao", i == 0 ? QStringLiteral("I") : QStringLiteral("N"));
        xml.close("Item");
    }
    xml.close("Transferencia");
    xml.open("Direito");
    xml.element("Politica", QStringLiteral("S"));
    xml.close("Direito");
    xml.open("Armazenamento");
    xml.element("Formato", QStringLiteral("3"));
    xml.element("Tipo", QStringLiteral("3"));
    xml.element("Responsabilidade", QStringLiteral("1"));
    xml.element("Politica", QStringLiteral("S"));
    xml.close("Armazenamento");
    xml.open("Seguranca");
    xml.element("Politica", QStringLiteral("S"));
    xml.element("Responsabilidade", QStringLiteral("1"));
    xml.close("Seguranca");
    xml.close("Lgpd");
}

// Office software on the workstations writes ISO-8859-1 with CR LF line ends.
QByteArray indexBytes(const Act &act)
{
    XmlWriter xml;
    // Element order is Versao, Resumo, Partes, Integracao, Lgpd, then the optional Sirc block.
    xml.open("Ato");
    xml.element("Versao", act.versao);
    xml.open("Resumo");
    xml.fields(act.resumo);
    xml.close("Resumo");
    if (act.partesPresent) {
        xml.open("Partes");
        for (const Fields &party : act.partes) {
            xml.open("Dados");
            xml.fields(party);
            xml.close("Dados");
        }
        xml.close("Partes");
    }
    if (act.integracaoPresent) {
        xml.open("Integracao");
        for (const QString &central : act.centrais)
            xml.element("Central", central);
        xml.close("Integracao");
    }
    writeLgpd(xml, act);
    if (act.sirc)
        act.sirc(xml);
    xml.close("Ato");

    // toLatin1 matches the encoding the declaration states; every literal in this generator is
    // within Latin-1.
    QByteArray bytes = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n")
        + xml.text().toLatin1();
    // As the office software leaves a file when it stops in mid-write.
    if (act.truncated)
        bytes.truncate(bytes.size() * 2 / 3);
    return bytes;
}

QByteArray sinterBytes(const Act &act)
{
    // Takes its values from the resumo after any fault, so a fault on DataAto or the nature
    // appears in the side file as well.
    return QStringLiteral("{\"AtoNotarial\":{\"versao\":\"%1\",\"cns\":\"%2\",\"tipoAto\":\"%3\","
                          "\"dataAto\":\"%4\",\"livro\":\"%5\",\"folha\":\"%6\"}}")
        .arg(act.sinterVersao, officeCns, fieldValue(act.resumo, "NaturezaDocumento"),
             fieldValue(act.resumo, "DataAto"), fieldValue(act.resumo, "Livro"),
             fieldValue(act.resumo, "Folha"))
        .toUtf8();
}

// One generated index as the measurements see it. bytes keeps the file's content in memory for
// parseOnly; fault only has meaning when valid is false.
struct IndexFile
{
    QString path;
    // The path in local 8-bit encoding, passed to libxml2 as the document's URL.
    QByteArray url;
    QByteArray bytes;
    bool valid = true;
    Fault fault = Fault::WrongCns;
    int service = 1;
    bool blockFaulty = false; // a SIRC block the registry's schema refuses
    QString document; // the document beside it, when its act announces one
};

// True only when the file opens and every byte is written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The indexes go to folder; the document an act announces goes to documentFolder, as the
// office drops it. The engine does not read documents: a few bytes stand for one.
std::vector<IndexFile> generateFiles(const QString &folder, const QString &documentFolder,
                                     int count)
{
    // A fixed seed, so every run writes the same corpus and the rounds measure identical files.
    Random random(20240614u);
    std::vector<IndexFile> files;
    files.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        // Every service code in turn, so even a small corpus holds acts of all of them.
        const int service = i % 11 + 1;
        Act act = makeValidAct(random, service);
        IndexFile file;
        file.service = service;
        // One draw in three, on average, makes the file faulty with a fault kind drawn uniformly.
        if (random.between(0, 2) == 0) {
            file.valid = false;
            file.fault = Fault(random.between(0, faultKinds - 1));
            applyFault(random, act, file.fault);
        }
        // For example, the first file is 048291_000001, which is the CNS and a six-digit number.
        const QString base
            = QStringLiteral("%1_%2").arg(officeCns).arg(i + 1, 6, 10, QLatin1Char('0'));
        file.path = folder + QLatin1Char('/') + base + QStringLiteral(".xml");
        file.url = QFile::encodeName(file.path);
        file.bytes = indexBytes(act);
        // Any write failure ends the program, since a missing file would skew every measurement.
        if (!writeFile(file.path, file.bytes)
            || (act.sinter
                && !writeFile(folder + QLatin1Char('/') + base + QStringLiteral("_SINTER.json"),
                              sinterBytes(act)))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.path));
            std::exit(1);
        }
        // A document goes into the PDF folder only when the act says one is attached. Otherwise
        // document stays empty, and runEngine reads that emptiness when it picks how each set may
        // end.
        if (fieldValue(act.resumo, "DocumentoAnexo") == QLatin1String("S")) {
            file.document = documentFolder + QLatin1Char('/') + base + QStringLiteral(".pdf");
            if (!writeFile(file.document, QByteArrayLiteral("%PDF-1.4\n%%EOF\n"))) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file.document));
                std::exit(1);
            }
        }
        files.push_back(std::move(file));
    }
    return files;
}

// ---------------------------------------------------------------------------------------------
// Acts of births, marriages and deaths carrying their SIRC movement, as the office software
// writes it from the act's own parties. A third of the blocks carry a fault the registry's
// schema refuses; their acts stay valid, only the block is withheld.

enum class SircFault { None, IsoDate, OutOfOrder, UnlistedValue, MissingElement };

QString upperName(const Fields &party)
{
    // SIRC records write names in capitals.
    return fieldValue(party, "Nome").toUpper();
}

void sircHead(XmlWriter &xml, Random &random, const QDate &dataAto, int tipoLivro);

// The first filiation is always a mother with a name. When both is true, a second one follows:
// named 80% of the time, otherwise marked as unknown.
void sircFiliations(XmlWriter &xml, Random &random, const char *tag, bool both = true)
{
    xml.open(tag);
    xml.element("nome", personName(random).toUpper());
    xml.element("sexo", QStringLiteral("FEMININO"));
    xml.close(tag);
    if (!both)
        return;
    xml.open(tag);
    if (random.percent(80)) {
        xml.element("nome", personName(random).toUpper());
        xml.element("sexo", QStringLiteral("MASCULINO"));
    } else {
        xml.element("nomeIgnorado", QStringLiteral("true"));
    }
    xml.close(tag);
}

// A birth record, named after the first party (the child). IsoDate writes the birth date in ISO
// form instead of dd/MM/yyyy, UnlistedValue gives a place outside the usual value, and
// MissingElement leaves out the second filiation.
void birthRecord(XmlWriter &xml, Random &random, const Act &act, const QDate &dataAto,
                 SircFault fault)
{
    sircHead(xml, random, dataAto, 1);
    xml.element("codigoIBGEMunicipio", QStringLiteral("355030"));
    xml.element("cpfIgnorado", QStringLiteral("true"));
    const QDate born = dataAto.addDays(-random.between(1, 20));
    xml.element("dataNascimento",
                fault == SircFault::IsoDate ? oluDate(born) : born.toString(u"dd/MM/yyyy"));
    xml.element("dnv", random.digits(11));
    sircFiliations(xml, random, "filiacoesNascimento", fault != SircFault::MissingElement);
    xml.element("horaNascimento",
                QStringLiteral("%1:%2")
                    .arg(random.between(0, 23), 2, 10, QLatin1Char('0'))
                    .arg(random.between(0, 59), 2, 10, QLatin1Char('0')));
    xml.element("local",
                fault == SircFault::UnlistedValue ? QStringLiteral("HOSPITAL")
                                                  : QStringLiteral("UNIDADE_SAUDE"));
    xml.element("nome", upperName(act.partes.front()));
    xml.element("sexo",
                random.percent(50) ? QStringLiteral("MASCULINO") : QStringLiteral("FEMININO"));
}

// A marriage record with both spouses taken from the first two parties. When IsoDate is set, the
// celebration date switches to the dd/MM/yyyy form instead of ISO with an offset; MissingElement
// writes only conjuge1; UnlistedValue names a different property regime.
void marriageRecord(XmlWriter &xml, Random &random, const Act &act, const QDate &dataAto,
                    SircFault fault)
{
    sircHead(xml, random, dataAto, 2);
    xml.element("dataCelebracaoCasamento",
                fault == SircFault::IsoDate ? dataAto.toString(u"dd/MM/yyyy")
                                            : oluDate(dataAto) + QStringLiteral("T00:00:00-03:00"));
    xml.element("regimeCasamento",
                fault == SircFault::UnlistedValue ? QStringLiteral("SEPARACAO_TOTAL")
                                                  : QStringLiteral("COMUNHAO_PARCIAL"));
    const int spouses = fault == SircFault::MissingElement ? 1 : 2;
    for (int i = 0; i < spouses; ++i) {
        const char *tag = i == 0 ? "conjuge1" : "conjuge2";
        xml.open(tag);
        xml.element("dataNascimento",
                    fieldValue(act.partes[std::size_t(i)], "DataNascimento")
                        + QStringLiteral("T00:00:00"));
        sircFiliations(xml, random, "filiacoesConjuge");
        xml.element("nome", upperName(act.partes[std::size_t(i)]));
        xml.element("sexo", i == 0 ? QStringLiteral("MASCULINO") : QStringLiteral("FEMININO"));
        xml.close(tag);
    }
}

// A death record named after the first party. IsoDate writes the death date in ISO form with a
// time, MissingElement leaves out the CPF number, and UnlistedValue names a different kind of
// death.
void deathRecord(XmlWriter &xml, Random &random, const Act &act, const QDate &dataAto,
                 SircFault fault)
{
    sircHead(xml, random, dataAto, 4);
    const QDate died = dataAto.addDays(-random.between(0, 3));
    xml.element("dataObito",
                fault == SircFault::IsoDate ? oluDate(died) + QStringLiteral("T00:00:00")
                                            : died.toString(u"dd/MM/yyyy"));
    xml.open("documentosFalecido");
    xml.element("dono", QStringLiteral("FALECIDO"));
    if (fault != SircFault::MissingElement)
        xml.element("numero", validCpf(random));
    xml.element("tipo", QStringLiteral("CPF"));
    xml.close("documentosFalecido");
    xml.element("estadoCivil",
                random.percent(50) ? QStringLiteral("CASADO") : QStringLiteral("VIUVO"));
    sircFiliations(xml, random, "filiacoesObito");
    xml.element("nome", upperName(act.partes.front()));
    xml.element("sexo", QStringLiteral("MASCULINO"));
    xml.element("tipoMorte",
                fault == SircFault::UnlistedValue ? QStringLiteral("ACIDENTAL")
                                                  : QStringLiteral("NATURAL"));
}

// The header shared by the three records. Book types 1, 2 and 4 come from the birth, marriage and
// death records that call it.
void sircHead(XmlWriter &xml, Random &random, const QDate &dataAto, int tipoLivro)
{
    xml.element("acervo", QStringLiteral("1"));
    xml.element("anoRegistro", QString::number(dataAto.year()));
    xml.element("codServentia", officeCns);
    xml.element("dataRegistro", oluDate(dataAto) + QStringLiteral("T00:00:00-03:00"));
    xml.element("dvMatricula", random.digits(2));
    xml.element("folha", QString::number(random.between(1, 300)));
    xml.element("numeroLivro", QString::number(random.between(1, 200)));
    xml.element("termo", QString::number(random.between(1, 99999)));
    xml.element("tipoLivro", QString::number(tipoLivro));
    xml.element("tipoServico", QStringLiteral("55"));
}

// The act becomes one announced to SIRC, with its movement: usually one inclusion, sometimes
// a correction sent as an exclusion and an alteration in the movement's order.
void addSircBlock(Random &random, Act &act, SircFault fault)
{
    // The act now also lists SIRC among its centrals, which the bare copy made in
    // generateSircFiles does not.
    act.centrais << QStringLiteral("SIRC");
    const QDate dataAto
        = QDate::fromString(fieldValue(act.resumo, "DataAto"), QStringLiteral("yyyy-MM-dd"));
    QStringList kinds{QStringLiteral("Inclusao")};
    if (random.percent(20))
        kinds << QStringLiteral("Exclusao") << QStringLiteral("Alteracao");
    if (act.service == 5 && kinds.size() > 1)
        kinds.swapItemsAt(1, 2); // marriages put alterations before exclusions
    // Replaces the whole list with exclusion and alteration in the order opposite to the service's
    // usual one, and drops the inclusion.
    if (fault == SircFault::OutOfOrder)
        kinds = act.service == 5
            ? QStringList{QStringLiteral("Exclusao"), QStringLiteral("Alteracao")}
            : QStringList{QStringLiteral("Alteracao"), QStringLiteral("Exclusao")};
    const char *names[] = {"Nascimento", "Casamento", "Obito"};
    // Indexed by service minus 4, so only services 4 to 6 may get here.
    const QString kindName = QLatin1String(names[act.service - 4]);
    // The records' seed is drawn now. The block is then the same every time indexBytes calls the
    // writer, and the outer generator moves on by one draw only.
    const unsigned seed = unsigned(random.between(0, 1 << 30));

    // act is copied while its sirc is still empty, so the captured copy does not hold this writer.
    act.sirc = [act = act, kinds, kindName, fault, seed, dataAto](XmlWriter &xml) {
        Random records(seed);
        // For example, movimentoNascimentoTO holding registroNascimentoInclusao.
        const QByteArray root = "movimento" + kindName.toLatin1() + "TO";
        xml.open("Sirc");
        xml.open(root.constData());
        xml.element(QStringLiteral("versaoLayout") + kindName, QStringLiteral("5.0"));
        for (const QString &kind : kinds) {
            const QByteArray tag = "registro" + kindName.toLatin1() + kind.toLatin1();
            xml.open(tag.constData());
            if (act.service == 4)
                birthRecord(xml, records, act, dataAto, fault);
            else if (act.service == 5)
                marriageRecord(xml, records, act, dataAto, fault);
            else
                deathRecord(xml, records, act, dataAto, fault);
            xml.close(tag.constData());
        }
        xml.close(root.constData());
        xml.close("Sirc");
    };
}

// Pairs of files of the same acts: with their SIRC block and without it.
std::pair<std::vector<IndexFile>, std::vector<IndexFile>> generateSircFiles(const QString &folder,
                                                                            int count)
{
    // A seed of its own, so this corpus does not shift when the main corpus changes.
    Random random(20160701u);
    std::pair<std::vector<IndexFile>, std::vector<IndexFile>> files;
    for (int i = 0; i < count; ++i) {
        // Births, marriages and deaths in turn.
        const int service = i % 3 + 4;
        Act act = makeValidAct(random, service);
        // A marriage's SIRC record names both spouses.
        while (act.partes.size() < 2)
            act.partes.push_back(act.partes.front());
        // One act in three, on average, gets a block fault, drawn uniformly among the four kinds.
        const SircFault fault = random.between(0, 2) == 0
            ? SircFault(random.between(int(SircFault::IsoDate), int(SircFault::MissingElement)))
            : SircFault::None;
        // Copied before the block is added, so the pair differs only in the Sirc block and the
        // SIRC central.
        Act bare = act;
        addSircBlock(random, act, fault);
        for (const auto &[which, source, tag] :
             {std::tuple{&files.first, &act, "S"}, std::tuple{&files.second, &bare, "N"}}) {
            IndexFile file;
            file.service = service;
            // For example, 048291_S000001.xml for the act with its block and 048291_N000001.xml
            // for the one without.
            file.path = folder
                + QStringLiteral("/%1_%2%3.xml")
                      .arg(officeCns, QLatin1String(tag))
                      .arg(i + 1, 6, 10, QLatin1Char('0'));
            file.url = QFile::encodeName(file.path);
            file.bytes = indexBytes(*source);
            // Set on both files of the pair, though only the S file holds a block.
            file.blockFaulty = fault != SircFault::None;
            if (!writeFile(file.path, file.bytes)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file.path));
                std::exit(1);
            }
            which->push_back(std::move(file));
        }
    }
    return files;
}

// ---------------------------------------------------------------------------------------------
// Measurements.

struct Timing
{
    double wallMs = 0;
    double cpuMs = 0;
};

// Measures wall time in nanoseconds through QElapsedTimer and the process's CPU time through
// std::clock, both converted to milliseconds.
Timing timed(const std::function<void()> &work)
{
    QElapsedTimer wall;
    const std::clock_t cpuStart = std::clock();
    wall.start();
    work();
    Timing timing;
    timing.wallMs = double(wall.nsecsElapsed()) / 1e6;
    timing.cpuMs = double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC;
    return timing;
}

// The first round always replaces best; later rounds replace it only when their wall time is
// lower. Both times of the fastest run are kept together.
void keepBest(Timing &best, const Timing &t, int round)
{
    if (round == 0 || t.wallMs < best.wallMs)
        best = t;
}

using Subset = std::vector<const IndexFile *>;

// Parses the bytes held in memory, with no disk read, and frees each document at once. The result
// is not looked at, so faulty files cost only what the parser spends on them.
Timing parseOnly(const Subset &files)
{
    return timed([&] {
        for (const IndexFile *file : files) {
            xmlDocPtr doc = xmlReadMemory(file->bytes.constData(), int(file->bytes.size()),
                                          file->url.constData(), nullptr, untrustedParseOptions());
            xmlFreeDoc(doc);
        }
    });
}

// Like parseOnly, but reads each file from disk first, as the batch run does. A file that cannot
// be opened is skipped.
Timing readAndParse(const Subset &files)
{
    return timed([&] {
        for (const IndexFile *file : files) {
            QFile in(file->path);
            if (!in.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = in.readAll();
            xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()),
                                          file->url.constData(), nullptr, untrustedParseOptions());
            xmlFreeDoc(doc);
        }
    });
}

// What one engine pass yields: its timing, the accepted count, which faults got through, the
// history's size, and the SIRC releases.
struct EngineRun
{
    Timing timing;
    int accepted = 0;
    // Faulty files the engine let through, by fault.
    std::array<int, faultKinds> faultsAccepted{};
    // Counted from the history records afterwards, one for each "   --> " marker in a record's
    // Erro.
    int messages = 0;
    int records = 0;
    // Files after which the validator's state allowed SIRC sending.
    int sircReleased = 0;
    int faultyBlocksReleased = 0;
};

// How the history's writes are committed.
enum class Commits {
    // As the batch run does: the sets share one transaction, committed once a group of refused
    // sets waits to move and before an accepted set that wrote messages would move; only a
    // set without its document, which may wait for it, has a savepoint.
    AsTheRun,
    // A commit per file.
    EachFile,
};

// One batch pass over the files with a store of its own, empty at the start as after a clear,
// so that every round writes the same history.
EngineRun runEngine(const Subset &files, const QString &indexFolder, const QString &documentFolder,
                    const Clock &clock, Commits commits = Commits::AsTheRun)
{
    SilentMessages messages;
    // The application folder lives only until the function returns, so each pass starts with a
    // store and history of its own.
    QTemporaryDir application;
    StartupSequence startup({application.path(), computer, [](const QString &) { return false; }},
                            messages, clock);
    DataModule &store = startup.createDataModule();
    startup.prepareWorkspace();
    const ProcessValues &values = startup.values();

    // Points the engine at the office's CNS and at the two folders generateFiles wrote, so the
    // documents sit where the engine looks for them.
    Parametros parametros = store.parametros();
    parametros.Cns = officeCns;
    parametros.CaminhoPdf = documentFolder;
    parametros.CaminhoXml = indexFolder;

    IndexValidator validator(store.history(), clock, values, parametros);
    EngineRun run;
    // Only the validation loop and its commits are timed. Startup before it and the record count
    // after it are not.
    run.timing = timed([&] {
        HistoryTransaction history(store.connection());
        std::size_t refusedWaiting = 0;
        for (const IndexFile *file : files) {
            history.beginSet(file->document.isEmpty() ? HistoryTransaction::SetEnd::MayBeDropped
                                                      : HistoryTransaction::SetEnd::Kept);
            // The state is given the file's path before the call, for every file.
            validator.context().state.vArquivoXML = file->path;
            const bool accepted = validator.ValidaArquivoXML(file->path);
            const bool wrote = history.keepSet();
            // Counts refused sets since the last commit, not in a row, and goes back to zero
            // whenever a commit is made.
            refusedWaiting += accepted ? 0 : 1;
            // For example, under AsTheRun with no accepted set writing messages, a commit comes as
            // soon as RefusedSetQueue::setsPerCommit refused sets have gathered.
            if (commits == Commits::EachFile || refusedWaiting == RefusedSetQueue::setsPerCommit
                || (accepted && wrote)) {
                history.commit();
                refusedWaiting = 0;
            }
            if (accepted) {
                ++run.accepted;
                if (!file->valid)
                    ++run.faultsAccepted[std::size_t(file->fault)];
            }
            // Read right after this file's validation, so it reflects the file just checked.
            if (validator.state().vLiberaEnvioSirc) {
                ++run.sircReleased;
                run.faultyBlocksReleased += file->blockFaulty ? 1 : 0;
            }
        }
        // Commits whatever sets came after the last commit inside the loop.
        history.commit();
    });

    // Reads what the pass left visible in the history, outside the timed part.
    for (const HistoryRecord &record : store.history().visibleRecords()) {
        ++run.records;
        run.messages += int(record.Erro.value_or(QString()).count(QStringLiteral("   --> ")));
    }
    return run;
}

void keepBest(EngineRun &best, const EngineRun &run, int round)
{
    if (round == 0 || run.timing.wallMs < best.timing.wallMs)
        best = run;
}

// Turns a total in milliseconds into microseconds per file. For example, 250 ms over 1000 files
// gives 250 µs; zero files gives 0.
double perFile(double ms, std::size_t files)
{
    return files ? ms * 1000.0 / double(files) : 0;
}

// Prints wall time, per-file time and CPU time. With a reference, it also prints the wall-time
// ratio to that parse-only run.
void printLine(const char *label, const Timing &t, std::size_t files, const Timing *reference)
{
    std::printf("%-44s %9.1f ms %8.1f us/file  cpu %9.1f ms", label, t.wallMs,
                perFile(t.wallMs, files), t.cpuMs);
    if (reference)
        std::printf("  %6.2fx parse only", t.wallMs / reference->wallMs);
    std::printf("\n");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // A non-numeric argument reads as 0 and is clamped to 1 file. Counts are kept between 1 and
    // 100000, and rounds between 1 and 20.
    const int count
        = std::clamp(argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000, 1, 100000);
    const int rounds = std::clamp(argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3, 1, 20);
    // Called once, before any file is generated or parsed.
    prepareXmlLibrary();
    const FixedClock clock(benchNow);

    // Holds both office folders for the whole run; the folder is removed when main returns.
    QTemporaryDir office;
    const QString indexFolder = office.filePath(QStringLiteral("XML"));
    const QString documentFolder = office.filePath(QStringLiteral("PDF"));
    QDir().mkpath(indexFolder);
    QDir().mkpath(documentFolder);

    QElapsedTimer generation;
    generation.start();
    const std::vector<IndexFile> files = generateFiles(indexFolder, documentFolder, count);
    // A third as many SIRC pairs as index files, and at least 3. For example, 1000 files give 333
    // pairs, written to the same index folder.
    const auto [sircFiles, bareFiles] = generateSircFiles(indexFolder, std::max(3, count / 3));
    const double generationMs = double(generation.nsecsElapsed()) / 1e6;

    Subset all;
    Subset valid;
    Subset faulty;
    std::array<int, faultKinds> faults{};
    // Twelve slots, so service codes 1 to 11 index the array directly.
    std::array<int, 12> services{};
    qint64 bytes = 0;
    for (const IndexFile &file : files) {
        all.push_back(&file);
        (file.valid ? valid : faulty).push_back(&file);
        if (!file.valid)
            ++faults[std::size_t(file.fault)];
        bytes += file.bytes.size();
        ++services[std::size_t(file.service)];
    }

    std::printf("%d index files of standard 3.0 (%zu valid, %zu faulty), %.1f KB on average, "
                "written in %.0f ms to %s\n",
                count, valid.size(), faulty.size(), double(bytes) / count / 1024.0, generationMs,
                qPrintable(indexFolder));
    std::printf("services:");
    for (int service = 1; service <= 11; ++service)
        std::printf("%s %d: %d", service > 1 ? "," : "", service, services[std::size_t(service)]);
    std::printf("\nfaults:");
    for (int i = 0; i < faultKinds; ++i)
        std::printf("%s %s %d", i ? "," : "", faultName(Fault(i)), faults[std::size_t(i)]);
    std::printf("\n  (a SINTER fault withholds only the side file: its act stays accepted)\n");
    Subset withSirc;
    Subset withoutSirc;
    Subset validBlocks;
    qint64 sircBytes = 0;
    int faultyBlocks = 0;
    for (std::size_t i = 0; i < sircFiles.size(); ++i) {
        withSirc.push_back(&sircFiles[i]);
        withoutSirc.push_back(&bareFiles[i]);
        // The size difference within a pair is the block plus its Central element.
        sircBytes += sircFiles[i].bytes.size() - bareFiles[i].bytes.size();
        faultyBlocks += sircFiles[i].blockFaulty ? 1 : 0;
        if (!sircFiles[i].blockFaulty)
            validBlocks.push_back(&sircFiles[i]);
    }
    std::printf("%zu acts of services 4 to 6 announced to SIRC, with their movement (%d blocks "
                "faulty; %.1f KB per block on average) and the same acts without it\n",
                sircFiles.size(), faultyBlocks,
                double(sircBytes) / double(std::max<std::size_t>(1, sircFiles.size())) / 1024.0);
    std::printf("best of %d rounds; engine rounds each start with an empty history\n\n", rounds);

    // Rounds interleave the measurements, so that a slow spell of the machine hits them alike.
    Timing parseAll;
    Timing parseValid;
    Timing parseFaulty;
    Timing readParseAll;
    EngineRun engineAll;
    EngineRun engineAllEachFile;
    EngineRun engineValid;
    EngineRun engineFaulty;
    Timing parseSirc;
    Timing parseBare;
    EngineRun engineSirc;
    EngineRun engineBare;
    Timing parseValidBlocks;
    EngineRun engineValidBlocks;
    // Each round runs every measurement once. Engine passes use fresh stores, so history from one
    // pass never reaches the next.
    for (int round = 0; round < rounds; ++round) {
        keepBest(parseAll, parseOnly(all), round);
        keepBest(parseValid, parseOnly(valid), round);
        keepBest(parseFaulty, parseOnly(faulty), round);
        keepBest(readParseAll, readAndParse(all), round);
        keepBest(engineAll, runEngine(all, indexFolder, documentFolder, clock), round);
        keepBest(engineAllEachFile,
                 runEngine(all, indexFolder, documentFolder, clock, Commits::EachFile), round);
        keepBest(engineValid, runEngine(valid, indexFolder, documentFolder, clock), round);
        keepBest(engineFaulty, runEngine(faulty, indexFolder, documentFolder, clock), round);
        keepBest(parseSirc, parseOnly(withSirc), round);
        keepBest(parseBare, parseOnly(withoutSirc), round);
        keepBest(engineSirc, runEngine(withSirc, indexFolder, documentFolder, clock), round);
        keepBest(engineBare, runEngine(withoutSirc, indexFolder, documentFolder, clock), round);
        keepBest(parseValidBlocks, parseOnly(validBlocks), round);
        keepBest(engineValidBlocks, runEngine(validBlocks, indexFolder, documentFolder, clock),
                 round);
        // The anchor again at the round's other end: the first measurement after the engine's
        // runs was seen to come out slower, which would flatter the engine's ratio.
        keepBest(parseAll, parseOnly(all), round + 1);
    }

    printLine("parse only, all files (libxml2, in memory)", parseAll, all.size(), nullptr);
    printLine("read from disk + parse only, all files", readParseAll, all.size(), &parseAll);
    printLine("engine, all files, history on disk", engineAll.timing, all.size(), &parseAll);
    std::printf("  %d accepted, %zu refused; history: %d messages in %d records\n",
                engineAll.accepted, all.size() - std::size_t(engineAll.accepted),
                engineAll.messages, engineAll.records);
    printLine("engine, all files, a commit per file", engineAllEachFile.timing, all.size(),
              &parseAll);
    std::printf("  faulty files accepted:");
    for (int i = 0; i < faultKinds; ++i) {
        if (engineAll.faultsAccepted[std::size_t(i)] > 0)
            std::printf(" %s %d", faultName(Fault(i)), engineAll.faultsAccepted[std::size_t(i)]);
    }
    std::printf("\n\n");

    printLine("parse only, valid files", parseValid, valid.size(), nullptr);
    printLine("engine, valid files", engineValid.timing, valid.size(), &parseValid);
    std::printf("  %d accepted, %zu refused; history: %d messages in %d records\n",
                engineValid.accepted, valid.size() - std::size_t(engineValid.accepted),
                engineValid.messages, engineValid.records);
    printLine("parse only, faulty files", parseFaulty, faulty.size(), nullptr);
    printLine("engine, faulty files, history on disk", engineFaulty.timing, faulty.size(),
              &parseFaulty);
    std::printf("  %d accepted, %zu refused; history: %d messages in %d records\n\n",
                engineFaulty.accepted, faulty.size() - std::size_t(engineFaulty.accepted),
                engineFaulty.messages, engineFaulty.records);

    printLine("parse only, acts with SIRC blocks", parseSirc, withSirc.size(), nullptr);
    printLine("engine, acts with SIRC blocks", engineSirc.timing, withSirc.size(), &parseSirc);
    std::printf("  %d accepted, %zu refused; %d blocks released (%d of them faulty); history: "
                "%d messages in %d records\n",
                engineSirc.accepted, withSirc.size() - std::size_t(engineSirc.accepted),
                engineSirc.sircReleased, engineSirc.faultyBlocksReleased, engineSirc.messages,
                engineSirc.records);
    printLine("parse only, the same acts without blocks", parseBare, withoutSirc.size(), nullptr);
    printLine("engine, the same acts without blocks", engineBare.timing, withoutSirc.size(),
              &parseBare);
    // The engine's time with blocks minus its time on the same acts without them, spread over the
    // number of acts.
    std::printf("  SIRC block: %.1f us per act beyond the act's own validation\n",
                perFile(engineSirc.timing.wallMs - engineBare.timing.wallMs, withSirc.size()));
    printLine("parse only, acts whose blocks are valid", parseValidBlocks, validBlocks.size(),
              nullptr);
    printLine("engine, acts whose blocks are valid", engineValidBlocks.timing, validBlocks.size(),
              &parseValidBlocks);
    std::printf("  %d blocks released of %zu; history: %d messages\n\n",
                engineValidBlocks.sircReleased, validBlocks.size(), engineValidBlocks.messages);

    // What the faulty files cost beyond a valid file's validation is the history's writing.
    const double validFileUs = perFile(engineValid.timing.wallMs, valid.size());
    // The valid files' per-file cost times the number of faulty files is taken as their plain
    // validation; whatever the faulty run spent beyond that is put down to history. For example,
    // 200 µs × 300 files is 60 ms, and a 90 ms run leaves 30 ms, which over 1500 messages is 20 µs
    // each.
    const double historyMs
        = engineFaulty.timing.wallMs - validFileUs * double(faulty.size()) / 1000.0;
    // Skipped when the faulty run wrote no messages, so nothing is divided by zero.
    if (engineFaulty.messages > 0)
        std::printf("split: %.1f us to validate a file; about %.0f us per history message "
                    "(%.0f of %.0f ms of the whole run)\n",
                    validFileUs, historyMs * 1000.0 / engineFaulty.messages,
                    historyMs / engineFaulty.messages * engineAll.messages,
                    engineAll.timing.wallMs);
    // Compares the engine over all files with libxml2 parsing the same bytes in memory; the goal
    // counts as met at three times or less.
    std::printf("goal, engine over all files within 3x of parse only: %.2fx (%s); valid files "
                "%.2fx\n",
                engineAll.timing.wallMs / parseAll.wallMs,
                engineAll.timing.wallMs <= 3 * parseAll.wallMs ? "met" : "not met",
                engineValid.timing.wallMs / parseValid.wallMs);
    return 0;
}
