// One heat evaluation per norm assembled through qhs-cli as a child process,
// from a download of the simulated monitor: heat new, heat event add, heat
// calc, heat show; the figures checked against values worked out by hand
// from the readings below and the reference tables.
//
// The download (bar IBU0000000009, 05/07/2017), one reading a minute:
//   08:00 .. 08:59  dry 30.0, wet 25.0, globe 40.0  -> indoor 0.7x25 + 0.3x40 = 29.5
//                                                     outdoor 0.7x25 + 0.1x30 + 0.2x40 = 28.5
//   09:00 .. 09:59  dry 28.0, wet 22.0, globe 30.0  -> indoor 0.7x22 + 0.3x30 = 24.4
// Every evaluation has two indoor events:
//   work 08:00 .. 08:44 (45 readings, judged 00:45:00), rest 09:00 .. 09:14
//   (15 readings, judged 00:15:00).
// Time-weighted index: (45 x 29.5 + 15 x 24.4) / 60 = 1693.5 / 60 = 28.225,
// kept in one decimal: 28.2.

#include "CliProcess.h"
#include "TestDatabase.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace qhs;
using qhs::test::CliRun;
using qhs::test::runCli;
using qhs::test::SimProcess;

namespace {

const QString kRegua = QStringLiteral("IBU0000000009");

QString memoria()
{
    QStringList l;
    for (int i = 0; i < 120; ++i) {
        const bool primeira = i < 60;
        l << QStringLiteral("05/07/17;%1:%2:00;%3;60.0;01/02/17")
                 .arg(8 + i / 60, 2, 10, QLatin1Char('0'))
                 .arg(i % 60, 2, 10, QLatin1Char('0'))
                 .arg(primeira ? QStringLiteral("30.0;25.0;40.0") : QStringLiteral("28.0;22.0;30.0"));
    }
    l << QStringLiteral("FLT") << QStringLiteral("FLP");
    return l.join(u'\n') + u'\n';
}

class CliMontagem : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pasta = new qhs::test::ScratchDir;
        banco = pasta->file(QStringLiteral("w.db"));
        const QString up1 = pasta->file(QStringLiteral("Up1.db"));
        CliRun r = runCli({QStringLiteral("db"), QStringLiteral("build-reference"), QStringLiteral("--sql"),
                           qhs::test::sourceDir() + QStringLiteral("/src/data/reference/up1.sql"), QStringLiteral("--out"), up1});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        r = runCli({QStringLiteral("--db"), banco, QStringLiteral("db"), QStringLiteral("maintain"), QStringLiteral("calorva"),
                    QStringLiteral("--ref"), up1});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();

        const QString mem = pasta->file(QStringLiteral("memoria.txt"));
        QFile f(mem);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(memoria().toUtf8());
        f.close();
        {
            SimProcess sim(QStringLiteral("calorva"), {QStringLiteral("--memory"), mem});
            ASSERT_FALSE(sim.port.isEmpty());
            r = runCli({QStringLiteral("--db"), banco, QStringLiteral("heat"), QStringLiteral("download"), QStringLiteral("--port"),
                        sim.port});
            ASSERT_EQ(r.code, 0) << r.err.toStdString();
            ASSERT_TRUE(r.out.contains(QStringLiteral("120 leituras"))) << r.out.toStdString();
        }

