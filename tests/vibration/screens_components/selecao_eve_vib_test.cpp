// "Selecionar Componente" driven as a user would, headless, with scripted
// message boxes: periods in the grid, ticks, entry and exit, "Adicionar
// Componente", "Remover Evento", "Importar Avaliação" through "Consulta
// Avaliação".

#include "platform/DbValue.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "data/Database.h"
#include "platform/Dialogs.h"
#include "vibration/screens/SelecaoEveVib.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qhs;
using namespace qhs::vibration;
using qhs::test::inserir;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// dt = 2 s, channel A whole body (X 1.4, Y 1.4, Z 1), channel B hand-arm;
// events 08:00:00 start, 08:00:12 pause, 08:00:20 resume, 08:00:26 stop;
// history X 1 1 1 1 3 3 | 2 2 2, Y 0.5, Z 1, meter VDV X 1 1.1 1.2 1.3 2 2 | 2.2 2.5 3.
class TelaSelecaoEve : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = qhs::test::novoBanco(dir.file(QStringLiteral("vib.db")), QStringLiteral("tela-eve"));
        idVib = avaliacao("00001", "00002", 2.0);
        eventos(idVib, {{"08:00:00", "1"}, {"08:00:12", "2"}, {"08:00:20", "1"}, {"08:00:26", "3"}});
        const double x[9] = {1, 1, 1, 1, 3, 3, 2, 2, 2}, vdv[9] = {1, 1.1, 1.2, 1.3, 2, 2, 2.2, 2.5, 3};
        const char* horas[9] = {"08:00:02", "08:00:04", "08:00:06", "08:00:08", "08:00:10",
                                "08:00:12", "08:00:22", "08:00:24", "08:00:26"};
        for (int i = 0; i < 9; ++i)
            inserir(db, QStringLiteral("tb_vib_med"),
                    {{"ID_Vib", idVib}, {"Data", "2024-03-12 00:00:00"},
                     {"Hora", QStringLiteral("1899-12-30 ") + QLatin1String(horas[i])}, {"VMedAMR_AX", x[i]},
                     {"VMedAMR_AY", 0.5}, {"VMedAMR_AZ", 1.0}, {"VVDVj_AX", vdv[i]}, {"VVDVj_AY", 0.0},
                     {"VVDVj_AZ", 0.0}});
        dlg = &qhs::installScriptedDialogs();
    }
    void TearDown() override
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("tela-eve"));
    }
    qint64 avaliacao(const char* tipoA, const char* tipoB, double dt)
    {
        QVariantMap v{{"InterDL", dt}, {"Jornada", "480"}, {"Data", "2024-03-12 00:00:00"}};
        const auto canal = [&](const QString& c, const char* tipo) {
            const bool wb = QLatin1String(tipo) == u"00001";
            v[QStringLiteral("Tipo_Canal") + c] = QLatin1String(tipo);
            for (int i = 0; i < 3; ++i) {
                const QString n = QString::number(i + 1);
                v[QStringLiteral("Eixo%1_Canal%2").arg(n, c)] = QString(QChar::fromLatin1("XYZ"[i]));
                v[QStringLiteral("Eixo%1P_Canal%2").arg(n, c)] = wb ? (i == 2 ? "001" : "000") : "002";
                v[QStringLiteral("Eixo%1F_Canal%2").arg(n, c)] = wb ? (i == 2 ? 1.0 : 1.4) : 1.0;
            }
        };
        canal(QStringLiteral("A"), tipoA);
        canal(QStringLiteral("B"), tipoB);
        return inserir(db, QStringLiteral("tb_vib_cab"), v);
    }
    void eventos(qint64 id, std::initializer_list<std::pair<const char*, const char*>> lista)
    {
        for (const auto& [hora, origem] : lista)
            inserir(db, QStringLiteral("tb_vib_eve"),
                    {{"ID_Vib", id}, {"Data", "2024-03-12 00:00:00"},
                     {"Hora", QStringLiteral("1899-12-30 ") + QLatin1String(hora)}, {"Origem", origem}});
    }
    QVariant valor(const QString& sql)
    {
        QSqlQuery q(db);
        if (!q.exec(sql) || !q.next()) {
            ADD_FAILURE() << sql.toStdString();
            return {};
        }
        return qhs::db::asStored(q.value(0));  // dates as their stored text on either engine
    }
    static QString texto(QTableWidget* g, int r, int c) { return g->item(r, c) ? g->item(r, c)->text() : QString(); }

    qhs::test::ScratchDir dir;
    QSqlDatabase db;
    qint64 idVib = 0;
    ScriptedDialogs* dlg = nullptr;
};

}  // namespace

