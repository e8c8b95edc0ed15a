// The download screen, headless: clicks go to the logic, the screen shows
// its state, and while an operation runs every other command and closing
// are refused.

#include "TestSupport.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "noise/screens/BaixaLogAcudose.h"
#include "platform/Dialogs.h"
#include "tools/sim/SimHost.h"
#include "TestEngine.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace qhs;
using namespace qhs::noise;

namespace {

class ScreenTest : public ::testing::Test {
protected:
    // Each test gets its own scratch folder, scripted dialogs and a database connection named
    // "screen_dl", so no two tests share stored rows or recorded messages.
    void SetUp() override
    {
        // Message, file and input boxes are answered from queues and recorded instead of blocking,
        // which is what lets the screen run headless and lets tests assert on what the user would
        // have seen.
        dialogs = &installScriptedDialogs();
        db = data::openDatabase(qhs::test::localDoBanco(scratch.file(QStringLiteral("Database/ibugttalvern.db"))), QStringLiteral("screen_dl")).value();
        // An ASSERT in SetUp ends the test before its body runs, so no case works on a database
        // without the tables.
        ASSERT_TRUE(data::ensureSchema(db).isOk());
    }
    void TearDown() override
    {
        // Close, drop this handle, then remove the connection: removing a Qt connection while a
        // QSqlDatabase still refers to it leaves it in use.
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("screen_dl"));
    }
    int headers()
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("select count(*) from tb_dos_cab"));
        // Gives -1 when the query fails, so a broken table never passes for zero headers; each
        // imported evaluation adds one header row, e.g. 3 evaluations give 3.
        return q.next() ? q.value(0).toInt() : -1;
    }
    test::ScratchDir scratch;
    ScriptedDialogs* dialogs = nullptr;
    QSqlDatabase db;
};

// Builds a simulator setup: the device rule, how many evaluations it holds, the readings in each,
// and an optional slowMs delay that stretches every operation.
sim::SimConfig config(sim::SimRule rule, int evaluations, int readings, int slowMs = 0)
{
    sim::SimConfig cfg;
    cfg.rule = rule;
    cfg.faults.slowMs = slowMs;
    sim::generateEvaluations(cfg, evaluations, readings);
    return cfg;
}

}  // namespace

TEST_F(ScreenTest, ConnectListCheckAllDownload)
{
    sim::SimHost sim(config(sim::SimRule::Fw4, 3, 4));
    ASSERT_TRUE(sim.ok());
    TFBaixaLogAcudoseNovo tela(db);
    // The logic's clock is swapped for a ScaledClock with factor 4.0 before any command runs.
    tela.logica().setClock(std::make_shared<serial::ScaledClock>(4.0));
    tela.show();
    EXPECT_EQ(tela.lblStatus()->text(), QStringLiteral("Status: Desconectado"));
    EXPECT_EQ(tela.cbBaud()->currentText(), QStringLiteral("38400"));
    EXPECT_FALSE(tela.paginas()->isTabVisible(3));  // the technical log page stays hidden
    EXPECT_TRUE(tela.memoLog()->toPlainText().contains(QStringLiteral("[INFO] Tela de baixa Acudose / AcuMini inicializada.")));

    tela.cbPorta()->setCurrentText(sim.portPath());  // a typed path: pseudo-terminals are not listed
    tela.btnConectarClick();
    EXPECT_EQ(tela.lblStatus()->text(), QStringLiteral("Status: Conectado"));
    EXPECT_EQ(tela.edtNumSerie()->text(), QStringLiteral("0012345678"));
    EXPECT_EQ(tela.edtModelo()->text(), QStringLiteral("Acudose"));
    EXPECT_EQ(tela.edtFirmware()->text(), QStringLiteral("V4.10"));
    EXPECT_EQ(tela.edtRegra()->text(), QStringLiteral("ACUDOSE FW>=4 (lista antiga + baixa em fluxo)"));

    tela.btnListarClick();
    // config(Fw4, 3, 4) put 3 evaluations on the device, so the listing must show exactly 3.
    ASSERT_EQ(tela.lvArquivos()->topLevelItemCount(), 3);
    EXPECT_EQ(tela.lvArquivos()->topLevelItem(0)->text(0), QStringLiteral("01"));
    EXPECT_EQ(tela.btnMarcarTodos()->text(), QStringLiteral("Marcar todos"));
    tela.btnMarcarTodosClick();
    EXPECT_EQ(tela.btnMarcarTodos()->text(), QStringLiteral("Desmarcar todos"));

    // The click returns only when the batch has ended, so the stored rows and final labels can be
    // checked right after it.
    tela.btnBaixarClick();
    EXPECT_EQ(headers(), 3);
    EXPECT_EQ(dialogs->messages().last(), QStringLiteral("Baixa concluida com sucesso!\r\n3 avaliacao(oes) importada(s)."));
    EXPECT_EQ(dialogs->shown.back().caption, QStringLiteral("Acudose"));
    EXPECT_EQ(tela.lblProgresso()->text(), QStringLiteral("Concluido. 3 de 3 baixada(s)."));
    EXPECT_TRUE(tela.lblResumo()->text().startsWith(QStringLiteral("Resumo: avaliacao 03 - ")));
    EXPECT_FALSE(tela.btnAbortar()->isEnabled());
    // The raw memo ends with the last line received from the device.
    EXPECT_TRUE(tela.memoBruto()->toPlainText().endsWith(QStringLiteral("V*;94.1;04/12/24;08:09:00")));
}

