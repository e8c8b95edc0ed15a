// qhs-cli dos recalc / cut / restore / stats / show against a database
// written by the test.

#include "CalcTestSupport.h"
#include "TestEngine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace qhs::test::calc;
using qhs::test::ScratchDir;

namespace {

// codigo stays -1 when the process did not finish in time.
struct Saida {
    int codigo = -1;
    QString out, err;
};

class CliDosCalc : public ::testing::Test {
protected:
    // Writes two evaluations to the file. The first, id, has ten Classic readings and a downloaded
    // result of dos1_Lavg 85.3 over 00:10:00. The second, curta, has a single reading, which
    // recalc must refuse.
    void SetUp() override
    {
        arquivo = dir.file(QStringLiteral("dos.db"));
        QSqlDatabase db = novoBanco(arquivo, QStringLiteral("cli-test"));
        id = inserirCabecalho(db);
        Serie s;
        s.n = 10;
        ids = inserirLeituras(db, id, false, s);
        inserirResultadoBaixado(db, id, {{QStringLiteral("dos1_Lavg"), 85.3}, {QStringLiteral("TempoDecorrido"),
                                                                                QStringLiteral("00:10:00")}});
        curta = inserirCabecalho(db);
        s.n = 1;
        inserirLeituras(db, curta, false, s);
        // The handle is cleared before removeDatabase, since Qt keeps a connection in use while a
        // QSqlDatabase copy of it lives. The CLI then opens the file in its own process.
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("cli-test"));
    }

    Saida rodar(const QStringList& args)
    {
        QProcess p;
        // Every run gets "--db" and the file first, then the given arguments, all passed through
        // mapDbArgs.
        p.start(qhs::test::simulatorProgram(), qhs::test::mapDbArgs(QStringList{QStringLiteral("--db"), arquivo} + args));
        Saida s;
        // Waits up to 20 s. On timeout the process is killed and the default Saida is returned.
        if (!p.waitForFinished(20000)) {
            ADD_FAILURE() << "qhs-cli did not finish";
            p.kill();
            return s;
        }
        s.codigo = p.exitCode();
        s.out = QString::fromUtf8(p.readAllStandardOutput());
        // Tests read messages from stderr, and JSON or tables from stdout.
        s.err = QString::fromUtf8(p.readAllStandardError());
        return s;
    }
    QJsonObject mostrar()
    {
        const Saida s = rodar({QStringLiteral("dos"), QStringLiteral("show"), QString::number(id)});
        EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
        // Output that does not parse gives an empty object, whose lookups read 0 or empty.
        return QJsonDocument::fromJson(s.out.toUtf8()).object();
    }

    ScratchDir dir;
    QString arquivo;
    qint64 id = 0, curta = 0;
    std::vector<qint64> ids;
};

}  // namespace

TEST_F(CliDosCalc, RecalcCutRestoreShow)
{
    Saida s = rodar({QStringLiteral("dos"), QStringLiteral("recalc"), QString::number(id)});
    EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_TRUE(s.err.contains(QStringLiteral("Cálculo concluído")));
    QJsonObject o = mostrar();
    // Recalculating from readings that are all at 85 dB replaces the downloaded 85.3 with 85.0.
    EXPECT_DOUBLE_EQ(o[QStringLiteral("tb_dos_res")].toObject()[QStringLiteral("dos1_Lavg")].toDouble(), 85.0);
    EXPECT_EQ(o[QStringLiteral("tb_dos_cab")].toObject()[QStringLiteral("Modelo")].toString(), QStringLiteral("Acudose"));
    EXPECT_EQ(o[QStringLiteral("leituras")].toInt(), 10);

    // ids[2] to ids[4] are three one-minute readings. So 7 of the 10 stay active, and the elapsed
    // time drops from 00:10:00 to 00:07:00.
    s = rodar({QStringLiteral("dos"), QStringLiteral("cut"), QString::number(id), QStringLiteral("--first"),
               QString::number(ids[2]), QStringLiteral("--last"), QString::number(ids[4]), QStringLiteral("--reason"),
               QStringLiteral("Almoço do \"turno\"")});
    EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
    o = mostrar();
    EXPECT_EQ(o[QStringLiteral("leituras_excluidas")].toInt(), 3);
    EXPECT_EQ(o[QStringLiteral("leituras_ativas")].toInt(), 7);
    EXPECT_EQ(o[QStringLiteral("cortes")].toInt(), 1);
    EXPECT_EQ(o[QStringLiteral("tb_dos_res")].toObject()[QStringLiteral("TempoDecorrido")].toString(),
              QStringLiteral("00:07:00"));

    // An overlapping cut is refused with the message, exit 1.
    s = rodar({QStringLiteral("dos"), QStringLiteral("cut"), QString::number(id), QStringLiteral("--first"),
               QString::number(ids[4]), QStringLiteral("--last"), QString::number(ids[6]), QStringLiteral("--reason"),
               QStringLiteral("x")});
    // The second cut starts at ids[4], which is already inside the first cut, so the CLI exits 1.
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.err.contains(QStringLiteral("já se encontram na área de exclusão"))) << s.err.toStdString();

    s = rodar({QStringLiteral("dos"), QStringLiteral("restore"), QString::number(id)});
    EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
    o = mostrar();
    EXPECT_EQ(o[QStringLiteral("cortes")].toInt(), 0);
    // Restoring brings back the downloaded 85.3 and 00:10:00, not the recalculated values.
    EXPECT_DOUBLE_EQ(o[QStringLiteral("tb_dos_res")].toObject()[QStringLiteral("dos1_Lavg")].toDouble(), 85.3);
    EXPECT_EQ(o[QStringLiteral("tb_dos_res")].toObject()[QStringLiteral("TempoDecorrido")].toString(),
              QStringLiteral("00:10:00"));
}