TEST_F(TelaSelecaoEve, PeriodsTickedNarrowedAndAddedAsOneComponent)
{
    ASSERT_TRUE(montarPeriodos(db, idVib).isOk());
    VibPrintFlags flags;
    TFSelecaoEveVib tela(db, idVib, VibCanal::A);
    tela.setPrintFlags(&flags);
    QTableWidget* g = tela.gradeEventos();
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->horizontalHeaderItem(0)->text(), u"Opção");
    EXPECT_EQ(texto(g, 0, 1), u"12/03/2024");
    EXPECT_EQ(texto(g, 0, 2), u"08:00:00");
    EXPECT_EQ(texto(g, 0, 3), u"Play");
    EXPECT_EQ(texto(g, 0, 6), u"Pause");
    EXPECT_EQ(texto(g, 1, 6), u"Stop");
    EXPECT_TRUE(tela.btnAdicionar()->isEnabled());
    // The entry and exit lists follow the current period.
    EXPECT_EQ(tela.listaEntrada()->count(), 6);
    tela.selecionarPeriodo(1);
    ASSERT_EQ(tela.listaSaida()->count(), 3);
    EXPECT_EQ(tela.listaSaida()->item(0)->text(), u"12/03/2024 08:00:22");

    // Tick both periods with a click in "Opção"; narrow the first to 08:00:02 .. 08:00:04,
    // choosing the exit first; an entry after that exit is refused silently.
    tela.alternarSelecao(0);
    tela.alternarSelecao(1);
    EXPECT_EQ(g->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tb_vib_eve_c where Selecao = '1'")).toInt(), 2);
    tela.selecionarPeriodo(0);
    tela.escolherSaida(1);
    tela.escolherEntrada(2);
    EXPECT_EQ(texto(g, 0, 7), QString());
    tela.escolherEntrada(0);
    EXPECT_EQ(texto(g, 0, 7), u"12/03/2024 08:00:02");
    EXPECT_EQ(texto(g, 0, 8), u"12/03/2024 08:00:04");

    tela.btnAdicionarClick();
    ASSERT_EQ(tela.componentesAdicionados().size(), 1) << dlg->messages().join(u'|').toStdString();
    const qint64 idCom = tela.componentesAdicionados().first();
    // X 1 1 2 2 2: AREP = sqrt(1.96 x 14/5 + 0.49 + 1) = 2.641590; 10 s sampled.
    EXPECT_NEAR(valor(QStringLiteral("select AREP from tb_vib_comCA where ID = %1").arg(idCom)).toDouble(), 2.641590, 1e-6);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tb_vib_res_c_avCA where ID_Com = %1").arg(idCom)).toInt(), 5);
    EXPECT_TRUE(flags[VibCanal::A]);
    // The periods used are free again in the grid.
    EXPECT_EQ(g->item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(texto(g, 0, 7), QString());
    EXPECT_TRUE(dlg->messages().isEmpty()) << dlg->messages().join(u'|').toStdString();

    // Nothing ticked: the click is refused with a warning.
    tela.btnAdicionarClick();
    ASSERT_EQ(dlg->shown.size(), 1u);
    EXPECT_EQ(dlg->shown[0].caption, u"Atenção");
    EXPECT_EQ(tela.componentesAdicionados().size(), 1);
}

TEST_F(TelaSelecaoEve, ImportThroughConsultaAndRemoveOnlyImportedPeriods)
{
    const qint64 outra = avaliacao("00002", "00001", 2.0);  // whole body on its channel B
    eventos(outra, {{"09:00:00", "1"}, {"09:00:04", "3"}});
    const qint64 lenta = avaliacao("00001", "00002", 1.0);  // another interval: not offered
    const qint64 estranha = avaliacao("00003", "00004", 2.0);  // no channel in common
    eventos(estranha, {{"10:00:00", "1"}, {"10:00:04", "3"}});
    Q_UNUSED(lenta);
    ASSERT_TRUE(montarPeriodos(db, idVib).isOk());

    TFSelecaoEveVib tela(db, idVib, VibCanal::A);
    int linhaEscolhida = 0;
    bool refusado = false;
    tela.setAbrirConsulta([&](QWidget* pai) {
        TFConsultaAvaliacao consulta(db, idVib, pai);
        consulta.setPeriodo(QDate(2024, 3, 1), QDate(2024, 3, 31));
        // Only the evaluations of the same interval are offered.
        EXPECT_EQ(consulta.grade()->rowCount(), 2);
        EXPECT_EQ(consulta.avaliacoes()[0].id, outra);
        EXPECT_EQ(consulta.avaliacoes()[1].id, estranha);
        EXPECT_EQ(texto(consulta.grade(), 0, 3), u"00002");
        consulta.selecionarLinha(linhaEscolhida);
        consulta.btnSelecionarClick();
        refusado = consulta.result() != QDialog::Accepted;
        return !refusado;
    });

    tela.btnImportarClick();
    EXPECT_FALSE(refusado);
    ASSERT_EQ(tela.gradeEventos()->rowCount(), 3);
    EXPECT_EQ(texto(tela.gradeEventos(), 2, 2), u"09:00:00");

    // An evaluation with no compatible channel: the error box "TIPO DE CANAL", nothing added.
    linhaEscolhida = 1;
    dlg->expectErrors(1);
    tela.btnImportarClick();
    EXPECT_TRUE(refusado);
    ASSERT_FALSE(dlg->shown.empty());
    EXPECT_EQ(dlg->shown.back().caption, u"TIPO DE CANAL");
    EXPECT_EQ(dlg->shown.back().text, u"Erro na verificação do Tipo de Canal");
    EXPECT_EQ(tela.gradeEventos()->rowCount(), 3);
    dlg->clear();

    // A period of the evaluation itself stays.
    tela.selecionarPeriodo(0);
    tela.btnRemoverEventoClick();
    ASSERT_EQ(dlg->shown.size(), 1u);
    EXPECT_EQ(dlg->shown[0].text, u"Este evento não pode ser removido");
    EXPECT_EQ(tela.gradeEventos()->rowCount(), 3);
    // The imported one goes after "Sim", not after "Não".
    tela.selecionarPeriodo(2);
    tela.btnRemoverEventoClick();  // no answer queued: No
    EXPECT_EQ(tela.gradeEventos()->rowCount(), 3);
    dlg->yesNoAnswers.push_back(true);
    tela.selecionarPeriodo(2);
    tela.btnRemoverEventoClick();
    EXPECT_EQ(tela.gradeEventos()->rowCount(), 2);
    EXPECT_EQ(dlg->shown.back().caption, u"Remover Evento");
}

TEST_F(TelaSelecaoEve, WithoutEventsNothingCanBeAdded)
{
    const qint64 vazia = avaliacao("00001", "NC", 2.0);
    ASSERT_TRUE(montarPeriodos(db, vazia).isOk());
    TFSelecaoEveVib tela(db, vazia, VibCanal::A);
    EXPECT_EQ(tela.gradeEventos()->rowCount(), 0);
    EXPECT_FALSE(tela.btnAdicionar()->isEnabled());
    EXPECT_EQ(tela.listaEntrada()->count(), 0);
    tela.btnRemoverEventoClick();
    ASSERT_EQ(dlg->shown.size(), 1u);
    EXPECT_EQ(dlg->shown[0].text, u"Evento não selecionado");
}

// The entry the evaluation screen calls: rebuilds the periods from the events
// (a stale working list goes), runs the dialog modally and returns the
// components added while it was open.
TEST_F(TelaSelecaoEve, SelecionarComponenteRebuildsPeriodsAndReturnsTheComponentsAdded)
{
    inserir(db, QStringLiteral("tb_vib_eve_c"), {{"ID_Vib", 999}, {"Selecao", "1"}});
    VibPrintFlags flags;
    int linhasVistas = -1;
    QTimer::singleShot(0, [&] {
        auto* tela = qobject_cast<TFSelecaoEveVib*>(QApplication::activeModalWidget());
        ASSERT_NE(tela, nullptr);
        linhasVistas = tela->gradeEventos()->rowCount();
        tela->alternarSelecao(1);  // period 2 whole: X 2 2 2 -> AREP = sqrt(1.96 x 4 + 0.49 + 1) = sqrt(9.33) = 3.054505
        tela->btnAdicionarClick();
        tela->btnFechar()->click();
    });
    const QList<qint64> novos = TFSelecaoEveVib::selecionarComponente(db, idVib, VibCanal::A, nullptr, &flags);
    EXPECT_EQ(linhasVistas, 2);
    ASSERT_EQ(novos.size(), 1);
    EXPECT_NEAR(valor(QStringLiteral("select AREP from tb_vib_comCA where ID = %1").arg(novos[0])).toDouble(), 3.054505, 1e-6);
    EXPECT_EQ(valor(QStringLiteral("select TempoAmost from tb_vib_comCA where ID = %1").arg(novos[0])).toString(),
              u"1899-12-30 00:00:06");
    EXPECT_TRUE(flags[VibCanal::A]);
}