        // What the shipped reference data leaves out: a worker, activities of
        // the norms other than NR15, NHO06's tb_normax rows, and rows of
        // NHO06 tables 3 (ceiling) and 4 (uncertainty).
        QSqlDatabase db = qhs::test::novoBanco(banco, QStringLiteral("cli_montagem"));
        using qhs::test::inserir;
        inserir(db, "tb_avaliado", {{"Nome", "José D'Ávila"}, {"Empresa", "Fundição S/A"}, {"Tipo", "Avaliado"}});
        inserir(db, "tb_normax", {{"ID_Norma", 2}, {"M", 200}, {"IBUTG", 29.0}, {"IBUTG_NA", 27.0}});
        inserir(db, "tb_normax", {{"ID_Norma", 2}, {"M", 300}, {"IBUTG", 27.0}, {"IBUTG_NA", 25.0}});
        // ID 101 + norm: work; 201 + norm: rest. NHO06 in kcal/h, the newer norms in W.
        for (int norma : {2, 3, 4, 5}) {
            inserir(db, "tb_tpatividade", {{"ID", 100 + norma}, {"ID_Norma", norma}, {"Norma", "x"}, {"TaxaMetab", norma == 2 ? 250 : 258},
                                           {"TaxaMetabW", norma == 2 ? 291 : 300}, {"TpAtividade", "Trabalho moderado"},
                                           {"DescAtividade", "Em pé, trabalho moderado"}, {"AnoRev", "2017"}, {"Revisao", "r"}});
            inserir(db, "tb_tpatividade", {{"ID", 200 + norma}, {"ID_Norma", norma}, {"Norma", "x"}, {"TaxaMetab", 100},
                                           {"TaxaMetabW", 116}, {"TpAtividade", "Repouso"}, {"DescAtividade", "Sentado em repouso"},
                                           {"AnoRev", "2017"}, {"Revisao", "r"}});
        }
        inserir(db, "tb_NHO06tabelas", {{"Tabela", 3}, {"W", 200}, {"IBUTG", 33.0}});
        inserir(db, "tb_NHO06tabelas", {{"Tabela", 3}, {"W", 320}, {"IBUTG", 31.0}});
        inserir(db, "tb_NHO06tabelas", {{"Tabela", 4}, {"W", 250}, {"IBUTG", 28.0}, {"IBUTGmax", 30.5}});
        inserir(db, "tb_NHO06tabelas", {{"Tabela", 4}, {"W", 300}, {"IBUTG", 27.5}, {"IBUTGmax", 30.0}});
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("cli_montagem"));
    }
    static void TearDownTestSuite()
    {
        delete pasta;
        pasta = nullptr;
    }

    static CliRun cli(QStringList args)
    {
        return runCli(QStringList{QStringLiteral("--db"), banco} + args);
    }

    // heat new with the given options; the new ID.
    qint64 nova(const QStringList& opcoes)
    {
        const CliRun r = cli(QStringList{"heat", "new", "--worker", "1", "--from", "05/07/2017", "--to", "05/07/2017"} + opcoes);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        return r.out.trimmed().toLongLong();
    }

    CliRun evento(qint64 av, const QString& de, const QString& ate, const QString& ponto, int atividade,
                  const QString& julgado, const QStringList& mais = {})
    {
        return cli(QStringList{"heat", "event", "add", QString::number(av), "--bar", kRegua, "--date", "05/07/2017", "--in", de,
                               "--out", ate, "--point", ponto, "--env", "Interno", "--activity", QString::number(atividade),
                               "--judged", julgado, "--measuring-point", "Forno 1"} +
                   mais);
    }

    // The two events of every evaluation, then heat calc and heat show.
    QJsonObject montar(qint64 av, int trabalho, int descanso, const QStringList& roupaTrabalho = {},
                       const QStringList& roupaDescanso = {})
    {
        CliRun r = evento(av, "08:00:00", "08:44:00", "Trabalho", trabalho, "00:45:00", roupaTrabalho);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        r = evento(av, "09:00:00", "09:14:00", "Descanso", descanso, "00:15:00", roupaDescanso);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        r = cli({"heat", "calc", QString::number(av)});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        return show(av);
    }

    QJsonObject show(qint64 av)
    {
        const CliRun r = cli({"heat", "show", QString::number(av)});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out.toUtf8()).object();
    }

    // Distinct values of a reading column of the evaluation's readings.
    static QStringList leiturasDistintas(qint64 av, const char* coluna)
    {
        Result<QSqlDatabase> aberto = data::openDatabase(test::localDoBanco(banco), QStringLiteral("cli_montagem_ler"));
        QSqlDatabase db = aberto ? *aberto : QSqlDatabase();
        QStringList r;
        if (aberto) {
            QSqlQuery q(db);
            // Each distinct pair once, in the order of the first event that has it.
            q.prepare(QStringLiteral("select DescPonto, v from (select e.DescPonto, t.%1 as v, min(e.HoraE) as h "
                                     "from tb_tempavind t join tb_avind e on e.ID = t.ID_AvInd where t.ID_Avaliacao = ? "
                                     "group by e.DescPonto, t.%1) s order by h")
                          .arg(QLatin1String(coluna)));
            q.addBindValue(av);
            EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
            while (q.next())
                r << q.value(0).toString() + u'=' + (q.value(1).isNull() ? QStringLiteral("null") : QString::number(q.value(1).toDouble()));
        } else {
            ADD_FAILURE() << aberto.message().toStdString();
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("cli_montagem_ler"));
        return r;
    }

    static void eventosComuns(const QJsonObject& o)
    {
        const QJsonArray ev = o[QStringLiteral("eventos")].toArray();
        ASSERT_EQ(ev.size(), 2);
        const QJsonObject t = ev[0].toObject(), d = ev[1].toObject();
        EXPECT_EQ(t[QStringLiteral("leituras")].toInt(), 45);
        EXPECT_EQ(d[QStringLiteral("leituras")].toInt(), 15);
        EXPECT_EQ(t[QStringLiteral("HoraE")].toString(), QStringLiteral("1899-12-30 08:00:00"));
        EXPECT_EQ(t[QStringLiteral("HoraS")].toString(), QStringLiteral("1899-12-30 08:44:00"));
        EXPECT_DOUBLE_EQ(t[QStringLiteral("MediaIBUTG")].toDouble(), 29.5);
        EXPECT_DOUBLE_EQ(d[QStringLiteral("MediaIBUTG")].toDouble(), 24.4);
        EXPECT_EQ(t[QStringLiteral("TempoPerm")].toString(), QStringLiteral("1899-12-30 00:44:00"));
        EXPECT_EQ(t[QStringLiteral("DescPonto")].toString(), QStringLiteral("Trabalho"));
        EXPECT_NEAR(o[QStringLiteral("totais")].toObject()[QStringLiteral("RIBUTG")].toDouble(), 28.2, 1e-9);
    }

    static qhs::test::ScratchDir* pasta;
    static QString banco;
};