TEST_F(CliDosCalc, Stats)
{
    const Saida s = rodar({QStringLiteral("dos"), QStringLiteral("stats"), QString::number(id)});
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    const QStringList linhas = s.out.trimmed().split(u'\n');
    // There is one line per series: the title plus 12 class percentages. At a steady 85 dB every
    // reading falls in class 5, and the Classic evaluation's third channel is all zeros.
    ASSERT_EQ(linhas.size(), 6);
    const QStringList leq1 = linhas[0].split(u' ');
    ASSERT_EQ(leq1.size(), 13);
    EXPECT_EQ(leq1[0], QStringLiteral("LEQ1"));
    EXPECT_EQ(leq1[5], QStringLiteral("100"));  // 85 dB: class 5
    EXPECT_TRUE(linhas[2].startsWith(QStringLiteral("LEQ3 0 0 0")));
    EXPECT_TRUE(linhas[5].startsWith(QStringLiteral("LAVG3")));
}

TEST_F(CliDosCalc, FailuresAndUsage)
{
    struct Caso {
        const char* nome;
        QStringList args;
        int codigo;
        const char* mensagem;
    } casos[] = {
        {"too few readings", {QStringLiteral("dos"), QStringLiteral("recalc"), QString::number(curta)}, 1,
         "Quantidade de registros insuficiente"},
        {"no such evaluation", {QStringLiteral("dos"), QStringLiteral("recalc"), QStringLiteral("9999")}, 1,
         "não encontrada"},
        {"no id", {QStringLiteral("dos"), QStringLiteral("recalc")}, 2, "Uso:"},
        {"cut without reason",
         {QStringLiteral("dos"), QStringLiteral("cut"), QString::number(id), QStringLiteral("--first"),
          QString::number(ids[0]), QStringLiteral("--last"), QString::number(ids[1])},
         2, "Uso:"},
        {"Final before Início",
         {QStringLiteral("dos"), QStringLiteral("cut"), QString::number(id), QStringLiteral("--first"),
          QString::number(ids[5]), QStringLiteral("--last"), QString::number(ids[1]), QStringLiteral("--reason"),
          QStringLiteral("x")},
         1, "anterior"},
        {"show unknown", {QStringLiteral("dos"), QStringLiteral("show"), QStringLiteral("777")}, 1, "não encontrada"},
    };
    // Missing arguments (no id, or a cut without --reason) exit 2 with "Uso:". Refusals exit 1: a
    // one-reading evaluation, unknown ids 9999 and 777, and a last reading before the first.
    for (const Caso& c : casos) {
        const Saida s = rodar(c.args);
        EXPECT_EQ(s.codigo, c.codigo) << c.nome;
        EXPECT_TRUE(s.err.contains(QString::fromUtf8(c.mensagem))) << c.nome << ": " << s.err.toStdString();
    }
}
