// TFLimiteTolerancia, TfVestimentas and TFSelecaoAtividade over the shipped
// heat reference rows, headless, dialogs answered by script. The rows come as
// the program gets them: src/data/reference/up1.sql is built into a reference
// file, and the heat maintenance list copies it into a working database of
// the test's own (a SQLite file, or a server database under QHS_TEST_PG).

#include "data/CopiaBanco.h"
#include "data/Maintenance.h"
#include "data/Schema.h"
#include "data/SqlScript.h"
#include "heat/screens/LimiteTolerancia.h"
#include "heat/screens/SelecaoAtividade.h"
#include "platform/DatasetModel.h"
#include "platform/Dialogs.h"
#include "TestDatabase.h"
#include "TestSupport.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qhs;
using namespace qhs::heat;

namespace {

const QString kConexao = QStringLiteral("ref_calor");

// The regimes of NR 15 Quadro 1 as up1.sql stores them.
const QStringList kRegimesNR15{
    QStringLiteral("Trabalho contínuo"),
    QStringLiteral("45 minutos trabalho 15 minutos descanso"),
    QStringLiteral("30 minutos trabalho 30 minutos descanso"),
    QStringLiteral("15 minutos trabalho 45 minutos descanso"),
    QStringLiteral("Não é permitido o trabalho sem a adoção de medidas adequadas de controle"),
};

// A list as one line, "a | b | c", so that a failure shows it readably.
std::string lista(const QStringList& l)
{
    return l.join(QStringLiteral(" | ")).toStdString();
}

std::string textos(Dataset* ds, const QString& campo)
{
    QStringList out;
    for (int i = 0; i < ds->recordCount(); ++i) {
        ds->moveTo(i);
        out << ds->text(campo);
    }
    return lista(out);
}

// The regimes the picker's grid shows for a norm, top to bottom.
std::string regimesDoSeletor(QSqlDatabase db, qint64 idNorma)
{
    TFSelecaoAtividade d(db, idNorma);
    d.mostrarPainel(TFSelecaoAtividade::Painel::Regime);
    const QAbstractItemModel* m = d.grade(TFSelecaoAtividade::Painel::Regime)->model();
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->data(m->index(r, 0)).toString();
    return lista(out);
}

class Referencia : public ::testing::Test {
protected:
    void SetUp() override
    {
        dlg = &installScriptedDialogs();
        const QString up1 = dir.file(QStringLiteral("Up1.db"));
        {
            QSqlDatabase ref = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ref_up1"));
            ref.setDatabaseName(up1);
            ASSERT_TRUE(ref.open());
            const Status s = data::runSqlFile(ref, QStringLiteral(QHS_UP1_SQL));
            ref.close();
            ASSERT_TRUE(s.isOk()) << s.message().toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("ref_up1"));
        db = test::novoBanco(dir.file(QStringLiteral("calor.db")), kConexao);
        ASSERT_TRUE(db.isOpen());
        const Result<data::MaintenanceReport> r = data::EstruturaCalorva(db, up1);
        ASSERT_TRUE(r.isOk()) << r.message().toStdString();
    }
    void TearDown() override
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(kConexao);
    }
    QVariant um(const QString& sql, const QVariantList& v = {})
    {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant& x : v)
            q.addBindValue(x);
        if (!q.exec() || !q.next())
            return {};
        return q.value(0);
    }
    void executar(const QString& sql, const QVariantList& v)
    {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant& x : v)
            q.addBindValue(x);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    test::ScratchDir dir;
    QSqlDatabase db;
    ScriptedDialogs* dlg = nullptr;
};

}  // namespace

