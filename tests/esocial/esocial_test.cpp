// eSocial S-2240 from stored evaluations: the agents and their figures (hand
// computed from the rows inserted here), the missing-data list, the XML
// validated against the published S-1.3 schema (with only ds:Signature made
// optional: the event is written unsigned), and qhs-cli "esocial s2240".

#include "Cenario.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "app/cli/Command.h"
#include "esocial/EventoS2240.h"
#include "esocial/XmlS2240.h"
#include "heat/CalculoIBUTG.h"
#include "heat/CalculoIBUTGDb.h"
#include "heat/reports/JulgamentoIBUTG.h"
#include "noise/reports/DosReportData.h"
#include "platform/Formats.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTextStream>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <map>

using namespace qhs;
using namespace qhs::esocial;
using qhs::test::inserir;
using namespace qhs::esocial::cenario;

namespace {

// Test texts hold accented letters and typographic symbols, so literals go through UTF-8 rather
// than Latin-1.
QString u8(const char* s) { return QString::fromUtf8(s); }


// Schemas are read from the source tree, so the tests do not depend on the build directory holding
// a copy.
QString xsd(const char* nome) { return test::sourceDir() + QStringLiteral("/tests/esocial/xsd/") + QString::fromLatin1(nome); }

// xmllint --noout --schema: exit code and what it said.
std::pair<int, QString> xmllint(const QString& esquema, const QString& arquivo)
{
    // No working directory is set, so the schema and file paths passed in must be absolute;
    // dir.file and sourceDir supply them that way.
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), esquema, arquivo});
    // Waits at most 60 seconds. If xmllint cannot be started, or does not finish in time, the
    // result is -1 with a message, and a caller's EXPECT_EQ against 0 prints it.
    if (!p.waitForFinished(60000))
        return {-1, QStringLiteral("xmllint did not finish")};
    // With --noout, validation problems and the "validates" line go to standard error, so only
    // that stream is kept.
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

// Text of every element with this name, in document order.
QStringList textos(const QByteArray& xml, const QString& elemento)
{
    QStringList out;
    // Parses the whole document from the start on each call, so element order is document order
    // regardless of nesting.
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        // SkipChildElements returns only the element's own text and steps over nested elements,
        // leaving the reader after the end tag so the loop continues.
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == elemento)
            out << r.readElementText(QXmlStreamReader::SkipChildElements);
    }
    // Malformed XML fails the calling test but still returns whatever was collected before the
    // error.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

// Each test gets a fresh database file in its own scratch directory with the standard scenario
// inserted, so edits made by one test never reach another.
class S2240 : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = test::novoBanco(dir.file(QStringLiteral("t.db")), QStringLiteral("esocial_teste"));
        // The scenario's row ids are copied into members because later SQL edits and checks refer
        // to them by id.
        const Cenario c = inserirCenario(db);
        trabalhador = c.trabalhador;
        avaliadora = c.avaliadora;
        dos = c.dos;
        calor = c.calor;
        vib = c.vib;
    }

    // Values are bound positionally in list order, so the list must follow the order of the
    // placeholders. A failing statement reports the SQL text and returns from this helper with a
    // fatal failure.
    void executar(const QString& sql, const QVariantList& valores)
    {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant& v : valores)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << sql.toStdString();
    }

    // March 2026 covers every evaluation in the scenario. The clock is pinned so the event id,
    // which embeds 20260401120000, is the same on every run.
    EntradaS2240 entrada() const
    {
        EntradaS2240 e;
        e.idTrabalhador = trabalhador;
        e.de = QDate(2026, 3, 1);
        e.ate = QDate(2026, 3, 31);
        // The five answers map in this order: medProtecao, condFuncto, usoInint, periodicTroca,
        // higienizacao. So "SSSNS" gives every flag true except periodicTroca, which is what the
        // first test expects.
        e.declaracaoEpi = DeclaracaoEpi::deTexto(QStringLiteral("SSSNS"));
        e.agora = QDateTime(QDate(2026, 4, 1), QTime(12, 0, 0));
        return e;
    }

    // qhs-cli in process: exit status, standard output, standard error.
    struct Saida {
        int codigo = 0;
        QString out, err;
    };
    // Runs the command parser in this process with both streams captured into strings. The
    // database argument is the fixture's own file, so edits made through db are visible to the
    // command.
    Saida cli(const QStringList& palavras)
    {
        Saida s;
        QTextStream o(&s.out), e(&s.err);
        const QString base = dir.file(QStringLiteral("t.db"));
        cli::Context ctx{base, &o, &e};
        s.codigo = cli::runCommandLine(qhs::test::mapDbArgs(QStringList{QStringLiteral("--db"), base} + palavras), ctx);
        // QTextStream buffers its output, so both streams are flushed before the strings are
        // returned and read.
        o.flush();
        e.flush();
        return s;
    }

    // Declared before db so it is destroyed after it, and the database file is removed only once
    // the connection object is gone.
    test::ScratchDir dir;
    QSqlDatabase db;
    qint64 trabalhador = 0, avaliadora = 0, dos = 0, calor = 0, vib = 0;
};