qhs::test::ScratchDir* CliMontagem::pasta = nullptr;
QString CliMontagem::banco;

}  // namespace

TEST_F(CliMontagem, NR15DescansoEmOutroLocal)
{
    const qint64 av = nova({"--norm", "NR15", "--rest", "other"});
    // NR15 activities shipped: 7 = 220 kcal/h, 1 = 100 kcal/h.
    const QJsonObject o = montar(av, 7, 1);
    eventosComuns(o);
    // Rest elsewhere: M = (45 x 220 + 15 x 100) / 60 = 190, not rounded; the
    // first tb_normax row with M >= 190 is M = 200: limit 30.0.
    EXPECT_DOUBLE_EQ(o["totais"].toObject()["RMetab"].toDouble(), 190.0);
    EXPECT_TRUE(o["totais"].toObject()["RIBUTGCorr"].isNull());
    const QJsonObject a = o["tb_avaliacao"].toObject();
    EXPECT_EQ(a["Limite"].toString(), QStringLiteral("30,0"));
    EXPECT_EQ(a["Avaliado"].toString(), QStringLiteral("José D'Ávila"));
    EXPECT_EQ(a["EmpresaAvaliada"].toString(), QStringLiteral("Fundição S/A"));
    EXPECT_EQ(o["eventos"].toArray()[0].toObject()["MediaMetab"].toInt(), 220);
    EXPECT_EQ(leiturasDistintas(av, "IBUTGCalc"), (QStringList{"Trabalho=30", "Descanso=30"}));
}

TEST_F(CliMontagem, NHO06)
{
    const qint64 av = nova({"--norm", "NHO06", "--rest", "same"});
    const QJsonObject o = montar(av, 102, 202);
    eventosComuns(o);
    // M = (45 x 250 + 15 x 100) / 60 = 212.5 -> 212 (halves to even); first
    // row M >= 212 is M = 300: limit 27.0, action level 25.0.
    EXPECT_DOUBLE_EQ(o["totais"].toObject()["RMetab"].toDouble(), 212.0);
    EXPECT_EQ(o["tb_avaliacao"].toObject()["Limite"].toString(), QStringLiteral("27,0"));
    EXPECT_EQ(leiturasDistintas(av, "IBUTGCalc"), (QStringList{"Trabalho=27", "Descanso=27"}));
    EXPECT_EQ(leiturasDistintas(av, "IBUTGNA"), (QStringList{"Trabalho=25", "Descanso=25"}));
}

