// The steps of a dosimetry report that the screen and qhs-cli share: opening
// the evaluation, the channel hints, a profile by name, and the whole course.

#include "DosReportFixture.h"
#include "TestSupport.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "noise/BandasDb.h"
#include "noise/reports/DosReportSequence.h"
#include "TestEngine.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace qhs::noise::reports;
using qhs::Result;
using qhs::Status;
namespace fx = qhs::test::dosreport;

namespace {

// Each test gets a fresh database under connection "rel-seq" with the schema ensured; these tests
// call the shared steps directly, with no DM or screen.
class SequenciaRelatorio : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = qhs::data::openDatabase(qhs::test::localDoBanco(dir.file(QStringLiteral("rel.db"))), QStringLiteral("rel-seq")).value();
        ASSERT_TRUE(qhs::data::ensureSchema(db).isOk());
    }
    void TearDown() override
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("rel-seq"));
    }
    // Reads one column of the evaluation's tb_dos_res row; the column name is put into the SQL
    // text, so only fixed names from the tests go here. It returns an invalid QVariant when the
    // query fails or no row exists.
    QVariant resultado(qint64 id, const char* coluna)
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select %1 from tb_dos_res where ID_DOS = ?").arg(QLatin1String(coluna)));
        q.addBindValue(id);
        return q.exec() && q.next() ? q.value(0) : QVariant();
    }
    // Report settings for a run without the screen: images go to the scratch folder and copiaPdf
    // is off, so no PDF copy is written under appDir.
    AmbienteRelatorio ambiente()
    {
        AmbienteRelatorio a;
        a.appDir = dir.file(QStringLiteral("app"));
        a.pastaImagens = dir.path();
        a.copiaPdf = false;
        return a;
    }

    qhs::test::ScratchDir dir;
    QSqlDatabase db;
};

}  // namespace