TEST_F(S2240, CadaAgenteComCodigoUnidadeTecnicaEValorDoRelatorio)
{
    // The fixture's unchanged scenario with the full employer declaration must build an event that
    // needs nothing more.
    const Result<EventoS2240> ev = montarS2240(db, entrada());
    ASSERT_TRUE(ev) << ev.message().toStdString();
    EXPECT_TRUE(ev->completo()) << textoPendencias(*ev).toStdString();

    struct Esperado {
        const char* intConc;
        int unMed;
        const char* tecMedicao;
        std::optional<double> limTol;
        Origem origem;
    };
    // Figures are compared as text because intConcTexto is the exact digit string the XML carries;
    // for example vibration keeps two decimals and noise one.
    const std::map<QString, Esperado> esperados{
        {kCodRuido, {"87.0", kUnMedDbA, "NHO 01 (FUNDACENTRO) - dosimetria", std::nullopt, Origem::Dosimetria}},
        {kCodVibMaoBraco, {"3.46", kUnMedMs2, "NHO 10 (FUNDACENTRO) - aren", std::nullopt, Origem::Vibracao}},
        {kCodVibCorpoAren, {"0.61", kUnMedMs2, "NHO 09 (FUNDACENTRO)", std::nullopt, Origem::Vibracao}},
        {kCodVibCorpoVdvr, {"17.13", kUnMedMs175, "NHO 09 (FUNDACENTRO) - VDVR", std::nullopt, Origem::Vibracao}},
        {kCodCalor, {"29.0", kUnMedCelsius, "NR-15 Anexo 3 (IBUTG)", 28.5, Origem::Calor}},
    };
    // The counts must match and each agent's code must be a key, so an unexpected agent fails at
    // once.
    ASSERT_EQ(ev->agentes.size(), esperados.size());
    for (const AgenteNocivo& a : ev->agentes) {
        SCOPED_TRACE(a.codAgNoc.toStdString());
        ASSERT_TRUE(esperados.count(a.codAgNoc));
        const Esperado& x = esperados.at(a.codAgNoc);
        EXPECT_EQ(a.tpAval, 1);
        EXPECT_EQ(a.intConcTexto(), QString::fromLatin1(x.intConc));
        EXPECT_EQ(a.unMed, x.unMed);
        EXPECT_EQ(a.tecMedicao, u8(x.tecMedicao));
        EXPECT_EQ(a.limTol, x.limTol);
        EXPECT_EQ(a.origem, x.origem);
        // Each measuring-technique text is held to 40 characters.
        EXPECT_LE(a.tecMedicao.size(), 40);
    }
    // Only the noise agent carries a protector: used, effective (87,0 - 16 =
    // 71 dB(A)), CA within its validity on the day, the employer's answers.
    for (const AgenteNocivo& a : ev->agentes) {
        // Agents other than noise report utilizEPI 0 and have no protector fields to check.
        if (a.codAgNoc != kCodRuido) {
            EXPECT_EQ(a.utilizEPI, 0);
            continue;
        }
        EXPECT_EQ(a.idAvaliacao, dos);
        EXPECT_EQ(a.utilizEPI, 2);
        EXPECT_EQ(a.eficEpi, std::optional<bool>(true));
        ASSERT_EQ(a.epis.size(), 1u);
        EXPECT_EQ(a.epis[0].ca, QStringLiteral("5745"));
        EXPECT_TRUE(a.przValid);
        EXPECT_TRUE(a.medProtecao && a.condFuncto && a.usoInint && a.higienizacao);
        EXPECT_FALSE(a.periodicTroca);
    }
    ASSERT_EQ(ev->responsaveis.size(), 1u);
    const Responsavel& r = ev->responsaveis[0];
    EXPECT_EQ(r.cpf, QStringLiteral("11144477735"));
    EXPECT_EQ(r.ideOC, 4);
    EXPECT_EQ(r.nrOC, QStringLiteral("5060123456"));
    EXPECT_EQ(r.ufOC, QStringLiteral("SP"));
    EXPECT_EQ(ev->cpfTrab, QStringLiteral("52998224725"));
    EXPECT_EQ(ev->nrInscEmpregador(), QStringLiteral("11222333"));
    // The id combines the employer's registration padded with zeros, the pinned time 2026-04-01
    // 12:00:00 and a trailing sequence, so any change to entrada().agora changes it.
    EXPECT_EQ(ev->id, QStringLiteral("ID1112223330000002026040112000000001"));
    // The condition start is the first day of the requested period.
    EXPECT_EQ(ev->dtIniCondicao, QDate(2026, 3, 1));
}