TEST_F(CliMontagem, NHO062017AclimatizadoComVestimentaECapuz)
{
    const qint64 av = nova({"--norm", "NHO06 2017", "--acclimatised", "yes"});
    // Work: clothing 3 (SMS overall, +0.5) with hood (+1): 29.5 + 1.5 = 31.0.
    const QJsonObject o = montar(av, 103, 203, {"--clothing", "3", "--hood"}, {"--clothing", "1"});
    eventosComuns(o);
    const QJsonObject tot = o["totais"].toObject();
    // M = (45 x 300 + 15 x 116) / 60 = 254 W.
    EXPECT_DOUBLE_EQ(tot["RMetab"].toDouble(), 254.0);
    // (45 x 31.0 + 15 x 24.4) / 60 = 1761 / 60 = 29.35 -> 29.4 (halves away from zero).
    EXPECT_NEAR(tot["RIBUTGCorr"].toDouble(), 29.4, 1e-9);
    const QJsonArray ev = o["eventos"].toArray();
    EXPECT_DOUBLE_EQ(ev[0].toObject()["MediaIBUTGCorr"].toDouble(), 31.0);
    EXPECT_DOUBLE_EQ(ev[0].toObject()["CorrVest"].toDouble(), 0.5);
    EXPECT_EQ(ev[0].toObject()["capuz"].toInt(), 1);
    EXPECT_DOUBLE_EQ(ev[1].toObject()["MediaIBUTGCorr"].toDouble(), 24.4);
    // Table 2, first W >= 254 is 256: limit 29.0; table 1, first W >= 254 is
    // 257: action level 25.9; table 4, W 300: uncertainty 27.5 to 30.0.
    const QJsonObject a = o["tb_avaliacao"].toObject();
    EXPECT_EQ(a["Limite"].toString(), QStringLiteral("29,0"));
    EXPECT_DOUBLE_EQ(a["L1"].toDouble(), 27.5);
    EXPECT_DOUBLE_EQ(a["L2"].toDouble(), 30.0);
    EXPECT_EQ(leiturasDistintas(av, "IBUTGNA"), (QStringList{"Trabalho=25.9", "Descanso=25.9"}));
    // Ceiling per event's own rate (table 3): work 300 W -> row 320: 31.0;
    // rest 116 W -> row 200: 33.0.
    EXPECT_EQ(leiturasDistintas(av, "IBUTGTeto"), (QStringList{"Trabalho=31", "Descanso=33"}));
    EXPECT_EQ(leiturasDistintas(av, "IBUTGCorr"), (QStringList{"Trabalho=31", "Descanso=24.4"}));
}

TEST_F(CliMontagem, NHO062025NaoAclimatizado)
{
    const qint64 av = nova({"--norm", "NHO06 2025", "--acclimatised", "no"});
    const QJsonObject o = montar(av, 105, 205, {"--clothing", "1"}, {"--clothing", "1"});
    eventosComuns(o);
    // Not acclimatised: table 1 gives the limit (25.9); no action level nor
    // uncertainty applies (left empty on the readings).
    EXPECT_EQ(o["tb_avaliacao"].toObject()["Limite"].toString(), QStringLiteral("25,9"));
    EXPECT_NEAR(o["totais"].toObject()["RIBUTGCorr"].toDouble(), 28.2, 1e-9);  // clothing 1 adds 0
    EXPECT_EQ(leiturasDistintas(av, "IBUTGCalc"), (QStringList{"Trabalho=25.9", "Descanso=25.9"}));
    EXPECT_EQ(leiturasDistintas(av, "IBUTGNA"), (QStringList{"Trabalho=null", "Descanso=null"}));
    EXPECT_EQ(leiturasDistintas(av, "L2"), (QStringList{"Trabalho=null", "Descanso=null"}));
}

