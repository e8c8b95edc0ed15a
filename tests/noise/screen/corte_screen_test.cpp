// The cut screens driven as a user would, with scripted message boxes.

#include "CalcTestSupport.h"
#include "noise/screens/CorteDosimetria.h"
#include "noise/screens/MotivoAreaCorte.h"
#include "platform/Dialogs.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

using namespace qhs;
using namespace qhs::noise;
using namespace qhs::test::calc;
using qhs::test::ScratchDir;

namespace {

// Each test gets an evaluation with 40 readings, whose keys ids holds in order, a downloaded
// result row and scripted dialogs.
class TelaCorte : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = novoBanco(dir.file(QStringLiteral("dos.db")), QStringLiteral("tela-corte"));
        id = inserirCabecalho(db);
        Serie s;
        s.n = 40;
        ids = inserirLeituras(db, id, false, s);
        inserirResultadoBaixado(db, id, {{QStringLiteral("dos1_Lavg"), 85.3}});
        dlg = &qhs::installScriptedDialogs();
    }
    void TearDown() override
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("tela-corte"));
    }
    // Number of cuts of the fixture's evaluation; value() expects the count to succeed.
    int cortes() { return contarCortes(db, id).value(); }

    ScratchDir dir;
    QSqlDatabase db;
    qint64 id = 0;
    std::vector<qint64> ids;
    qhs::ScriptedDialogs* dlg = nullptr;
};

}  // namespace