TEST_F(S2240, ADosimetriaMaisAltaDoPeriodoValeEAOutraFicaNaObservacao)
{
    // A second dosimetry in the same period for the same worker and evaluator; its NEN 90.05 beats
    // the scenario's 87.0.
    const qint64 outra = inserir(db, "tb_dos_cab", {{"Data", "2026-03-20 00:00:00"}, {"Avaliado", u8(kTrabalhador)},
                                                    {"Avaliador", u8(kAvaliadora)}, {"FDDos1", 3}});
    inserir(db, "tb_dos_res", {{"ID_DOS", outra}, {"dos1_NEN", 90.05}});
    const Result<EventoS2240> ev = montarS2240(db, entrada());
    ASSERT_TRUE(ev) << ev.message().toStdString();
    int ruidos = 0;
    for (const AgenteNocivo& a : ev->agentes)
        if (a.codAgNoc == kCodRuido) {
            ++ruidos;
            // Only one noise agent is emitted, taken from the higher dosimetry. Its figure prints
            // as 90.1, and its protector state comes from that dosimetry.
            EXPECT_EQ(a.idAvaliacao, outra);
            EXPECT_EQ(a.intConcTexto(), QStringLiteral("90.1"));
            EXPECT_EQ(a.utilizEPI, 0);  // that day no protector was recorded
        }
    EXPECT_EQ(ruidos, 1);
    // The dosimetry that was not used is still recorded, by id, among the event's observations.
    EXPECT_TRUE(ev->observacoes.join(u'\n').contains(QStringLiteral("dosimetria %1").arg(dos)))
        << ev->observacoes.join(u'\n').toStdString();
}

TEST_F(S2240, SemOCanalNHO01ORuidoVemDoCanalNR15)
{
    // Clearing dos2_NEN removes the NHO 01 channel. The noise figure then falls back to dos1_NEN
    // (88.04, printed 88.0), and the technique text names NR-15 Anexo 1.
    executar(QStringLiteral("update tb_dos_res set dos2_NEN = ? where ID_DOS = ?"), {QVariant(), dos});
    const Result<EventoS2240> ev = montarS2240(db, entrada());
    ASSERT_TRUE(ev) << ev.message().toStdString();
    ASSERT_FALSE(ev->agentes.empty());
    const AgenteNocivo& ruido = ev->agentes.front();
    ASSERT_EQ(ruido.codAgNoc, QString::fromLatin1(kCodRuido));
    EXPECT_EQ(ruido.intConcTexto(), QStringLiteral("88.0"));  // 88.04
    EXPECT_EQ(ruido.tecMedicao, QStringLiteral("NR-15 Anexo 1 - dosimetria"));

    // Neither channel computed: the figure is missing, not invented.
    executar(QStringLiteral("update tb_dos_res set dos1_NEN = ? where ID_DOS = ?"), {QVariant(), dos});
    const Result<EventoS2240> sem = montarS2240(db, entrada());
    ASSERT_TRUE(sem);
    // With no NEN on either channel the noise agent is dropped, so the first agent is some other
    // code, and a pending item names the dosimetry by id and date.
    EXPECT_NE(sem->agentes.front().codAgNoc, QString::fromLatin1(kCodRuido));
    EXPECT_TRUE(textoPendencias(*sem).contains(
        u8("Nível de exposição normalizado (NEN) da dosimetria %1 de 10/03/2026").arg(dos)))
        << textoPendencias(*sem).toStdString();
}