TEST_F(ScreenTest, BusyRefusesCommandsAndClosing)
{
    // Two evaluations of 10 readings with a 15 ms delay keep the download running past the 250 ms
    // timer below.
    sim::SimHost sim(config(sim::SimRule::Mini, 2, 10, 15));
    ASSERT_TRUE(sim.ok());
    TFBaixaLogAcudoseNovo tela(db);
    tela.show();
    tela.cbPorta()->setCurrentText(sim.portPath());
    tela.btnConectarClick();
    ASSERT_EQ(tela.edtModelo()->text(), QStringLiteral("Acudose Mini"));
    tela.btnListarClick();
    ASSERT_EQ(tela.lvArquivos()->topLevelItemCount(), 2);
    tela.btnMarcarTodosClick();

    dialogs->fileAnswers.push_back(QStringLiteral("qualquer.txt"));  // must stay unused
    bool checked = false, abortEnabled = false, stillVisible = false;
    QString modelDuring;
    // The timer fires from the events the running download processes; every click and the close
    // inside it must be refused while the batch is busy.
    QTimer::singleShot(250, &tela, [&] {
        checked = true;
        abortEnabled = tela.btnAbortar()->isEnabled();
        tela.btnConectarClick();
        tela.btnDesconectarClick();
        tela.btnLerIdentificacaoClick();
        tela.btnCarregarTXTClick();
        tela.btnListarClick();
        tela.btnExcluirClick();
        tela.close();
        stillVisible = tela.isVisible();
        modelDuring = tela.edtModelo()->text();
    });
    // The log is snapshotted so only bytes sent during the download are compared afterwards.
    const QByteArray rxBefore = sim.rxLog();
    tela.btnBaixarClick();
    // If the download ends before 250 ms the timer never ran inside it, and the other checks would
    // prove nothing.
    ASSERT_TRUE(checked) << "the download ended before the clicks";
    EXPECT_TRUE(abortEnabled);
    EXPECT_TRUE(stillVisible);
    EXPECT_EQ(modelDuring, QStringLiteral("Acudose Mini"));
    EXPECT_EQ(dialogs->fileAnswers.size(), 1u);  // "Carregar TXT" asked nothing
    EXPECT_EQ(headers(), 2);
    EXPECT_TRUE(tela.logica().conectado());
    EXPECT_EQ(tela.lvArquivos()->topLevelItemCount(), 2);
    // Only the downloads' own bytes went out: no identification, listing or delete.
    const QByteArray sent = sim.rxLog().mid(rxBefore.size());
    // The expected bytes are the two download requests alone, one per listed evaluation.
    EXPECT_EQ(sent, QByteArray("++4QZR0001++4QZR0002"));
    EXPECT_TRUE(tela.memoLog()->toPlainText().contains(QStringLiteral("Aguarde o fim da operacao em andamento")));

    tela.close();  // free again: now it closes
    EXPECT_FALSE(tela.isVisible());
}