TEST_F(Referencia, CadaNormaMostraOsSeusQuadros)
{
    executar(QStringLiteral("insert into tb_norma (ID, Descricao, Rev, AnoRev, unidade) values (?, ?, ?, ?, ?)"),
             {6, QStringLiteral("ISO 7243"), QStringLiteral("3"), QStringLiteral("2017"), QStringLiteral("ºC")});
    TFLimiteTolerancia t(db);
    t.show();
    EXPECT_EQ(t.abaVisivel(), 0);
    EXPECT_EQ(t.tbNorma()->recordCount(), 6);

    struct Caso {
        const char* norma;
        bool nr15, nho2002, nho2017, roupa;
        int linhasX;  // tb_normax rows of the norm
    };
    // NR15: 8 rows in up1.sql for ID 1; NHO06 (2002) has none yet (a known gap).
    const Caso casos[] = {
        {"NR15", true, false, false, false, 8},
        {"NHO06", false, true, false, false, 0},
        {"NHO06 2017", false, false, true, true, 0},
        {"NR15 2019", false, false, true, true, 0},  // the NHO 06 tables, not the NR 15 regimes
        {"NHO06 2025", false, false, true, true, 0},
        {"ISO 7243", false, false, false, false, 0},  // none of the five: an empty sheet
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.norma);
        if (t.abaVisivel() != 0)
            t.imgS2Click();
        ASSERT_EQ(t.abaVisivel(), 0);
        ASSERT_TRUE(t.tbNorma()->locate(QStringLiteral("Descricao"), QString::fromUtf8(c.norma)));
        t.DBGridNormasDblClick();
        EXPECT_EQ(t.abaVisivel(), 1);
        EXPECT_EQ(t.paginas()->currentIndex(), 1);
        EXPECT_EQ(!t.pNR15()->isHidden(), c.nr15);
        EXPECT_EQ(!t.pNHO06_2002()->isHidden(), c.nho2002);
        EXPECT_EQ(!t.pNHO06_2017()->isHidden(), c.nho2017);
        EXPECT_EQ(!t.pNHO06_Roupa()->isHidden(), c.roupa);
        EXPECT_EQ(!t.imgS5()->isHidden(), c.roupa);
        EXPECT_EQ(t.tbNormax()->recordCount(), c.linhasX);
    }

    // NR 15: the five regimes of Quadro 1 and the first limit of Quadro 2.
    ASSERT_TRUE(t.tbNorma()->locate(QStringLiteral("Descricao"), QStringLiteral("NR15")));
    EXPECT_EQ(t.tbNormay()->recordCount(), 5);
    t.tbNormay()->first();
    EXPECT_EQ(t.tbNormay()->text(QStringLiteral("Leve")), QStringLiteral("até 30,0"));
    t.tbNormax()->first();
    EXPECT_EQ(t.tbNormax()->value(QStringLiteral("M")).toInt(), 175);
    EXPECT_DOUBLE_EQ(t.tbNormax()->value(QStringLiteral("IBUTG")).toDouble(), 30.5);

    // The NHO 06 tables: 1 and 2 after ISO 7243 at 100 W (59.9 - 14.1 x 2 = 31.7;
    // 56.7 - 11.5 x 2 = 33.7); 3 and 4 are empty in the shipped data.
    ASSERT_TRUE(t.tbNorma()->locate(QStringLiteral("Descricao"), QStringLiteral("NHO06 2017")));
    t.SelecionaNorma();
    EXPECT_EQ(t.tbNHO06Tab(1)->recordCount(), 111);
    EXPECT_EQ(t.tbNHO06Tab(2)->recordCount(), 91);
    EXPECT_EQ(t.tbNHO06Tab(3)->recordCount(), 0);
    EXPECT_EQ(t.tbNHO06Tab(4)->recordCount(), 0);
    t.tbNHO06Tab(1)->first();
    t.tbNHO06Tab(2)->first();
    EXPECT_DOUBLE_EQ(t.tbNHO06Tab(1)->value(QStringLiteral("W")).toDouble(), 100);
    EXPECT_DOUBLE_EQ(t.tbNHO06Tab(1)->value(QStringLiteral("IBUTG")).toDouble(), 31.7);
    EXPECT_DOUBLE_EQ(t.tbNHO06Tab(2)->value(QStringLiteral("IBUTG")).toDouble(), 33.7);
    EXPECT_GT(t.tbNHO06Q2()->recordCount(), 0);
    // For a screenshot under a real X server: QHS_SCREENSHOT_HOLD_MS keeps the screen up.
    if (const int hold = qEnvironmentVariableIntValue("QHS_SCREENSHOT_HOLD_MS"); hold > 0) {
        QEventLoop loop;
        QTimer::singleShot(hold, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

TEST_F(Referencia, VisitarAtividadesReescreveONomeDaNorma)
{
    executar(QStringLiteral("update tb_tpatividade set Norma = ? where ID in (?, ?)"), {QStringLiteral("antigo"), 3, 7});
    TFLimiteTolerancia t(db);
    ASSERT_TRUE(t.tbNorma()->locate(QStringLiteral("Descricao"), QStringLiteral("NR15")));
    t.imgS1Click();
    t.imgS3Click();
    EXPECT_EQ(t.abaVisivel(), 2);
    EXPECT_EQ(t.tbAtividade()->recordCount(), 8);
    EXPECT_EQ(um(QStringLiteral("select count(*) from tb_tpatividade where ID_Norma = 1 and Norma = 'NR15'")).toInt(), 8);
    // Ordered by rate: 100, 125, 150, 150, 175, ...
    t.tbAtividade()->moveTo(4);
    EXPECT_EQ(t.tbAtividade()->value(QStringLiteral("ID")).toInt(), 6);
    // No clothing sheet for NR 15.
    EXPECT_TRUE(t.imgS5()->isHidden());
    t.imgS4Click();
    EXPECT_EQ(t.abaVisivel(), 1);
}

TEST_F(Referencia, QuadroDoisEditarIncluirExcluirPelaChaveDaLinha)
{
    TFLimiteTolerancia t(db);
    ASSERT_TRUE(t.tbNorma()->locate(QStringLiteral("Descricao"), QStringLiteral("NR15")));
    t.DBGridNormasDblClick();
    ASSERT_EQ(t.tbNormax()->recordCount(), 8);
    // The maintenance copy numbers the rows in the reference's order: M = 250
    // is the third row of NR 15 in up1.sql.
    EXPECT_EQ(um(QStringLiteral("select ID_REG from tb_normax where ID_Norma = ? and M = ?"), {1, 250}).toLongLong(), 3);

    // A cell edited in the grid: row 2 is M = 250, IBUTG 28.5; typed with a decimal comma.
    auto* grade = t.pNR15()->findChildren<QTableView*>().at(1);  // Quadro 2
    auto* m = qobject_cast<DatasetModel*>(grade->model());
    ASSERT_TRUE(m);
    ASSERT_TRUE(m->setData(m->index(2, 2), QStringLiteral("28,4"), Qt::EditRole));
    EXPECT_EQ(t.tbNormax()->state(), Dataset::State::Browse);
    EXPECT_DOUBLE_EQ(um(QStringLiteral("select IBUTG from tb_normax where ID_Norma = ? and M = ?"), {1, 250}).toDouble(), 28.4);
    EXPECT_DOUBLE_EQ(um(QStringLiteral("select IBUTG from tb_normax where ID_Norma = ? and M = ?"), {1, 200}).toDouble(), 30.0);
    EXPECT_EQ(um(QStringLiteral("select count(*) from tb_normax where IBUTG = ?"), {28.4}).toInt(), 1);

    // A new limit: the norm comes from the sheet's norm, the key from the
    // database (the ninth row), and the row can be edited at once by it.
    Dataset* x = t.tbNormax();
    x->append();
    x->setValue(QStringLiteral("M"), 550);
    x->setValue(QStringLiteral("W"), 640);
    x->setValue(QStringLiteral("IBUTG"), 24.5);
    ASSERT_TRUE(x->post()) << x->lastError().toStdString();
    EXPECT_EQ(x->value(QStringLiteral("ID_Norma")).toLongLong(), 1);
    EXPECT_EQ(x->value(QStringLiteral("ID_REG")).toLongLong(), 9);
    ASSERT_TRUE(x->edit());
    x->setValue(QStringLiteral("IBUTG"), 24.0);
    ASSERT_TRUE(x->post()) << x->lastError().toStdString();
    EXPECT_DOUBLE_EQ(um(QStringLiteral("select IBUTG from tb_normax where ID_Norma = ? and M = ?"), {1, 550}).toDouble(), 24.0);
    EXPECT_EQ(um(QStringLiteral("select count(*) from tb_normax where ID_Norma = ?"), {1}).toInt(), 9);

    // Removing it removes that row alone.
    ASSERT_TRUE(x->locate(QStringLiteral("M"), 550));
    ASSERT_TRUE(x->remove()) << x->lastError().toStdString();
    EXPECT_EQ(um(QStringLiteral("select count(*) from tb_normax where ID_Norma = ?"), {1}).toInt(), 8);
    EXPECT_EQ(um(QStringLiteral("select count(*) from tb_normax where M = ?"), {550}).toInt(), 0);
    EXPECT_DOUBLE_EQ(um(QStringLiteral("select IBUTG from tb_normax where ID_Norma = ? and M = ?"), {1, 500}).toDouble(), 25.0);
    EXPECT_EQ(x->recordCount(), 8);
    EXPECT_TRUE(dlg->messages().isEmpty()) << dlg->messages().join(u'|').toStdString();
}

TEST_F(Referencia, QuadroUmGuardaAOrdemDosRegimesNaTelaENoSeletor)
{
    TFLimiteTolerancia t(db);
    ASSERT_TRUE(t.tbNorma()->locate(QStringLiteral("Descricao"), QStringLiteral("NR15")));
    t.DBGridNormasDblClick();
    Dataset* y = t.tbNormay();
    EXPECT_EQ(textos(y, QStringLiteral("Regime")), lista(kRegimesNR15));
    EXPECT_EQ(regimesDoSeletor(db, 1), lista(kRegimesNR15));

    // The first regime edited in the grid (Leve is column 1). A server keeps
    // a changed row elsewhere in its storage: the order must not follow it.
    auto* grade = t.pNR15()->findChildren<QTableView*>().at(0);  // Quadro 1
    auto* m = qobject_cast<DatasetModel*>(grade->model());
    ASSERT_TRUE(m);
    ASSERT_TRUE(m->setData(m->index(0, 1), QStringLiteral("até 30,2"), Qt::EditRole));
    EXPECT_EQ(um(QStringLiteral("select Leve from tb_normay where Regime = ?"), {kRegimesNR15[0]}).toString(),
              QStringLiteral("até 30,2"));
    EXPECT_EQ(um(QStringLiteral("select Leve from tb_normay where Regime = ?"), {kRegimesNR15[1]}).toString(),
              QStringLiteral("30,1 a 30,6"));
    // On a server an updated row is stored anew at the end of the table; moved
    // to another norm and back it also goes to the end of the norm's index, so
    // neither way of reading the table gives the stored order by itself.
    executar(QStringLiteral("update tb_normay set ID_Norma = ? where Regime = ?"), {99, kRegimesNR15[0]});
    executar(QStringLiteral("update tb_normay set ID_Norma = ? where Regime = ?"), {1, kRegimesNR15[0]});
    EXPECT_EQ(regimesDoSeletor(db, 1), lista(kRegimesNR15));

    // A regime added to the norm comes last.
    y->append();
    y->setValue(QStringLiteral("Regime"), QStringLiteral("Regime próprio"));
    y->setValue(QStringLiteral("Leve"), QStringLiteral("a"));
    y->setValue(QStringLiteral("Moderado"), QStringLiteral("b"));
    y->setValue(QStringLiteral("Pesado"), QStringLiteral("c"));
    ASSERT_TRUE(y->post()) << y->lastError().toStdString();
    EXPECT_EQ(y->value(QStringLiteral("ID_Norma")).toLongLong(), 1);
    EXPECT_EQ(y->value(QStringLiteral("ID_REG")).toLongLong(), 6);
    EXPECT_EQ(regimesDoSeletor(db, 1), lista(kRegimesNR15 + QStringList{QStringLiteral("Regime próprio")}));
    {
        TFLimiteTolerancia outra(db);  // opened anew: the stored order
        ASSERT_TRUE(outra.tbNorma()->locate(QStringLiteral("Descricao"), QStringLiteral("NR15")));
        EXPECT_EQ(textos(outra.tbNormay(), QStringLiteral("Regime")),
                  lista(kRegimesNR15 + QStringList{QStringLiteral("Regime próprio")}));
    }
    {
        TFSelecaoAtividade d(db, 1);
        d.mostrarPainel(TFSelecaoAtividade::Painel::Regime);
        d.escolher(5);
        ASSERT_TRUE(d.regime().has_value());
        EXPECT_EQ(d.regime()->regime, QStringLiteral("Regime próprio"));
        EXPECT_EQ(d.regime()->pesado, QStringLiteral("c"));
        d.escolher(0);
        EXPECT_EQ(d.regime()->leve, QStringLiteral("até 30,2"));
    }

    // Removed again: the five of NR 15 as they were stored.
    ASSERT_TRUE(y->locate(QStringLiteral("Regime"), QStringLiteral("Regime próprio")));
    ASSERT_TRUE(y->remove()) << y->lastError().toStdString();
    EXPECT_EQ(regimesDoSeletor(db, 1), lista(kRegimesNR15));
    EXPECT_EQ(um(QStringLiteral("select count(*) from tb_normay")).toInt(), 5);
    EXPECT_TRUE(dlg->messages().isEmpty()) << dlg->messages().join(u'|').toStdString();
}

TEST_F(Referencia, VestimentasAdicionarERemover)
{
    struct Caso {
        const char* texto;
        std::optional<double> valor;
    };
    const Caso casos[] = {{"1,5", 1.5}, {"0", 0.0}, {"-0,5", -0.5}, {"1.5", std::nullopt}, {"", std::nullopt}, {"um", std::nullopt}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(lerAdicao(QString::fromUtf8(c.texto)), c.valor);
    }

    TFLimiteTolerancia t(db);
    ASSERT_TRUE(t.tbNorma()->locate(QStringLiteral("Descricao"), QStringLiteral("NHO06 2017")));
    t.DBGridNormasDblClick();
    const int antes = um(QStringLiteral("select count(*) from tb_NHO06Q2")).toInt();

    // "1.5" is refused and the dialog stays; "1,5" is stored as 1.5.
    bool recusado = true, gravado = false;
    t.vestimentasHook = [&](TfVestimentas& d) {
        d.editTipoRoupa()->setText(QStringLiteral("Avental de couro"));
        d.editAdicao()->setText(QStringLiteral("1.5"));
        recusado = !d.btnGravarClick();
        d.editAdicao()->setText(QStringLiteral("1,5"));
        gravado = d.btnGravarClick();
    };
    t.btnAdicionarClick();
    EXPECT_TRUE(recusado);
    EXPECT_TRUE(gravado);
    EXPECT_EQ(dlg->messages(), QStringList{QString::fromUtf8(kMsgAdicaoInvalida)});
    EXPECT_EQ(um(QStringLiteral("select count(*) from tb_NHO06Q2")).toInt(), antes + 1);
    EXPECT_DOUBLE_EQ(um(QStringLiteral("select ADICAO from tb_NHO06Q2 where TIPO = ?"), {QStringLiteral("Avental de couro")}).toDouble(), 1.5);

    // Remove it: "No" keeps it, "Yes" removes it.
    ASSERT_TRUE(t.tbNHO06Q2()->locate(QStringLiteral("TIPO"), QStringLiteral("Avental de couro")));
    dlg->clear();
    dlg->yesNoAnswers = {false};
    t.btnRemoverClick();
    EXPECT_EQ(um(QStringLiteral("select count(*) from tb_NHO06Q2")).toInt(), antes + 1);
    dlg->yesNoAnswers = {true};
    t.btnRemoverClick();
    EXPECT_EQ(um(QStringLiteral("select count(*) from tb_NHO06Q2 where TIPO = ?"), {QStringLiteral("Avental de couro")}).toInt(), 0);
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral("Item removido")});
    ASSERT_EQ(dlg->shown.front().text, QStringLiteral("Deseja remover o item selecionado?"));
    EXPECT_EQ(dlg->shown.front().caption, QStringLiteral("Remover Vestimenta"));
}