// Each channel's hint lists five header parameters; canal 0 reads the keys ending in 1, keys match
// in either case, numbers use a decimal comma (85.5 gives "85,5", the text "80.25" gives "80,25",
// "3,5" stays), whole values drop ".0", and missing keys leave the text after the colon empty.
TEST(DicaCanal, ParametersWithADecimalComma)
{
    struct Caso {
        const char* nome;
        QVariantMap cab;
        int canal;
        const char* dica;
    } casos[] = {
        {"whole numbers",
         {{"NCDos1", 85.0}, {"THDos1", 80.0}, {"FDDos1", 5.0}, {"PFDos1", "A"}, {"PTDos1", "Slow"}},
         0,
         "Nível de critério: 85\nNível limiar: 80\nTaxa de dobra: 5\nPond. frequência: A\nPond. temporal: Slow"},
        {"decimals, as numbers or as text with either separator; lower-case keys",
         {{"ncdos2", 85.5}, {"thdos2", QStringLiteral("80.25")}, {"fddos2", QStringLiteral("3,5")}, {"pfdos2", "C"},
          {"ptdos2", "Fast"}},
         1,
         "Nível de critério: 85,5\nNível limiar: 80,25\nTaxa de dobra: 3,5\nPond. frequência: C\nPond. temporal: Fast"},
        {"empty columns stay empty",
         {{"NCDos1", 90.0}},
         0,
         "Nível de critério: 90\nNível limiar: \nTaxa de dobra: \nPond. frequência: \nPond. temporal: "},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(dicaCanal(c.cab, c.canal).toStdString(), std::string(c.dica)) << c.nome;
    // dicasCanais gives one hint per channel, in channel order, each from its own suffixed keys.
    const QVariantMap ambos{{"NCDos1", 85.0}, {"NCDos2", 90.0}};
    const QStringList d = dicasCanais(ambos);
    ASSERT_EQ(d.size(), 2);
    EXPECT_TRUE(d[0].startsWith(QStringLiteral("Nível de critério: 85\n")));
    EXPECT_TRUE(d[1].startsWith(QStringLiteral("Nível de critério: 90\n")));
}

TEST_F(SequenciaRelatorio, MissingEvaluationOrProfileIsAWarning)
{
    // An unknown id gives a warning, not an error, both when opening the evaluation and when
    // reading its initial options.
    for (const Status& st : std::vector<Status>{abrirAvaliacaoParaRelatorio(db, 999),
                                               opcoesIniciaisDaAvaliacao(db, 999).status()}) {
        EXPECT_EQ(st.severity(), qhs::Severity::Warning);
        EXPECT_EQ(st.message(), QStringLiteral("Registro não encontrado"));
    }
    fx::Avaliacao a;
    a.leituras = 20;
    const qint64 id = fx::criar(db, a);
    OpcoesRelatorio o = opcoesIniciaisDaAvaliacao(db, id).value();
    // An unknown profile name is a warning and leaves the options exactly as they were.
    const Status st = aplicarPerfilPorNome(db, QStringLiteral("Nenhum"), o);
    EXPECT_EQ(st.severity(), qhs::Severity::Warning);
    EXPECT_EQ(st.message(), QStringLiteral("Perfil não encontrado"));
    EXPECT_TRUE(o.canais[0].ativo);  // unchanged

    // A profile that leaves every channel off prints nothing: the command says so.
    fx::insert(db, QStringLiteral("tb_dos_perfil"), {{"NomePerfil", "Vazio"}, {"D1", 0}, {"D2", 0}});
    const Result<ResultadoImpressao> r = relatorioDaAvaliacao(db, id, QStringLiteral("Vazio"), ambiente());
    EXPECT_FALSE(r);
    EXPECT_EQ(r.message(), QString::fromUtf8(kMsgNadaImpresso));
    // Without a profile: the starting boxes, the summary page.
    const Result<ResultadoImpressao> s = relatorioDaAvaliacao(db, id, std::nullopt, ambiente());
    ASSERT_TRUE(s) << s.message().toStdString();
    EXPECT_EQ(s->paginas, 1);
}

// Opening recalculates only a Mini: a classic evaluation keeps the figures
// it was downloaded with (the fixture's TWA 85.9 dB on channel 1).
TEST_F(SequenciaRelatorio, OpeningLeavesAClassicEvaluationAsStored)
{
    // Opening a classic evaluation leaves the stored TWA of channel 1 at 85.9.
    fx::Avaliacao a;
    a.leituras = 30;
    const qint64 id = fx::criar(db, a);
    const Status st = abrirAvaliacaoParaRelatorio(db, id);
    ASSERT_TRUE(st) << st.message().toStdString();
    EXPECT_DOUBLE_EQ(resultado(id, "dos1_Twa").toDouble(), 85.9);
}

// Preparing the report fills the chart columns: an active reading's interval
// figures (a missing one stays missing), 0 inside a cut, and the row's own
// key as its sequence. Preparing again changes nothing; after the cut moved it
// follows the cut, the readings that left it getting their figures back.
TEST_F(SequenciaRelatorio, ChartColumnsFollowTheCutEachTimeTheReportIsPrepared)
{
    // Twelve readings with 3 to 5 in the cut; the interval LAVG of SEQ 2 is cleared so the
    // missing-value case is checked.
    fx::Avaliacao a;
    a.leituras = 12;
    a.inativasDe = 3;
    a.inativasAte = 5;
    const qint64 id = fx::criar(db, a);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("update tb_dos_lei set dos1_Lavg_min = null where ID_DOS = ? and SEQ = 2"));
    q.addBindValue(id);
    ASSERT_TRUE(q.exec());

    // Each pair is an interval source column and the chart column filled from it.
    const char* pares[][2] = {{"dos1_Lavg_min", "dos1_LAVG_x"}, {"dos1_Leq_min", "dos1_LEQ_x"},
                              {"dos2_Max_min", "dos2_Max_x"},   {"dos3_Pico_min", "dos3_Pico_x"}};
    // Reads the rows in key order and checks each one: SEQ equals ID, inside [de, ate] the chart
    // value is 0, otherwise it is null when its source is null and equal to the source in every
    // other case. Pair p sits at columns 2+2p and 3+2p, so p = 1 reads dos1_Leq_min at 4 and
    // dos1_LEQ_x at 5.
    auto conferir = [&](int de, int ate, const char* quando) {
        QStringList cols{QStringLiteral("ID"), QStringLiteral("SEQ")};
        for (const auto& p : pares)
            cols << QLatin1String(p[0]) << QLatin1String(p[1]);
        QSqlQuery l(db);
        l.prepare(QStringLiteral("select %1 from tb_dos_lei where ID_DOS = ? order by ID").arg(cols.join(u',')));
        l.addBindValue(id);
        ASSERT_TRUE(l.exec());
        int i = 0;
        for (; l.next(); ++i) {
            EXPECT_EQ(l.value(1).toLongLong(), l.value(0).toLongLong()) << quando << ", leitura " << i;
            const bool corte = i >= de && i <= ate;
            for (int p = 0; p < 4; ++p) {
                const QVariant min = l.value(2 + 2 * p), x = l.value(3 + 2 * p);
                if (corte)
                    EXPECT_EQ(x.toDouble(), 0.0) << quando << ", leitura " << i << ' ' << pares[p][1];
                else if (min.isNull())
                    EXPECT_TRUE(x.isNull()) << quando << ", leitura " << i << ' ' << pares[p][1];
                else
                    EXPECT_EQ(x.toDouble(), min.toDouble()) << quando << ", leitura " << i << ' ' << pares[p][1];
            }
        }
        EXPECT_EQ(i, 12) << quando;
    };
    ASSERT_TRUE(qhs::noise::prepararRelatorio(db, id));
    conferir(3, 5, "primeira");
    // Preparing twice must give the same columns, so the step is safe to repeat.
    ASSERT_TRUE(qhs::noise::prepararRelatorio(db, id));
    conferir(3, 5, "segunda");

    // The cut moves from readings 3-5 to 8-9 (counted from the first reading's key).
    q.prepare(QStringLiteral("update tb_dos_lei set ATIVO = case when ID - (select min(ID) from tb_dos_lei where ID_DOS = ?) "
                             "in (8, 9) then 1 else 0 end where ID_DOS = ?"));
    q.addBindValue(id);
    q.addBindValue(id);
    ASSERT_TRUE(q.exec());
    ASSERT_TRUE(qhs::noise::prepararRelatorio(db, id));
    conferir(8, 9, "depois do corte mudar");
}
