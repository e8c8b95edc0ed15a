// qhs-cli db copy: a file holding one evaluation of each kind (a dosimetry
// downloaded from the simulated dosimeter with an exclusion area, a vibration
// evaluation with a component on each channel, a heat evaluation assembled
// from a monitor's text copy) moved to the server and back keeps every row
// and key; the figures shown and recalculated, and the text of each kind's PDF
// report, are the same from the file, from the server and from the copy back;
// a destination with data is refused and left as it was; the server's next
// new row gets a new key.
//
// Every command runs in the time zone of the office's desktops,
// America/Sao_Paulo, and the heat and vibration evaluations are of
// 15/10/2017, the day whose midnight daylight-saving time skipped there:
// their dates ("2017-10-15 00:00:00") name a local time that never was.
//
// The heat evaluation (bar IBU0000000009, 15/10/2017, one reading a minute):
//   08:00 .. 08:59  even minutes dry 30.2, wet 25.1, globe 40.3, RH 60
//                   odd minutes  dry 29.8, wet 24.9, globe 39.7, RH 61
//                   indoor index 0.7 x 25.1 + 0.3 x 40.3 = 29.66 (even),
//                                0.7 x 24.9 + 0.3 x 39.7 = 29.34 (odd)
//   09:00 .. 09:59  dry 28.0, wet 22.0, globe 30.0, RH 60 -> indoor 24.4
// Work event 08:00 .. 08:44 (23 even and 22 odd readings, judged 00:45:00),
// NR15 activity 7 (220 kcal/h): index (23 x 29.66 + 22 x 29.34) / 45 =
// 1327.66 / 45 = 29.504 -> 29,5; RH (23 x 60 + 22 x 61) / 45 = 60.49 -> 60,5.
// Rest event 09:00 .. 09:14 (15 readings, judged 00:15:00), activity 1
// (100 kcal/h), elsewhere: 24,4.
// Evaluation: (45 x 29.504 + 15 x 24.4) / 60 = 1693.66 / 60 = 28.23 -> 28,2;
// M = (45 x 220 + 15 x 100) / 60 = 190 kcal/h; first NR15 row with M >= 190
// is M = 200: limit 30,0.

#include "CliProcess.h"
#include "TestDatabase.h"
#include "TestEngine.h"
#include "TestSupport.h"
#include "data/CopiaBanco.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "platform/RowCursor.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>
#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

struct Saida {
    int status = -1;
    QString out, err;
};

// qhs-cli as a script runs it, with the database arguments as given (no test
// mapping: the source is always a SQLite file, the server named by its URL),
// in the test's scratch folder (where a download keeps its text copy), able
// to lay out reports (offscreen).
Saida rodar(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TZ"), QStringLiteral("America/Sao_Paulo"));
    p.setProcessEnvironment(env);
    p.start(qhs::test::simulatorProgram(), args);
    Saida s;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return s;
    }
    s.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    s.out = QString::fromUtf8(p.readAllStandardOutput());
    s.err = QString::fromUtf8(p.readAllStandardError());
    return s;
}

// A stored value as text; bytes in hex, so that a blob read back as its
// escaped text form (or changed in one byte) shows.
QString comoTexto(const QVariant& v)
{
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("0x") + QString::fromLatin1(v.toByteArray().toHex());
    return v.toString();
}

// Every row of every registry table, in key (or stored) order, as text.
QMap<QString, QStringList> conteudo(const QString& local)
{
    QMap<QString, QStringList> r;
    const QString con = QUuid::createUuid().toString(QUuid::Id128);
    {
        qhs::Result<QSqlDatabase> db = qhs::data::openDatabase(local, con);
        if (!db) {
            ADD_FAILURE() << db.message().toStdString();
            return r;
        }
        for (const qhs::data::TableDef& t : qhs::data::schemaTables()) {
            const QString ordem = t.key() ? t.key()->name : t.columnNames().join(QStringLiteral(", "));
            qhs::db::RowCursor c(*db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                          .arg(t.columnNames().join(QStringLiteral(", ")), t.name, ordem));
            QStringList linhas;
            while (c.next()) {
                QStringList v;
                for (int i = 0; i < c.columnCount(); ++i)
                    v << (c.isNull(i) ? QStringLiteral("<null>") : comoTexto(c.value(i)));
                linhas << v.join(u'|');
            }
            EXPECT_TRUE(c.error().isEmpty()) << t.name.toStdString() << ": " << c.error().toStdString();
            r[t.name.toLower()] = linhas;
        }
        db->close();
    }
    QSqlDatabase::removeDatabase(con);
    return r;
}