TEST_F(S2240, OsValoresSaoOsQueOsRelatoriosImprimem)
{
    // Heat whose index lands on a half: 45 min at 28,0 and 15 min at 28,6
    // give (45x28 + 15x28,6)/60 = 28,15, which the calculation rounds to
    // 28,2; noise NEN 86,95 (87,0). The event must carry what the reports
    // print from the same figures, digit for digit.
    executar(QStringLiteral("update tb_tempavind set IBUTG = case when ID_AvInd = (select min(ID) from tb_avind "
                            "where ID_Avaliacao = ?) then CAST(? AS DOUBLE PRECISION) else CAST(? AS DOUBLE PRECISION) end where ID_Avaliacao = ?"),
             {calor, 28.0, 28.6, calor});
    const Result<heat::ReferenciaCalor> ref = heat::lerReferenciaCalor(db);
    const Result<heat::AvaliacaoCalor> av = heat::lerAvaliacaoCalor(db, calor);
    ASSERT_TRUE(ref && av);
    QString motivo;
    const std::optional<heat::ResultadoCalculo> calc = heat::calculoIBUTG(*av, *ref, &motivo);
    ASSERT_TRUE(calc) << motivo.toStdString();
    // The heat calculation itself must give 28.2 before the event is compared against it.
    EXPECT_DOUBLE_EQ(calc->ributg, 28.2);

    const Result<EventoS2240> ev = montarS2240(db, entrada());
    ASSERT_TRUE(ev) << ev.message().toStdString();
    int vistos = 0;
    for (const AgenteNocivo& a : ev->agentes) {
        if (a.codAgNoc == kCodCalor) {
            ++vistos;
            EXPECT_EQ(a.intConcTexto(), QStringLiteral("28.2"));
            // The event's figure, formatted to one decimal, must equal the report's text for the
            // same value, unit included.
            EXPECT_EQ(fmt::number(a.intConc, 1) + QStringLiteral("ºC"), heat::reports::textoGraus(calc->ributg));
        }
        if (a.codAgNoc == kCodRuido) {
            ++vistos;
            // 86.95 is the NEN held by the fixture's dosimetry, here fed straight to the noise
            // report's formatter.
            EXPECT_EQ(fmt::number(a.intConc, 1) + QStringLiteral(" dB(A)"),
                      noise::reports::textoNivel(QVariant(86.95), QStringLiteral("A")));
        }
    }
    // Both agents must be found, so a missing heat or noise agent cannot pass silently.
    EXPECT_EQ(vistos, 2);
}

TEST_F(S2240, EficaciaEValidadeDoProtetor)
{
    // NEN 87,0 less the NRRsf: effective while the result stays within 85 dB(A).
    struct Caso {
        const char* nome;
        QVariant validade;
        QVariant nrrsf;
        bool przValid;
        std::optional<bool> eficaz;
        const char* pendencia;  // nullptr: none about the protector
    };
    // The measurement date is 10/03/2026. A CA that expires that same day is still valid, so the
    // check includes the measurement day. Without an NRRsf the effectiveness is unknown (nullopt)
    // rather than false.
    const Caso casos[] = {
        {"atenua 2 dB: 85,0 ainda no limite", "2027-01-31 00:00:00", 2.0, true, true, nullptr},
        {"atenua 1,9 dB: 85,1 passa do limite", "2027-01-31 00:00:00", 1.9, true, false, nullptr},
        {"CA vencido antes da medição", "2026-03-09 00:00:00", 16.0, false, true, nullptr},
        {"CA vence no dia da medição", "2026-03-10 00:00:00", 16.0, true, true, nullptr},
        {"sem NRRsf no cadastro", "2027-01-31 00:00:00", QVariant(), true, std::nullopt,
         "Atenuação (NRRsf) do protetor CA 5745: cadastro de EPI, campo NRRsf"},
        {"sem validade no cadastro", QVariant(), 16.0, true, true, "Validade do CA dos protetores da dosimetria"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case runs inside a transaction that is rolled back before its result is checked, so
        // every case starts from the scenario's protector row even when an assertion later fails.
        ASSERT_TRUE(db.transaction());
        // No WHERE clause, so every protector row gets this case's validity and attenuation.
        executar(QStringLiteral("update tb_epi set Validade = ?, ATNRRsf = ?"), {c.validade, c.nrrsf});
        const Result<EventoS2240> ev = montarS2240(db, entrada());
        ASSERT_TRUE(db.rollback());
        ASSERT_TRUE(ev) << ev.message().toStdString();
        const AgenteNocivo& ruido = ev->agentes.front();
        ASSERT_EQ(ruido.codAgNoc, QString::fromLatin1(kCodRuido));
        EXPECT_EQ(ruido.utilizEPI, 2);
        EXPECT_EQ(ruido.przValid, c.przValid);
        EXPECT_EQ(ruido.eficEpi, c.eficaz);
        const QString lista = textoPendencias(*ev);
        // A case without an expected protector item must leave the whole event complete, so no
        // other missing data may appear.
        if (c.pendencia)
            EXPECT_TRUE(lista.contains(u8(c.pendencia))) << lista.toStdString();
        else
            EXPECT_TRUE(ev->completo()) << lista.toStdString();
    }
}

TEST(S2240Cadastro, BancoAntigoGanhaAsColunasDoEventoAoSerAtualizado)
{
    // Only SQLite files can hold an older layout, so this test is skipped on Postgres.
    if (test::testandoPostgres())
        GTEST_SKIP() << "earlier layouts exist only as SQLite files written by earlier versions of the program";
    test::ScratchDir dir;
    const QString arquivo = dir.file(QStringLiteral("antigo.db"));
    {
        QSqlDatabase velho = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("esocial_antigo"));
        velho.setDatabaseName(arquivo);
        ASSERT_TRUE(velho.open());
        QSqlQuery q(velho);
        // The old table lacks UFConselho and DescAtividades, the columns the event reads.
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE tb_avaliado (ID INTEGER PRIMARY KEY AUTOINCREMENT, Nome TEXT, "
                                          "Conselho TEXT, NumCarteira TEXT)")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO tb_avaliado (Nome, Conselho) VALUES ('Ana', 'CRQ')")));
        velho.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("esocial_antigo"));
    // Opening through novoBanco brings the file up to the current layout. The existing row must
    // survive, and the added columns start out NULL.
    QSqlDatabase db = test::novoBanco(arquivo, QStringLiteral("esocial_antigo2"));
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("select Nome, UFConselho, DescAtividades from tb_avaliado")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Ana"));
    EXPECT_TRUE(q.value(1).isNull());
    EXPECT_TRUE(q.value(2).isNull());
}