TEST_F(Referencia, SelecaoDeAtividadePelaNorma)
{
    {
        TFSelecaoAtividade d(db, 1);
        EXPECT_EQ(d.painel(), TFSelecaoAtividade::Painel::Atividade);
        EXPECT_EQ(d.tbAtividade()->recordCount(), 8);
        EXPECT_FALSE(d.atividade().has_value());
        // Ordered by rate: the fifth row is 175 kcal/h (ID 6).
        d.escolher(4);
        ASSERT_TRUE(d.atividade().has_value());
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.atividade()->id, 6);
        EXPECT_DOUBLE_EQ(d.atividade()->taxaMetab, 175);
        EXPECT_DOUBLE_EQ(d.atividade()->taxaMetabW, 204);
        EXPECT_EQ(d.atividade()->tipo, QStringLiteral("Trabalho moderado"));
        EXPECT_EQ(d.atividade()->classif, QStringLiteral("Moderado"));
    }
    {
        // The regimes of NR 15.
        TFSelecaoAtividade d(db, 1);
        d.mostrarPainel(TFSelecaoAtividade::Painel::Regime);
        d.escolher(1);
        ASSERT_TRUE(d.regime().has_value());
        EXPECT_EQ(d.regime()->regime, QStringLiteral("45 minutos trabalho 15 minutos descanso"));
        EXPECT_EQ(d.regime()->moderado, QStringLiteral("26,8 a 28,0"));
    }
    {
        // A newer norm shows the rate in W (and has no activity rows shipped yet).
        TFSelecaoAtividade d(db, 3);
        EXPECT_EQ(d.painel(), TFSelecaoAtividade::Painel::AtividadeNHO062017);
        EXPECT_EQ(d.tbAtividade()->recordCount(), 0);
        d.escolher(0);
        EXPECT_FALSE(d.atividade().has_value());
    }
}