// The heat monitor's memory as its text copy keeps it (see the head of the file).
QByteArray memoriaCalorva()
{
    QStringList l;
    for (int i = 0; i < 120; ++i) {
        QString leitura;
        if (i >= 60)
            leitura = QStringLiteral("28.0;22.0;30.0;60.0");
        else if (i % 2 == 0)
            leitura = QStringLiteral("30.2;25.1;40.3;60.0");
        else
            leitura = QStringLiteral("29.8;24.9;39.7;61.0");
        l << QStringLiteral("15/10/17;%1:%2:00;%3;01/02/17")
                 .arg(8 + i / 60, 2, 10, QLatin1Char('0'))
                 .arg(i % 60, 2, 10, QLatin1Char('0'))
                 .arg(leitura);
    }
    l << QStringLiteral("FLT") << QStringLiteral("FLP");
    return l.join(QStringLiteral("\r\n")).toLatin1() + "\r\n";
}

// Runs a setup command on the source file; a failure stops the test.
#define ORIGEM(...)                                                                \
    do {                                                                           \
        const Saida s_ = rodar(QStringList{"--db", a} + QStringList(__VA_ARGS__)); \
        ASSERT_EQ(0, s_.status) << s_.err.toStdString() << s_.out.toStdString();   \
    } while (0)