TEST_F(ScreenTest, AbortButtonStopsTheBatch)
{
    // Three evaluations of 30 readings with a 10 ms delay keep the batch running when the abort
    // fires at 300 ms.
    sim::SimHost sim(config(sim::SimRule::Fw4, 3, 30, 10));
    TFBaixaLogAcudoseNovo tela(db);
    tela.PreConfigurar(sim.portPath(), 38400, QStringLiteral("0012345678"), QStringLiteral("Acudose"), QStringLiteral("V4.10"));
    tela.show();
    // The pre-configured screen reopens the port and lists by itself.
    for (int i = 0; i < 200 && tela.lvArquivos()->topLevelItemCount() == 0; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The wait allows up to 200 rounds of 20 ms for the automatic listing before giving up.
    ASSERT_EQ(tela.lvArquivos()->topLevelItemCount(), 3);
    EXPECT_EQ(tela.paginas()->currentIndex(), 1);
    tela.btnMarcarTodosClick();
    // The abort click arrives from the event loop that btnBaixarClick keeps running.
    QTimer::singleShot(300, &tela, [&] { tela.btnAbortarClick(); });
    tela.btnBaixarClick();
    // An aborted batch stores no header: the message confirms 0 evaluations were downloaded.
    EXPECT_EQ(headers(), 0);
    EXPECT_EQ(dialogs->messages().last(), QStringLiteral("Baixa interrompida pelo usuario.\r\n0 avaliacao(oes) baixada(s) com sucesso."));
    EXPECT_EQ(tela.lblProgresso()->text(), QStringLiteral("Cancelado. 0 baixada(s) de 3."));
}

TEST_F(ScreenTest, LoadTextCopyAsksForTenDigitSerial)
{
    TFBaixaLogAcudoseNovo tela(db);
    const QString copy = scratch.file(QStringLiteral("copia.txt"));
    {
        // A generated Mini evaluation with 3 readings is written as CR LF ended Latin-1 lines, the
        // shape of a saved text copy.
        sim::GenerateOptions o;
        o.readings = 3;
        const sim::GeneratedEvaluation g = sim::generateMini(o);
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(g.lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    }
    dialogs->fileAnswers.push_back(copy);
    // Input answers are used in order: 5 digits and then 10 characters with letters are both
    // refused, and only the third, 10 digits, is accepted.
    dialogs->inputAnswers.push_back(QStringLiteral("12345"));
    dialogs->inputAnswers.push_back(QStringLiteral("12345abcde"));
    dialogs->inputAnswers.push_back(QStringLiteral("0012345678"));
    tela.btnCarregarTXTClick();
    const QStringList m = dialogs->messages();
    ASSERT_GE(m.size(), 3);
    EXPECT_EQ(m[0], QStringLiteral("O número de série deve conter exatamente 10 dígitos numéricos."));
    EXPECT_EQ(m[1], QStringLiteral("O número de série deve conter exatamente 10 dígitos numéricos."));
    EXPECT_EQ(m.last(), QStringLiteral("Arquivo TXT importado com sucesso."));
    EXPECT_EQ(headers(), 1);
    EXPECT_EQ(tela.edtNumSerie()->text(), QStringLiteral("0012345678"));
    EXPECT_EQ(tela.edtModelo()->text(), QStringLiteral("Acudose Mini"));
    EXPECT_TRUE(tela.lblResumo()->text().endsWith(QStringLiteral("linhas importadas do arquivo (ACUMINI).")));

    // Cancelling the file box does nothing.
    dialogs->clear();
    // After clear() no file answer is queued, so the file box comes back as cancelled and nothing
    // is stored or shown.
    tela.btnCarregarTXTClick();
    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_EQ(headers(), 1);
}

TEST_F(ScreenTest, CommandsWithoutConnection)
{
    TFBaixaLogAcudoseNovo tela(db);
    // Deleting checks for a selected evaluation before anything else, so it complains even with no
    // connection.
    tela.btnExcluirClick();
    EXPECT_EQ(dialogs->messages().last(), QStringLiteral("Selecione uma avaliação para excluir."));
    tela.btnListarClick();
    EXPECT_EQ(dialogs->messages().last(),
              QStringLiteral("A porta serial nao esta conectada.\r\nConecte o equipamento antes de continuar."));
    // Saving the log needs no connection; the file goes under a TXT-Dos folder with a log_acudose_
    // name.
    tela.btnSalvarLogClick();
    EXPECT_TRUE(dialogs->messages().last().startsWith(QStringLiteral("Log salvo em: ")));
    EXPECT_TRUE(dialogs->messages().last().contains(QStringLiteral("/TXT-Dos/log_acudose_")));
}