TEST_F(S2240, XmlValidaNoEsquemaPublicadoSoSemAAssinatura)
{
    const Result<EventoS2240> ev = montarS2240(db, entrada());
    // Saving is only tried on a complete event; incomplete events are covered by the missing-data
    // test below.
    ASSERT_TRUE(ev && ev->completo());
    const QString arq = dir.file(QStringLiteral("s2240.xml"));
    const Status st = salvarXmlS2240(*ev, arq);
    ASSERT_TRUE(st.isOk()) << st.message().toStdString();
    // The save message tells the user the file is unsigned.
    EXPECT_TRUE(st.message().contains(QStringLiteral("sem assinatura")));

    // The schema copy that makes the signature optional must accept the file: exit code 0.
    const auto [codigo, texto] = xmllint(xsd("evtExpRisco-sem-assinatura.xsd"), arq);
    EXPECT_EQ(codigo, 0) << texto.toStdString();
    // As published, the schema wants the signature the employer's system adds.
    const auto [codigoPublicado, textoPublicado] = xmllint(xsd("evtExpRisco.xsd"), arq);
    EXPECT_NE(codigoPublicado, 0);
    EXPECT_TRUE(textoPublicado.contains(QStringLiteral("Signature"))) << textoPublicado.toStdString();

    QFile f(arq);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    // Agents appear in code order. Only heat carries limTol, and only the noise protector's CA
    // appears as docAval.
    EXPECT_EQ(textos(xml, QStringLiteral("codAgNoc")),
              (QStringList{"02.01.001", "02.01.002", "02.01.003", "02.01.004", "02.01.014"}));
    EXPECT_EQ(textos(xml, QStringLiteral("intConc")), (QStringList{"87.0", "3.46", "0.61", "17.13", "29.0"}));
    EXPECT_EQ(textos(xml, QStringLiteral("limTol")), QStringList{"28.5"});
    EXPECT_EQ(textos(xml, QStringLiteral("unMed")), (QStringList{"4", "5", "5", "6", "10"}));
    EXPECT_EQ(textos(xml, QStringLiteral("docAval")), QStringList{"5745"});
    // The employer's registration appears twice: the 8-digit root and the full 14-digit CNPJ.
    EXPECT_EQ(textos(xml, QStringLiteral("nrInsc")), (QStringList{"11222333", "11222333000181"}));
    // Accents, apostrophes, quotes, & and < come back as they were typed.
    EXPECT_EQ(textos(xml, QStringLiteral("dscAtivDes")), QStringList{u8(kAtividades)});
    EXPECT_EQ(textos(xml, QStringLiteral("dscSetor")), QStringList{u8("Estamparia D'Água")});
    EXPECT_TRUE(xml.contains("&amp; soldar")) << xml.constData();
    // A bare '>' is legal in XML text, so either form of escaping is accepted; '&' and '<' must be
    // escaped.
    EXPECT_TRUE(xml.contains("&lt;grandes>") || xml.contains("&lt;grandes&gt;"));
    // Non-ASCII text is written as UTF-8 bytes, not as character references.
    EXPECT_TRUE(xml.contains(u8("peças").toUtf8()));
}