// The source file `a` (always SQLite): the heat reference tables from Up1.db,
// the registers a user types in (two companies, a worker and an evaluator, a
// company picture, the vibration norms), then one evaluation of each kind.
void montarOrigem(const qhs::test::ScratchDir& dir, const QString& a)
{
    const QString up1 = dir.file(QStringLiteral("Up1.db"));
    const Saida ref = rodar({"db", "build-reference", "--sql", qhs::test::sourceDir() + "/src/data/reference/up1.sql",
                             "--out", up1});
    ASSERT_EQ(0, ref.status) << ref.err.toStdString();
    ORIGEM({"db", "maintain", "calorva", "--ref", up1});

    {
        const QString con = QStringLiteral("origem-cadastros");
        qhs::Result<QSqlDatabase> aberto = qhs::data::openDatabase(a, con);
        ASSERT_TRUE(aberto) << aberto.message().toStdString();
        QSqlDatabase db = *aberto;
        using qhs::test::inserir;
        QByteArray figura;
        for (int i = 0; i < 256; ++i)
            figura.append(char(i));
        EXPECT_EQ(1, inserir(db, "tb_empresa", {{"Empresa", "Fundição Ñandú S/A"}, {"CNPJ", "11.222.333/0001-81"},
                                                {"Cidade", "São João d'Aliança"}, {"UF", "GO"}, {"Tipo", "Avaliada"}}));
        EXPECT_EQ(2, inserir(db, "tb_empresa", {{"Empresa", "Higiene & Cia. Ltda."}, {"Tipo", "Avaliadora"},
                                                {"Imagem", figura}}));
        EXPECT_EQ(1, inserir(db, "tb_avaliado", {{"Nome", "José D'Ávila"}, {"Matricula", "M-0042"},
                                                 {"Empresa", "Fundição Ñandú S/A"}, {"Tipo", "Avaliado"},
                                                 {"Cargo", "Forneiro"}, {"Depto", "Fundição"}, {"CPF", "529.982.247-25"},
                                                 {"DescAtividades", "Carrega e descarrega o forno"},
                                                 {"tipodoc", "CPF"}, {"numdoc", "529.982.247-25"}}));
        EXPECT_EQ(2, inserir(db, "tb_avaliado", {{"Nome", "Márcia Conceição"}, {"Tipo", "Avaliador"}, {"ABHO", 1},
                                                 {"CPF", "111.444.777-35"}, {"Conselho", "CREA"},
                                                 {"NumCarteira", "SP-998877"}, {"UFConselho", "SP"},
                                                 {"tipodoc", "CREA"}, {"numdoc", "SP-998877"}}));
        const qint64 n9 = inserir(db, "tb_normaVib", {{"Norma", "NHO 09"}, {"Revisao", "1"}, {"AnoRev", "2013"},
                                                      {"Tipo", "corpo inteiro"}});
        const qint64 n10 = inserir(db, "tb_normaVib", {{"Norma", "NHO 10"}, {"Revisao", "1"}, {"AnoRev", "2013"},
                                                       {"Tipo", "mãos e braços"}});
        const auto criterio = [&](qint64 n, const char* crit, double lim) {
            return inserir(db, "tb_normaVibx", {{"IDNormaVib", n}, {"Criterio", crit}, {"Relacionado", crit}, {"Limite", lim}});
        };
        const auto faixa = [&](qint64 c, double sup, const char* cons, const char* at) {
            inserir(db, "tb_normaViby", {{"IDNormaVibx", c}, {"LimiteSup", sup}, {"Consideracao", QString::fromUtf8(cons)},
                                         {"Atuacao", QString::fromUtf8(at)}});
        };
        const qint64 aren9 = criterio(n9, "AREN", 1.1);
        faixa(aren9, 0.5, "Aceitável", "No mínimo manutenção da condição existente");
        faixa(aren9, 0.9, "Acima do nível de ação", "No mínimo adoção de medidas preventivas");
        faixa(aren9, 99, "Acima do limite de exposição", "Adoção imediata de medidas corretivas");
        const qint64 vdvr = criterio(n9, "VDVR", 21);
        faixa(vdvr, 9.1, "Aceitável", "Manter");
        faixa(vdvr, 99, "Acima", "Corrigir");
        const qint64 aren10 = criterio(n10, "AREN", 5);
        faixa(aren10, 2.5, "Aceitável", "Manter");
        faixa(aren10, 99, "Região de incerteza", "Adoção de medidas preventivas");
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("origem-cadastros"));

    // Dosimetry: 300 readings of a minute from 08:01 downloaded from the
    // simulated dosimeter; readings 240 .. 270 (12:00 .. 12:30) excluded.
    {
        qhs::test::SimProcess sim(QStringLiteral("acudose"),
                                  {"--rule", "mini", "--evaluations", "1", "--readings", "300"});
        ASSERT_TRUE(sim.port.startsWith(QStringLiteral("/dev/"))) << sim.port.toStdString();
        ORIGEM({"dos", "download", "--port", sim.port, "--all"});
    }
    ORIGEM({"dos", "cut", "1", "--first", "240", "--last", "270", "--reason", "Almoço"});

    // Vibration: the meter's text copy of 12/03/2024 measured on 15/10/2017
    // instead (the calibration dates kept), samples 1 .. 2 of each channel as
    // a component, the day of 8 h.
    const QString vib = dir.file(QStringLiteral("vibracao.txt"));
    {
        QFile modelo(qhs::test::sourceDir() + QStringLiteral("/tests/fixtures/vibration/legado_ab.txt"));
        ASSERT_TRUE(modelo.open(QIODevice::ReadOnly));
        QFile f(vib);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(modelo.readAll().replace("12/03/24", "15/10/17"));
    }
    ORIGEM({"vib", "import-txt", vib});
    ORIGEM({"vib", "component", "add", "1", "--channel", "A", "--first", "1", "--last", "2", "--name", "Trator",
           "--exposure", "04:00:00"});
    ORIGEM({"vib", "component", "add", "1", "--channel", "B", "--first", "1", "--last", "2", "--name",
           "Lixadeira angular", "--exposure", "02:00:00", "--repetitions", "2"});
    ORIGEM({"vib", "calc", "1", "--journey", "08:00"});

    // Heat: the monitor's text copy, one evaluation with a work and a rest event.
    const QString copia = dir.file(QStringLiteral("CalorvaIBU0000000009.txt"));
    {
        QFile f(copia);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(memoriaCalorva());
    }
    ORIGEM({"heat", "import-txt", copia});
    ORIGEM({"heat", "new", "--worker", "1", "--company", "1", "--evaluating-company", "2", "--evaluator", "2", "--from",
           "15/10/2017", "--to", "15/10/2017", "--norm", "NR15", "--rest", "other"});
    const QStringList evento{"heat", "event", "add", "1", "--bar", "IBU0000000009", "--date", "15/10/2017", "--env", "Interno"};
    ORIGEM(evento + QStringList{"--in", "08:00:00", "--out", "08:44:00", "--point", "Trabalho", "--activity", "7",
                                "--judged", "00:45:00", "--measuring-point", "Forno nº 2"});
    ORIGEM(evento + QStringList{"--in", "09:00:00", "--out", "09:14:00", "--point", "Descanso", "--activity", "1",
                                "--judged", "00:15:00", "--measuring-point", "Pátio coberto"});
    const Saida calc = rodar({"--db", a, "heat", "calc", "1"});
    ASSERT_EQ(0, calc.status) << calc.err.toStdString();
    EXPECT_EQ(QStringLiteral("IBUTG: 28,2; M: 190\n"), calc.out);
}