// A working database written before the limits and regimes had a row key of
// their own: the layout update gives them one in their stored order, and the
// screens work on it.
TEST(ReferenciaAnterior, AChaveDasLinhasSegueAOrdemGravadaENadaSePerde)
{
    test::ScratchDir dir;
    const QString conexao = QStringLiteral("ref_anterior");
    {
        Result<QSqlDatabase> aberto = data::openDatabase(test::localVazio(dir.file(QStringLiteral("antigo.db"))), conexao);
        ASSERT_TRUE(aberto.isOk()) << aberto.message().toStdString();
        QSqlDatabase db = *aberto;
        const bool pg = db::isPostgres(db);
        QSqlQuery q(db);
        // Statements with values bind them; the layout statements have none
        // (PostgreSQL prepares no CREATE).
        auto exec = [&q](const QString& sql, const QVariantList& v = {}) {
            bool ok = false;
            if (v.isEmpty()) {
                ok = q.exec(sql);
            } else {
                ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
                for (const QVariant& x : v)
                    q.addBindValue(x);
                ok = q.exec();
            }
            ASSERT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        };
        const QString real = pg ? QStringLiteral("double precision") : QStringLiteral("REAL");
        exec(QStringLiteral("CREATE TABLE tb_norma (ID INTEGER PRIMARY KEY, Descricao TEXT NOT NULL, Rev TEXT NOT NULL, "
                            "AnoRev TEXT NOT NULL)"));
        exec(QStringLiteral("CREATE TABLE tb_normax (ID_Norma INTEGER, M INTEGER, IBUTG %1, W %1, IBUTG_NA %1)").arg(real));
        // Obs: a column of its own that the layout does not know; it stays.
        exec(QStringLiteral("CREATE TABLE tb_normay (ID_Norma INTEGER, Regime TEXT NOT NULL, Leve TEXT NOT NULL, "
                            "Moderado TEXT NOT NULL, Pesado TEXT NOT NULL, L1 %1, L2 %1, M1 %1, M2 %1, P1 %1, P2 %1, "
                            "Obs TEXT)")
                 .arg(real));
        exec(QStringLiteral("CREATE INDEX ix_tb_normay_ID_Norma ON tb_normay (ID_Norma)"));
        exec(QStringLiteral("INSERT INTO tb_norma (ID, Descricao, Rev, AnoRev) VALUES (?, ?, ?, ?)"),
             {1, QStringLiteral("NR15"), QStringLiteral("1"), QStringLiteral("1978")});
        for (int m : {300, 175, 250})
            exec(QStringLiteral("INSERT INTO tb_normax (ID_Norma, M, IBUTG) VALUES (?, ?, ?)"), {1, m, m / 10.0});
        // Stored order A, B, C, D (not the alphabetical one); on SQLite a row
        // removed in between leaves a gap in the row ids (1, 3, 4, 5).
        const auto regime = [&](const char* nome, const char* obs) {
            exec(QStringLiteral("INSERT INTO tb_normay (ID_Norma, Regime, Leve, Moderado, Pesado, Obs) "
                                "VALUES (?, ?, ?, ?, ?, ?)"),
                 {1, QString::fromUtf8(nome), QStringLiteral("l"), QStringLiteral("m"), QStringLiteral("p"),
                  QString::fromUtf8(obs)});
        };
        regime("Trabalho contínuo", "A");
        if (!pg)
            regime("Regime removido", "X");
        regime("45 minutos trabalho", "B");
        if (!pg)
            exec(QStringLiteral("DELETE FROM tb_normay WHERE Obs = ?"), {QStringLiteral("X")});
        regime("15 minutos trabalho", "C");
        regime("30 minutos trabalho", "D");
        q.finish();

        const Result<data::SchemaReport> r = data::ensureSchema(db);
        ASSERT_TRUE(r.isOk()) << r.message().toStdString();
        EXPECT_TRUE(r->addedColumns.contains(QStringLiteral("tb_normax.ID_REG")));
        EXPECT_TRUE(r->addedColumns.contains(QStringLiteral("tb_normay.ID_REG")));
        EXPECT_TRUE(r->addedColumns.contains(QStringLiteral("tb_norma.unidade")));
        EXPECT_TRUE(data::schemaIsCurrent(db));
        EXPECT_FALSE(data::ensureSchema(db)->changed());

        // Every row kept with its values; the key numbers them in the stored order.
        QStringList linhas;
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT ID_REG, Regime, Obs, Leve FROM tb_normay ORDER BY ID_REG")));
        while (q.next())
            linhas << QStringLiteral("%1 %2 %3 %4")
                          .arg(q.value(0).toLongLong())
                          .arg(q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
        const QStringList esperado =
            pg ? QStringList{QStringLiteral("1 Trabalho contínuo A l"), QStringLiteral("2 45 minutos trabalho B l"),
                             QStringLiteral("3 15 minutos trabalho C l"), QStringLiteral("4 30 minutos trabalho D l")}
               : QStringList{QStringLiteral("1 Trabalho contínuo A l"), QStringLiteral("3 45 minutos trabalho B l"),
                             QStringLiteral("4 15 minutos trabalho C l"), QStringLiteral("5 30 minutos trabalho D l")};
        EXPECT_EQ(linhas.join(u'|').toStdString(), esperado.join(u'|').toStdString());
        linhas.clear();
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT ID_REG, M, IBUTG FROM tb_normax ORDER BY ID_REG")));
        while (q.next())
            linhas << QStringLiteral("%1 %2 %3").arg(q.value(0).toLongLong()).arg(q.value(1).toInt()).arg(q.value(2).toDouble());
        EXPECT_EQ(linhas.join(u'|'), QStringLiteral("1 300 30|2 175 17.5|3 250 25"));
        // The norm's index is there (made again after the table was rebuilt).
        ASSERT_TRUE(q.exec(pg ? QStringLiteral("SELECT count(*) FROM pg_indexes WHERE indexname = 'ix_tb_normay_id_norma'")
                              : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' "
                                               "AND name = 'ix_tb_normay_ID_Norma'")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
        q.finish();

        // The screens on the updated database: the regimes in their stored
        // order, a new one numbered after the highest key and listed last.
        installScriptedDialogs();
        const QStringList antes{QStringLiteral("Trabalho contínuo"), QStringLiteral("45 minutos trabalho"),
                                QStringLiteral("15 minutos trabalho"), QStringLiteral("30 minutos trabalho")};
        EXPECT_EQ(regimesDoSeletor(db, 1), lista(antes));
        {
            TFLimiteTolerancia t(db);
            ASSERT_TRUE(t.tbNorma()->locate(QStringLiteral("Descricao"), QStringLiteral("NR15")));
            Dataset* y = t.tbNormay();
            ASSERT_EQ(y->recordCount(), 4);
            y->append();
            y->setValue(QStringLiteral("Regime"), QStringLiteral("Novo"));
            y->setValue(QStringLiteral("Leve"), QStringLiteral("a"));
            y->setValue(QStringLiteral("Moderado"), QStringLiteral("b"));
            y->setValue(QStringLiteral("Pesado"), QStringLiteral("c"));
            ASSERT_TRUE(y->post()) << y->lastError().toStdString();
            EXPECT_EQ(y->value(QStringLiteral("ID_REG")).toLongLong(), pg ? 5 : 6);
        }
        EXPECT_EQ(regimesDoSeletor(db, 1), lista(antes + QStringList{QStringLiteral("Novo")}));
        db.close();
    }
    QSqlDatabase::removeDatabase(conexao);
}

// "db copy" of a working file (to the server under QHS_TEST_PG, to another
// file otherwise): the limits and regimes keep their keys, so the regimes
// keep their order, and a regime added afterwards is numbered after them.
TEST_F(Referencia, CopiaDoBancoGuardaAsChavesEAOrdemDosRegimes)
{
    // The file as a user left it: the second regime removed, one of their own added.
    const QString arquivo = dir.file(QStringLiteral("origem.db"));
    const QString conOrigem = QStringLiteral("copia_origem"), conDestino = QStringLiteral("copia_destino");
    {
        Result<QSqlDatabase> aberto = data::openDatabase(arquivo, conOrigem);
        ASSERT_TRUE(aberto.isOk()) << aberto.message().toStdString();
        QSqlDatabase origem = *aberto;
        ASSERT_TRUE(data::ensureSchema(origem).isOk());
        ASSERT_TRUE(data::EstruturaCalorva(origem, dir.file(QStringLiteral("Up1.db"))).isOk());
        QSqlQuery q(origem);
        q.prepare(QStringLiteral("delete from tb_normay where Regime = ?"));
        q.addBindValue(kRegimesNR15[1]);
        ASSERT_TRUE(q.exec());
        q.prepare(QStringLiteral("insert into tb_normay (ID_Norma, Regime, Leve, Moderado, Pesado) values (?, ?, ?, ?, ?)"));
        for (const QVariant& v : QVariantList{1, QStringLiteral("Regime próprio"), QStringLiteral("a"), QStringLiteral("b"),
                                              QStringLiteral("c")})
            q.addBindValue(v);
        ASSERT_TRUE(q.exec());
        q.finish();

        QSqlDatabase destino = test::novoBanco(dir.file(QStringLiteral("destino.db")), conDestino);
        ASSERT_TRUE(destino.isOpen());
        const Result<QList<data::TabelaCopiada>> r = data::copiarBanco(origem, destino);
        ASSERT_TRUE(r.isOk()) << r.message().toStdString();

        QStringList chaves;
        QSqlQuery d(destino);
        ASSERT_TRUE(d.exec(QStringLiteral("select ID_REG, Regime from tb_normay order by ID_REG")));
        while (d.next())
            chaves << QStringLiteral("%1 %2").arg(d.value(0).toLongLong()).arg(d.value(1).toString());
        EXPECT_EQ(lista(chaves), lista({QStringLiteral("1 ") + kRegimesNR15[0], QStringLiteral("3 ") + kRegimesNR15[2],
                                        QStringLiteral("4 ") + kRegimesNR15[3], QStringLiteral("5 ") + kRegimesNR15[4],
                                        QStringLiteral("6 Regime próprio")}));
        ASSERT_TRUE(d.exec(QStringLiteral("select ID_REG from tb_normax where ID_Norma = 1 and M = 250")));
        ASSERT_TRUE(d.next());
        EXPECT_EQ(d.value(0).toLongLong(), 3);
        d.finish();
        EXPECT_EQ(regimesDoSeletor(destino, 1),
                  lista({kRegimesNR15[0], kRegimesNR15[2], kRegimesNR15[3], kRegimesNR15[4], QStringLiteral("Regime próprio")}));

        // A regime added on the destination comes after the copied keys.
        TFLimiteTolerancia t(destino);
        ASSERT_TRUE(t.tbNorma()->locate(QStringLiteral("Descricao"), QStringLiteral("NR15")));
        Dataset* y = t.tbNormay();
        y->append();
        y->setValue(QStringLiteral("Regime"), QStringLiteral("Outro"));
        y->setValue(QStringLiteral("Leve"), QStringLiteral("x"));
        y->setValue(QStringLiteral("Moderado"), QStringLiteral("y"));
        y->setValue(QStringLiteral("Pesado"), QStringLiteral("z"));
        ASSERT_TRUE(y->post()) << y->lastError().toStdString();
        EXPECT_EQ(y->value(QStringLiteral("ID_REG")).toLongLong(), 7);
        origem.close();
        destino.close();
    }
    QSqlDatabase::removeDatabase(conOrigem);
    QSqlDatabase::removeDatabase(conDestino);
}