TEST_F(S2240, DadosQueFaltamSaoListadosENenhumArquivoEGravado)
{
    struct Caso {
        const char* nome;
        QString sql;
        QVariantList valores;
        bool semDeclaracao;
        QStringList devemAparecer;
    };
    // Each case breaks one piece of the scenario. "Tipo = Tipo" changes nothing, so that case
    // differs only by dropping the employer's protector declaration.
    const Caso casos[] = {
        {"trabalhador sem CPF", "update tb_avaliado set CPF = ? where ID = ?", {QString(), trabalhador}, false,
         {u8("CPF do trabalhador João D'Ávila: cadastro de Avaliados/Avaliadores (João D'Ávila), campo CPF")}},
        {"CPF com dígito errado", "update tb_avaliado set CPF = ? where ID = ?", {"529.982.247-26", trabalhador}, false,
         {u8("CPF do trabalhador João D'Ávila (inválido: 52998224726)")}},
        {"avaliadora sem registro nem UF", "update tb_avaliado set NumCarteira = ?, Conselho = ? where ID = ?",
         {QString(), "CREA", avaliadora}, false,
         {u8("Registro no conselho de classe do avaliador Márcia O'Neil: cadastro de Avaliados/Avaliadores (Márcia "
             "O'Neil), campo Registro no conselho"),
          u8("UF do conselho de classe do avaliador Márcia O'Neil")}},
        {"trabalhador sem matrícula", "update tb_avaliado set Matricula = ? where ID = ?", {QString(), trabalhador},
         false, {u8("Matrícula do trabalhador João D'Ávila")}},
        {"empresa sem CNPJ", "update tb_empresa set CNPJ = ?", {QString()}, false,
         {u8("CNPJ do empregador Metalúrgica D'Ávila & Filhos Ltda: cadastro de Empresas")}},
        {"protetor sem a declaração do empregador", "update tb_avaliado set Tipo = Tipo where ID = ?", {trabalhador}, true,
         {u8("Requisitos da NR-06 e da NR-09 dos EPIs")}},
        {"vibração sem resultado", "delete from tb_vib_res where ID_Vib = ?", {vib}, false,
         {u8("aren do canal A da avaliação de vibração %1 de 12/03/2026").arg(vib),
          u8("aren do canal B da avaliação de vibração %1 de 12/03/2026").arg(vib)}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The rollback undoes each case's edit before the next case, so the cases cannot mask one
        // another.
        ASSERT_TRUE(db.transaction());
        executar(c.sql, c.valores);
        EntradaS2240 e = entrada();
        if (c.semDeclaracao)
            e.declaracaoEpi.reset();
        const Result<EventoS2240> ev = montarS2240(db, e);
        ASSERT_TRUE(db.rollback());
        ASSERT_TRUE(ev) << ev.message().toStdString();
        EXPECT_FALSE(ev->completo());
        const QString lista = textoPendencias(*ev);
        for (const QString& item : c.devemAparecer)
            EXPECT_TRUE(lista.contains(item)) << lista.toStdString() << "\n-- wanted: " << item.toStdString();
        const QString arq = dir.file(QStringLiteral("nao.xml"));
        // Saving an incomplete event is refused with a warning that carries the whole pending
        // list, and nothing is written to disk.
        const Status st = salvarXmlS2240(*ev, arq);
        EXPECT_EQ(st.severity(), Severity::Warning);
        EXPECT_TRUE(st.message().contains(lista));
        // Every case uses the same file name, so this also shows that no earlier case left a file
        // behind.
        EXPECT_FALSE(QFileInfo::exists(arq));
    }
}

TEST_F(S2240, LinhaDeComandoGravaOuListaOQueFalta)
{
    const QString arq = dir.file(QStringLiteral("ev.xml"));
    const QStringList base{QStringLiteral("esocial"), QStringLiteral("s2240"), QStringLiteral("--worker"),
                           QString::number(trabalhador), QStringLiteral("--from"), QStringLiteral("01/03/2026"),
                           QStringLiteral("--to"), QStringLiteral("31/03/2026"), QStringLiteral("--out"), arq};

    // Without the employer's answers on the protectors: exit 1, the list, no file.
    Saida s = cli(base);
    // Exit 1 signals missing data, and the list goes to standard error together with a hint naming
    // --epi-compl.
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.err.contains(u8("Faltam dados para o evento S-2240:"))) << s.err.toStdString();
    EXPECT_TRUE(s.err.contains(u8("--epi-compl"))) << s.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(arq));

    s = cli(base + QStringList{QStringLiteral("--epi-compl"), QStringLiteral("SSSNS")});
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    const QStringList linhas = s.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 6) << s.out.toStdString();  // five agents and the saved file
    // Each agent line gives code, name, figure with unit and technique; the noise line ends with
    // its protector's CA.
    EXPECT_TRUE(linhas[0].startsWith(u8("02.01.001 Ruído: 87.0 dB(A) - NHO 01"))) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[0].endsWith(QStringLiteral("EPI CA 5745")));
    // The heat line also shows its tolerance limit.
    EXPECT_TRUE(linhas[4].startsWith(u8("02.01.014 Calor (IBUTG): 29.0 ºC (limite 28.5)"))) << linhas[4].toStdString();
    EXPECT_TRUE(linhas[5].contains(u8("sem assinatura")));
    EXPECT_EQ(xmllint(xsd("evtExpRisco-sem-assinatura.xsd"), arq).first, 0);

    // A worker without CPF, an evaluator without registration: both listed.
    {
        QSqlQuery q(db);
        // Both ids are in the IN list, so CPF and registration are cleared on the worker and on
        // the evaluator alike.
        q.prepare(QStringLiteral("update tb_avaliado set CPF = ?, NumCarteira = ? where ID in (?, ?)"));
        for (const QVariant& v : QVariantList{QString(), QString(), trabalhador, avaliadora})
            q.addBindValue(v);
        ASSERT_TRUE(q.exec());
    }
    // The file from the successful run is removed first, so the later existence check shows this
    // run wrote nothing.
    QFile::remove(arq);
    s = cli(base + QStringList{QStringLiteral("--epi-compl"), QStringLiteral("SSSNS")});
    EXPECT_EQ(s.codigo, 1);
    // Pending items are printed as lines starting with "- ".
    EXPECT_TRUE(s.err.contains(u8("- CPF do trabalhador João D'Ávila"))) << s.err.toStdString();
    EXPECT_TRUE(s.err.contains(u8("- Registro no conselho de classe do avaliador Márcia O'Neil"))) << s.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(arq));
}