// The three reports, each as qhs-cli prints it.
struct Relatorio {
    const char* nome;
    QStringList comando;  // after "--db LOCATION"; "--pdf FILE" is added
};
const Relatorio kRelatorios[] = {
    {"dosimetria", {"dos", "report", "1"}},
    {"vibracao", {"vib", "report", "1", "--norm", "NHO 09", "--norm", "NHO 10"}},
    {"calor", {"heat", "report", "1"}},
};

// The text of a report printed from `local` through qhs-cli, laid out by
// pdftotext as on the page (poppler-utils). Nothing is masked: none of the
// three reports prints when it was printed nor which database it was read
// from (their pages hold no clock and no connection name), and the PDF's own
// creation date is in its metadata, which pdftotext leaves out of the text.
// Two texts that differ therefore differ in a figure or a caption.
QString textoDoRelatorio(const QString& local, const Relatorio& r, const QString& pdf)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) {
        ADD_FAILURE() << "pdftotext não encontrado (pacote poppler-utils)";
        return {};
    }
    const Saida s = rodar(QStringList{"--db", local} + r.comando + QStringList{"--pdf", pdf});
    if (s.status != 0) {
        ADD_FAILURE() << r.nome << ": " << s.err.toStdString();
        return {};
    }
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                        QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext " << pdf.toStdString() << ": " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Whether `texto` holds `padrao` (a regular expression), for figures on a
// line whose spacing the layout decides.
bool tem(const QString& texto, const QString& padrao)
{
    return QRegularExpression(padrao).match(texto).hasMatch();
}