// The remove/restore course: the reason dialog is replaced through setPedirMotivo, and
// avaliacaoAlterada is counted to see that each change is announced once.
TEST_F(TelaCorte, RemovePeriodAndRestore)
{
    TFCorteDosimetria w(db, id);
    int alteracoes = 0;
    QObject::connect(&w, &TFCorteDosimetria::avaliacaoAlterada, [&] { ++alteracoes; });
    QString motivoPedido = QStringLiteral("Troca de turno");
    w.setPedirMotivo([&](QWidget*) { return std::optional<QString>(motivoPedido); });
    EXPECT_TRUE(w.btnRemover()->isEnabled());
    EXPECT_TRUE(w.btnAdicionar()->isEnabled());

    // selecionar(true, …) marks the start and selecionar(false, …) the end of the period, here
    // readings 2 to 4.
    ASSERT_TRUE(w.selecionar(true, ids[2]));
    ASSERT_TRUE(w.selecionar(false, ids[4]));
    // Removal asks first and then reports "Cálculo concluído", so two boxes are expected.
    dlg->yesNoAnswers = {true};
    w.btnRemover()->click();
    ASSERT_EQ(dlg->shown.size(), 2u);
    EXPECT_EQ(dlg->shown[0].text, QStringLiteral("Deseja remover o período selecionado?"));
    EXPECT_EQ(dlg->shown[0].caption, QStringLiteral("Aviso"));
    EXPECT_EQ(dlg->shown[1].text, QStringLiteral("Cálculo concluído"));
    EXPECT_EQ(cortes(), 1);
    EXPECT_EQ(alteracoes, 1);
    EXPECT_TRUE(w.gridLei()->isVisible() || !w.isVisible());
    // Excluded readings are written in red in the grid of all readings.
    const QAbstractItemModel* m = w.gridLei()->model();
    // Row 3 lies inside the cut (rows 2 to 4) and is red; row 5 lies outside and stays black.
    EXPECT_EQ(m->data(m->index(3, 1), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_EQ(m->data(m->index(5, 1), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
    // Column 15 repeats column 2's title with "(2)", so channel 2's columns follow channel 1's.
    EXPECT_EQ(m->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Pico"));
    EXPECT_EQ(m->headerData(15, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Pico (2)"));

    // No to the question, or the reason dialog closed: nothing happens.
    dlg->clear();
    w.selecionar(true, ids[10]);
    w.selecionar(false, ids[12]);
    dlg->yesNoAnswers = {false};
    w.btnRemover()->click();
    w.setPedirMotivo([](QWidget*) { return std::optional<QString>(); });
    dlg->yesNoAnswers = {true};
    w.btnRemover()->click();
    EXPECT_EQ(cortes(), 1);
    EXPECT_EQ(dlg->messages().size(), 0);

    // The overlap is refused with its message.
    dlg->clear();
    w.selecionar(true, ids[4]);
    w.selecionar(false, ids[6]);
    w.btnRemover()->click();
    ASSERT_EQ(dlg->shown.size(), 1u);
    EXPECT_EQ(dlg->shown[0].text, QString::fromUtf8(kMsgPeriodoJaExcluido));
    EXPECT_EQ(dlg->shown[0].icon, qhs::MsgIcon::Warning);

    // Restore.
    dlg->clear();
    dlg->yesNoAnswers = {true};
    w.btnAdicionar()->click();
    ASSERT_EQ(dlg->shown.size(), 2u);
    EXPECT_EQ(dlg->shown[0].text, QStringLiteral("Deseja restaurar todas as áreas de exclusão?"));
    EXPECT_EQ(dlg->shown[1].text, QStringLiteral("Cálculo concluído"));
    EXPECT_EQ(cortes(), 0);
    EXPECT_EQ(alteracoes, 2);
    EXPECT_EQ(m->data(m->index(3, 1), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
}

TEST_F(TelaCorte, LimitAndFailedRecalculationAreShown)
{
    // Four cuts made directly, readings (0,1), (5,6), (10,11) and (15,16), reach the limit before
    // the screen opens.
    for (int k = 0; k < 4; ++k) {
        PedidoCorte p{id, ids[size_t(5 * k)], ids[size_t(5 * k + 1)], QStringLiteral("x")};
        ASSERT_TRUE(removerPeriodo(db, p).isOk());
    }
    TFCorteDosimetria w(db, id);
    w.setPedirMotivo([](QWidget*) { return std::optional<QString>(QStringLiteral("x")); });
    w.selecionar(true, ids[30]);
    w.selecionar(false, ids[31]);
    // A fifth cut is refused at once: a single "Limite de cortes atingido" box, with no question
    // asked.
    w.btnRemover()->click();
    ASSERT_EQ(dlg->shown.size(), 1u);
    EXPECT_EQ(dlg->shown[0].caption, QStringLiteral("Limite de cortes atingido"));
    EXPECT_EQ(cortes(), 4);

    // A cut that leaves too few readings: the user sees why and nothing is kept.
    const qint64 curta = inserirCabecalho(db);
    Serie s;
    s.n = 3;
    const auto l = inserirLeituras(db, curta, false, s);
    TFCorteDosimetria w2(db, curta);
    w2.setPedirMotivo([](QWidget*) { return std::optional<QString>(QStringLiteral("x")); });
    w2.selecionar(true, l[0]);
    w2.selecionar(false, l[1]);
    dlg->clear();
    dlg->yesNoAnswers = {true};
    w2.btnRemover()->click();
    ASSERT_EQ(dlg->shown.size(), 2u);
    EXPECT_EQ(dlg->shown[1].caption, QStringLiteral("Atenção"));
    EXPECT_TRUE(dlg->shown[1].text.contains(QStringLiteral("O período não foi removido.")));
    EXPECT_NE(dlg->shown[1].text, QStringLiteral("Cálculo concluído"));
    EXPECT_EQ(contarCortes(db, curta).value(), 0);
}

// An evaluation with no readings leaves both buttons disabled.
TEST_F(TelaCorte, NoReadingsDisablesTheButtons)
{
    const qint64 vazia = inserirCabecalho(db);
    TFCorteDosimetria w(db, vazia);
    EXPECT_FALSE(w.btnRemover()->isEnabled());
    EXPECT_FALSE(w.btnAdicionar()->isEnabled());
}

// The reason comes back exactly as typed, quotes and semicolon included; the dialog is shown
// before OK is clicked.
TEST(TelaMotivo, OkReturnsTheReasonAsTyped)
{
    TFMotivoAreaCorte d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Motivo"));
    d.memo()->setPlainText(QStringLiteral("Saiu da área; 'sem' protetor"));
    d.show();
    d.botaoOk()->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.motivo(), QStringLiteral("Saiu da área; 'sem' protetor"));
}