TEST_F(CliMontagem, NR152019)
{
    const qint64 av = nova({"--norm", "NR15 2019"});
    const QJsonObject o = montar(av, 104, 204, {"--clothing", "3"});
    eventosComuns(o);
    // Work with clothing 3 (+0.5, no hood): 30.0; (45 x 30.0 + 15 x 24.4) / 60 = 28.6.
    EXPECT_NEAR(o["totais"].toObject()["RIBUTGCorr"].toDouble(), 28.6, 1e-9);
    EXPECT_DOUBLE_EQ(o["totais"].toObject()["RMetab"].toDouble(), 254.0);
    EXPECT_EQ(o["tb_avaliacao"].toObject()["Limite"].toString(), QStringLiteral("29,0"));
    EXPECT_EQ(leiturasDistintas(av, "IBUTGNA"), (QStringList{"Trabalho=25.9", "Descanso=25.9"}));
}

TEST_F(CliMontagem, HoraDesfavoravelESobreposicao)
{
    const qint64 av = nova({"--norm", "NR15", "--rest", "other"});
    const QStringList pior{"heat", "event", "worst-hour", QString::number(av), "--bar", kRegua, "--date", "05/07/2017"};
    // Outdoor index 28.5 until 08:59, 24.2 after. The window from 08:00 holds
    // 60 x 28.5 and the 09:00 reading 24.2: (1710 + 24.2) / 61 = 28.43.
    CliRun r = cli(pior);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Início hora mais desfavorável: 08:00:00 | 28,4"))) << r.err.toStdString();
    const QJsonArray ev = show(av)["eventos"].toArray();
    ASSERT_EQ(ev.size(), 1);
    EXPECT_EQ(ev[0].toObject()["ID"].toInteger(), r.out.trimmed().toLongLong());
    EXPECT_EQ(ev[0].toObject()["HoraS"].toString(), QStringLiteral("1899-12-30 08:59:00"));
    EXPECT_EQ(ev[0].toObject()["leituras"].toInt(), 60);

    // The same hour again, and an event across it: refused, nothing stays.
    r = cli(pior);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("Horário de evento incompatível. Existe ao menos um período (hh:nn:ss) já selecionado.")))
        << r.err.toStdString();
    r = evento(av, "08:30:00", "09:10:00", "Trabalho", 7, "00:40:00");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(show(av)["eventos"].toArray().size(), 1);

    // An event whose data are refused is not kept either.
    r = evento(av, "09:30:00", "09:40:00", "Trabalho", 102, "00:10:00");  // an NHO06 activity
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(show(av)["eventos"].toArray().size(), 1);
}

TEST_F(CliMontagem, PalavrasErradasDaoOUso)
{
    const QStringList erradas[] = {
        {"heat", "new", "--worker", "1", "--from", "2017-07-05", "--to", "05/07/2017", "--norm", "NR15"},
        {"heat", "new", "--worker", "1", "--from", "05/07/2017", "--to", "05/07/2017", "--norm", "NR15", "--rest", "longe"},
        {"heat", "event", "add", "1", "--bar", "IBU9", "--date", "05/07/2017", "--in", "08:00:00", "--out", "08:10:00",
         "--point", "Trabalho", "--env", "Interno", "--activity", "7", "--judged", "00:10:00", "--measuring-point", "x"},
        {"heat", "event", "add", "1", "--bar", kRegua, "--date", "05/07/2017", "--in", "8:00", "--out", "08:10:00",
         "--point", "Trabalho", "--env", "Interno", "--activity", "7", "--judged", "00:10:00", "--measuring-point", "x"},
        {"heat", "event", "move", "1"},
        {"heat", "calc"},
    };
    for (const QStringList& a : erradas) {
        const CliRun r = cli(a);
        EXPECT_EQ(r.code, 2) << a.join(u' ').toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("Uso:"))) << r.err.toStdString();
    }
    const CliRun r = cli({"heat", "show", "9999"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Avaliação 9999 não encontrada.")));
}