// The figures worked out by hand (see the head of the file) on the source's
// reports, in the order of kRelatorios: what the comparisons below compare is
// the evaluations' figures, not empty pages.
void figurasDaOrigem(const QStringList& textos)
{
    ASSERT_EQ(3, textos.size());
    const QString& dos = textos[0];
    // 300 readings of a minute less the 31 excluded: 269 min sampled.
    EXPECT_TRUE(tem(dos, QStringLiteral("Tempo de amostragem: 04:29:00"))) << dos.toStdString();
    EXPECT_TRUE(tem(dos, QStringLiteral("Área de exclusão 01: 12:00:00 - 12:30:00 - Almoço"))) << dos.toStdString();

    const QString& vib = textos[1];
    // Channel B, hand-arm, factors 1: am X 2, Y 2.5, Z 3 in both samples:
    // AREP = sqrt(4 + 6.25 + 9) = 4.387 -> 4,39; 2 x 2 h a day of 8 h:
    // ARE = 4.387 x sqrt(240 / 480) = 3.102 -> 3,10, above 2.5: "Região de incerteza".
    EXPECT_TRUE(tem(vib, QStringLiteral("Lixadeira angular +02:00:00 +2 +1 +04:00:00 +00:00:02 +4,39"))) << vib.toStdString();
    EXPECT_TRUE(tem(vib, QStringLiteral("ARE: 3,10 m/s²"))) << vib.toStdString();
    EXPECT_TRUE(tem(vib, QStringLiteral("Data da avaliação: 15/10/2017"))) << vib.toStdString();
    EXPECT_TRUE(tem(vib, QStringLiteral("NHO 10 +AREN +3,10 +5,00 +Região de incerteza"))) << vib.toStdString();

    const QString& calor = textos[2];
    EXPECT_TRUE(tem(calor, QStringLiteral("Data da avaliação: 15/10/2017"))) << calor.toStdString();
    EXPECT_TRUE(tem(calor, QStringLiteral("Evento 01 +Data: 15/10/2017 +Interno +Trabalho"))) << calor.toStdString();
    EXPECT_TRUE(tem(calor, QStringLiteral("IBUTG Médio +28,2ºC"))) << calor.toStdString();
    EXPECT_TRUE(tem(calor, QStringLiteral("Metabolismo Médio +190 kcal/h"))) << calor.toStdString();
    EXPECT_TRUE(tem(calor, QStringLiteral("Limite de tolerância +30,0"))) << calor.toStdString();
    EXPECT_TRUE(tem(calor, QStringLiteral("01 +29,5ºC +220 kcal/h +00:44 +00:45"))) << calor.toStdString();
    EXPECT_TRUE(tem(calor, QStringLiteral("02 +24,4ºC +100 kcal/h +00:14 +00:15"))) << calor.toStdString();
    EXPECT_TRUE(tem(calor, QStringLiteral("30,0 +25,0 +40,0 +29,5 +60,5"))) << calor.toStdString();
    EXPECT_TRUE(tem(calor, QStringLiteral("Nome: José D'Ávila"))) << calor.toStdString();
    EXPECT_TRUE(tem(calor, QStringLiteral("Empresa: Fundição Ñandú S/A"))) << calor.toStdString();
}

// Without a server: the source alone, its reports holding the hand-worked
// figures (the server run checks them on the way to its comparisons).
TEST(DbCopia, ReportsOfTheSourceFileCarryTheEvaluationsFigures)
{
    if (qhs::test::testandoPostgres())
        GTEST_SKIP() << "verificado no teste da cópia, com o servidor";
    qhs::test::ScratchDir dir;
    const QString a = dir.file("a.db");
    ASSERT_NO_FATAL_FAILURE(montarOrigem(dir, a));
    QStringList textos;
    for (const Relatorio& r : kRelatorios)
        textos << textoDoRelatorio(a, r, dir.file(QStringLiteral("%1.pdf").arg(QLatin1String(r.nome))));
    figurasDaOrigem(textos);
}