TEST_F(S2240, LinhaDeComandoRecusaPalavrasErradasEPeriodoVazio)
{
    const QString arq = dir.file(QStringLiteral("ev.xml"));
    const QString id = QString::number(trabalhador);
    struct Caso {
        QStringList palavras;
        int codigo;
        const char* erro;
    };
    // Exit 2 with usage text is for malformed words: an impossible date, no --out, or an
    // --epi-compl that is not five S/N letters. Exit 1 is for a well-formed request that cannot be
    // met: an unknown worker, a period with no evaluations, or one that ends before it starts.
    const Caso casos[] = {
        {{"--worker", id, "--from", "31/02/2026", "--to", "31/03/2026", "--out", arq}, 2, "Uso:"},
        {{"--worker", id, "--from", "01/03/2026", "--to", "31/03/2026"}, 2, "Uso:"},
        {{"--worker", id, "--from", "01/03/2026", "--to", "31/03/2026", "--out", arq, "--epi-compl", "SSX"}, 2, "Uso:"},
        {{"--worker", "999", "--from", "01/03/2026", "--to", "31/03/2026", "--out", arq}, 1, "Trabalhador 999"},
        {{"--worker", id, "--from", "01/01/2025", "--to", "31/01/2025", "--out", arq}, 1, "Nenhuma avaliação de"},
        {{"--worker", id, "--from", "31/03/2026", "--to", "01/03/2026", "--out", arq}, 1, "período válido"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.palavras.join(u' ').toStdString());
        const Saida s = cli(QStringList{QStringLiteral("esocial"), QStringLiteral("s2240")} + c.palavras);
        EXPECT_EQ(s.codigo, c.codigo);
        EXPECT_TRUE(s.err.contains(u8(c.erro))) << s.err.toStdString();
        // No case may write the output file, not even the cases that fail only after parsing.
        EXPECT_FALSE(QFileInfo::exists(arq));
    }
}