TEST(DbCopia, FileToServerAndBackKeepsEveryRowFigureAndReport)
{
    if (!qhs::test::testandoPostgres())
        GTEST_SKIP() << "a cópia precisa de um servidor PostgreSQL de teste (QHS_TEST_PG)";
    qhs::test::ScratchDir dir;
    const QString a = dir.file("a.db"), volta = dir.file("volta.db");
    ASSERT_NO_FATAL_FAILURE(montarOrigem(dir, a));
    const QMap<QString, QStringList> original = conteudo(a);
    // Rows in the tables of every group, so that comparing them compares something.
    const std::pair<const char*, int> comLinhas[] = {
        {"tb_empresa", 2},   {"tb_avaliado", 2}, {"tb_normavib", 2}, {"tb_dos_cab", 1},  {"tb_dos_lei", 300},
        {"tb_vib_cab", 1},   {"tb_vib_comca", 1}, {"tb_vib_comcb", 1}, {"tb_avaliacao", 1}, {"tb_avind", 2},
        {"tb_temperatura", 120}, {"tb_tempavind", 60}, {"tb_normax", 8},
    };
    for (const auto& [tabela, n] : comLinhas)
        EXPECT_EQ(n, original.value(QString::fromLatin1(tabela)).size()) << tabela;
    // Every heat table is among those compared.
    for (const qhs::data::GrupoCopia& g : qhs::data::gruposDeCopia())
        for (const QString& t : g.tabelas)
            EXPECT_TRUE(original.contains(t.toLower())) << t.toStdString();

    const QString servidor = qhs::test::localDoBanco(dir.file("servidor.db"));
    const Saida ida = rodar({"db", "copy", "--from", a, "--to", servidor});
    ASSERT_EQ(0, ida.status) << ida.err.toStdString();
    EXPECT_TRUE(ida.out.contains("tb_dos_cab: 1 linhas\n")) << ida.out.toStdString();
    EXPECT_TRUE(ida.out.contains("tb_dos_lei: 300 linhas\n"));
    EXPECT_TRUE(ida.out.contains("tb_temperatura: 120 linhas\n"));
    EXPECT_EQ(qsizetype(qhs::data::schemaTables().size()), ida.out.count('\n'));
    const QMap<QString, QStringList> noServidor = conteudo(servidor);
    for (auto it = original.cbegin(); it != original.cend(); ++it)
        EXPECT_EQ(it.value(), noServidor.value(it.key())) << it.key().toStdString();

    const Saida deVolta = rodar({"db", "copy", "--from", servidor, "--to", volta});
    ASSERT_EQ(0, deVolta.status) << deVolta.err.toStdString();
    EXPECT_EQ(original, conteudo(volta));

    // A destination that already holds an evaluation: refused, nothing written.
    const Saida recusa = rodar({"db", "copy", "--from", a, "--to", servidor});
    EXPECT_EQ(1, recusa.status);
    EXPECT_TRUE(recusa.out.isEmpty());
    EXPECT_TRUE(recusa.err.contains("já tem dados")) << recusa.err.toStdString();
    EXPECT_EQ(noServidor, conteudo(servidor));

    // The same commands, in the same order, on the file, the server and the
    // copy back: the same figures shown, recalculated and printed.
    // What they print is compared; a recalculation prints only its note
    // ("Cálculo concluído", on standard error), so its figures are those of the
    // dos show after it.
    const QStringList locais{a, servidor, volta};
    const auto mesmasSaidas = [&](const QList<QStringList>& comandos) {
        for (const QStringList& c : comandos) {
            SCOPED_TRACE(c.join(' ').toStdString());
            QStringList saidas;
            for (const QString& local : locais) {
                const Saida s = rodar(QStringList{"--db", local} + c);
                ASSERT_EQ(0, s.status) << local.toStdString() << ": " << s.err.toStdString();
                EXPECT_FALSE((s.out + s.err).trimmed().isEmpty());
                saidas << s.out;
            }
            EXPECT_EQ(saidas[0], saidas[1]) << "servidor";
            EXPECT_EQ(saidas[0], saidas[2]) << "cópia de volta";
        }
    };
    // The three reports from each; the source's texts.
    const auto mesmosRelatorios = [&](const QString& etapa) {
        QStringList daOrigem;
        for (const Relatorio& r : kRelatorios) {
            SCOPED_TRACE(r.nome);
            QStringList textos;
            for (int i = 0; i < locais.size(); ++i)
                textos << textoDoRelatorio(locais[i], r, dir.file(QStringLiteral("%1-%2-%3.pdf").arg(etapa, QLatin1String(r.nome)).arg(i)));
            EXPECT_EQ(textos[0], textos[1]) << "servidor";
            EXPECT_EQ(textos[0], textos[2]) << "cópia de volta";
            daOrigem << textos[0];
        }
        return daOrigem;
    };
    const QList<QStringList> calculos{{"dos", "show", "1"},  {"dos", "recalc", "1"},
                                      {"dos", "show", "1"},  {"dos", "stats", "1"},
                                      {"vib", "show", "1"},  {"vib", "calc", "1", "--journey", "08:00"},
                                      {"heat", "show", "1"}, {"heat", "calc", "1"}};
    mesmasSaidas(calculos);
    figurasDaOrigem(mesmosRelatorios(QStringLiteral("copiados")));
    // What those commands wrote (results, the issued mark) is the same row for row.
    QMap<QString, QStringList> noArquivo = conteudo(a);
    EXPECT_EQ(noArquivo, conteudo(servidor));
    EXPECT_EQ(noArquivo, conteudo(volta));

    // The worker's S-2240 event (the heat evaluation's figure and limit) from
    // each. Masked: the moment of generation inside the event's Id ("ID",
    // the employer's number, yyyyMMddHHmmss, a sequence), which is the clock's,
    // and the file name in the printed line, which is each run's own.
    QStringList eventos;
    for (int i = 0; i < locais.size(); ++i) {
        const QString xml = dir.file(QStringLiteral("s2240-%1.xml").arg(i));
        const Saida s = rodar({"--db", locais[i], "esocial", "s2240", "--worker", "1", "--from", "01/10/2017", "--to",
                               "31/10/2017", "--out", xml});
        ASSERT_EQ(0, s.status) << locais[i].toStdString() << ": " << s.err.toStdString();
        QFile f(xml);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString texto = QString::fromUtf8(f.readAll());
        texto.replace(QRegularExpression(QStringLiteral("(Id=\"ID\\d{15})\\d{14}(\\d{5}\")")), QStringLiteral("\\1<momento>\\2"));
        eventos << QString(s.out).replace(xml, QStringLiteral("<arquivo>")) + texto;
    }
    // NR15, 08:00 .. 08:44 work (29.5) and 09:00 .. 09:14 rest (24.4): 28.2; limit 30.0.
    EXPECT_TRUE(eventos[0].contains(QStringLiteral("<intConc>28.2</intConc>"))) << eventos[0].toStdString();
    EXPECT_TRUE(eventos[0].contains(QStringLiteral("<momento>"))) << eventos[0].toStdString();
    EXPECT_EQ(eventos[0], eventos[1]) << "servidor";
    EXPECT_EQ(eventos[0], eventos[2]) << "cópia de volta";

    // Work done after the copy, the same on each: a second exclusion area
    // (readings rewritten after others), a second component on channel A and
    // a third heat event, each recalculated; rows the server rewrote sit
    // elsewhere in its table, so only an ordered read gives them back in the
    // same order.
    const QList<QStringList> trabalho{
        {"dos", "cut", "1", "--first", "60", "--last", "90", "--reason", "Café"},
        {"dos", "show", "1"},
        {"vib", "component", "add", "1", "--channel", "A", "--first", "1", "--last", "2", "--name", "Pá carregadeira",
         "--exposure", "01:30:00"},
        {"vib", "calc", "1", "--journey", "08:00"},
        {"vib", "show", "1"},
        {"heat", "event", "add", "1", "--bar", "IBU0000000009", "--date", "15/10/2017", "--env", "Interno", "--in",
         "09:30:00", "--out", "09:44:00", "--point", "Trabalho", "--activity", "7", "--judged", "00:15:00",
         "--measuring-point", "Forno nº 3"},
        {"heat", "calc", "1"},
        {"heat", "show", "1"}};
    mesmasSaidas(trabalho);
    mesmosRelatorios(QStringLiteral("editados"));
    noArquivo = conteudo(a);
    EXPECT_EQ(noArquivo, conteudo(servidor));
    EXPECT_EQ(noArquivo, conteudo(volta));

    // The server's key generators moved past the copied keys.
    const Saida outra = rodar({"--db", servidor, "dos", "import-txt", qhs::test::fixture("noise/calc/mini_small.txt"),
                               "--serial", "0099999999"});
    ASSERT_EQ(0, outra.status) << outra.err.toStdString();
    const QMap<QString, QStringList> depois = conteudo(servidor);
    ASSERT_EQ(2, depois.value("tb_dos_cab").size());
    EXPECT_TRUE(depois.value("tb_dos_cab")[1].startsWith("2|")) << depois.value("tb_dos_cab")[1].toStdString();
}

}  // namespace