TEST(S2240Documentos, CpfCnpjConselhoEDeclaracao)
{
    struct Doc {
        const char* digitos;
        bool cpf, cnpj;
    };
    // The two CPFs in the scenario and the scenario's CNPJ pass. A wrong check digit fails, as
    // does a string of repeated digits, ten digits, or fourteen zeros. A CPF never passes as a
    // CNPJ, nor the reverse.
    const Doc docs[] = {
        {"52998224725", true, false},    {"11144477735", true, false}, {"52998224724", false, false},
        {"11111111111", false, false},   {"5299822472", false, false}, {"11222333000181", false, true},
        {"11222333000182", false, false}, {"00000000000000", false, false},
    };
    for (const Doc& d : docs) {
        SCOPED_TRACE(d.digitos);
        EXPECT_EQ(cpfValido(QString::fromLatin1(d.digitos)), d.cpf);
        EXPECT_EQ(cnpjValido(QString::fromLatin1(d.digitos)), d.cnpj);
    }
    // Dots, slash and dash are dropped, keeping the 14 digits in their order.
    EXPECT_EQ(somenteDigitos(QStringLiteral("11.222.333/0001-81")), QStringLiteral("11222333000181"));
    EXPECT_EQ(ideOCDeConselho(QStringLiteral("CREA")), 4);
    // The council name is matched without regard to case. Unknown names, including a longer name
    // such as "CREAR", get 9, so the match is on the whole name, not a prefix.
    EXPECT_EQ(ideOCDeConselho(QStringLiteral("crm")), 1);
    EXPECT_EQ(ideOCDeConselho(QStringLiteral("CRQ")), 9);
    EXPECT_EQ(ideOCDeConselho(QStringLiteral("CREAR")), 9);
    // Lower-case letters are accepted. Anything other than exactly five S/N letters gives no
    // declaration.
    const std::optional<DeclaracaoEpi> d = DeclaracaoEpi::deTexto(QStringLiteral("snsns"));
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->medProtecao && d->usoInint && d->higienizacao);
    EXPECT_FALSE(d->condFuncto || d->periodicTroca);
    EXPECT_FALSE(DeclaracaoEpi::deTexto(QStringLiteral("SSSS")));
    EXPECT_FALSE(DeclaracaoEpi::deTexto(QStringLiteral("SSSSX")));
}

}  // namespace

// The evaluation screens' "eSocial (S-2240)": each kind's evaluation leads to
// its worker in the register, by name and (when both have one) registration.
TEST_F(S2240, CadaAvaliacaoLevaAoSeuTrabalhadorNoCadastro)
{
    // A namesake with another registration registered before the worker: the
    // registration, not the register's order, decides.
    executar(QStringLiteral("delete from tb_avaliado where ID = ?"), {trabalhador});
    // The namesake is inserted first and gets the lower id. A lookup that went by name and
    // register order would return it instead of the worker.
    inserir(db, "tb_avaliado", {{"Nome", u8(kTrabalhador)}, {"Matricula", "M-0099"}});
    // The worker is inserted again, so its id changes and the member is updated to the new row.
    trabalhador = inserir(db, "tb_avaliado", {{"Nome", u8(kTrabalhador)}, {"Matricula", "M-0042"}});
    const struct {
        OrigemAvaliacao origem;
        qint64 id;
        QDate data;
    } casos[] = {{OrigemAvaliacao::Dosimetria, dos, QDate(2026, 3, 10)},
                 {OrigemAvaliacao::Calor, calor, QDate(2026, 3, 11)},
                 {OrigemAvaliacao::Vibracao, vib, QDate(2026, 3, 12)}};
    // Each evaluation kind must lead to the same worker and return the date of its own evaluation.
    for (const auto& c : casos) {
        const Result<TrabalhadorDaAvaliacao> t = trabalhadorDaAvaliacao(db, c.origem, c.id);
        ASSERT_TRUE(t.isOk()) << t.message().toStdString();
        EXPECT_EQ(t->idTrabalhador, trabalhador);
        EXPECT_EQ(t->data, c.data);
    }

    // A dosimetry naming someone not in the register, and one with no name.
    const qint64 estranho = inserir(db, "tb_dos_cab", {{"Data", "2026-03-10 00:00:00"}, {"Avaliado", u8("Zé Ninguém")}});
    const Result<TrabalhadorDaAvaliacao> r = trabalhadorDaAvaliacao(db, OrigemAvaliacao::Dosimetria, estranho);
    ASSERT_FALSE(r.isOk());
    // A name not in the register is an error that quotes the name.
    EXPECT_TRUE(r.message().contains(u8("\"Zé Ninguém\" não está no cadastro"))) << r.message().toStdString();
    const qint64 semNome = inserir(db, "tb_dos_cab", {{"Data", "2026-03-10 00:00:00"}});
    // An evaluation with no worker name cannot be matched, and neither can a heat id that does not
    // exist.
    EXPECT_FALSE(trabalhadorDaAvaliacao(db, OrigemAvaliacao::Dosimetria, semNome).isOk());
    EXPECT_FALSE(trabalhadorDaAvaliacao(db, OrigemAvaliacao::Calor, 999999).isOk());
}
