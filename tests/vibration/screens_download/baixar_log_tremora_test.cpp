// The vibration meter's download screen, headless, over QSerialPort on a real
// pseudo-terminal to the simulated meter (its own thread) in each dialect:
// what the screen shows, what reaches the database and TXT-Vib, the bytes the
// meter received, refusals while a command runs, and the one closing message.

#include "TestSupport.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "platform/Dialogs.h"
#include "serial/Clock.h"
#include "tools/sim/TremoraSim.h"
#include "vibration/screens/BaixarLogTremora.h"
#include "TestEngine.h"
#include "platform/DbValue.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSqlQuery>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace qhs;
using vibration::TfrmBaixarLogTremoraNovo;

namespace {

const QDateTime kAgora(QDate(2024, 3, 12), QTime(9, 0, 0));

sim::TremoraConfig config(bool v3, int evaluations, int samples, const QString& faults = {})
{
    sim::TremoraConfig cfg;
    cfg.v3 = v3;
    sim::generateTremoraEvaluations(cfg, evaluations, samples);
    QString err;
    if (!faults.isEmpty() && !sim::parseTremoraFaults(faults, cfg.faults, &err))
        ADD_FAILURE() << err.toStdString();
    return cfg;
}

class TelaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialogs = &installScriptedDialogs();
        db = data::openDatabase(qhs::test::localDoBanco(scratch.file(QStringLiteral("Database/ibugttalvern.db"))), QStringLiteral("vib_tela")).value();
        ASSERT_TRUE(data::ensureSchema(db).isOk());
    }
    void TearDown() override
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("vib_tela"));
    }

    // A screen on the meter's port, link time 10 times faster than real time
    // (pauses and silences; the meter's own pacing is real time).
    std::unique_ptr<TfrmBaixarLogTremoraNovo> tela(const QString& port, double factor = 10.0)
    {
        auto t = std::make_unique<TfrmBaixarLogTremoraNovo>(db);
        t->link().setClock(std::make_shared<serial::ScaledClock>(factor));
        t->setPastaTxt(pasta());
        t->setRelogio([] { return kAgora; });
        t->show();
        t->cbPorta()->setCurrentText(port);  // pseudo-terminals are typed, not listed
        return t;
    }

    QStringList coluna(const QString& sql)
    {
        QStringList out;
        QSqlQuery q(db);
        if (!q.exec(sql))
            return {QStringLiteral("erro")};
        while (q.next())
            out << db::asStored(q.value(0)).toString();
        return out;
    }
    int headers() { return coluna(QStringLiteral("select count(*) from tb_vib_cab")).value(0).toInt(); }
    int detailRows()
    {
        int n = 0;
        for (const char* t : {"tb_vib_eve", "tb_vib_med", "tb_vib_res_c", "tb_vib_res_f", "tb_vib_gps", "tb_vib_freq"})
            n += coluna(QStringLiteral("select count(*) from ") + QLatin1String(t)).value(0).toInt();
        return n;
    }
    QString pasta() const { return scratch.file(QStringLiteral("TXT-Vib")); }
    QStringList copias() const { return QDir(pasta()).entryList(QDir::Files, QDir::Name); }
    QStringList logLines(const TfrmBaixarLogTremoraNovo& t, const QString& part) const
    {
        QStringList out;
        for (const QString& l : t.memoLog()->toPlainText().split(u'\n'))
            if (l.contains(part))
                out << l;
        return out;
    }
    // The bytes the meter received once at least n have arrived (or after 2 s).
    static QByteArray rx(sim::TremoraSimHost& host, qsizetype n)
    {
        for (int i = 0; i < 200 && host.sim().rxLog().size() < n; ++i)
            QThread::msleep(10);
        return host.sim().rxLog();
    }

    test::ScratchDir scratch;
    ScriptedDialogs* dialogs = nullptr;
    QSqlDatabase db;
};

class PorRegra : public TelaTest, public ::testing::WithParamInterface<bool> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Regras, PorRegra, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "V3" : "Legado"); });

// Connect (identification chooses the dialect), list, download the two
// checked evaluations, delete one in the meter.
TEST_P(PorRegra, ConectaListaBaixaDuasExcluiUma)
{
    const bool v3 = GetParam();
    sim::TremoraSimHost host(config(v3, 3, 4));
    ASSERT_TRUE(host.ok()) << host.error().toStdString();
    auto t = tela(host.portPath());
    EXPECT_EQ(t->windowTitle(), u"Tremora - Baixar Log (Novo - selecao automatica)");
    EXPECT_EQ(t->lblStatus()->text(), u"Status: Desconectado");
    EXPECT_EQ(t->cbBaud()->currentText(), u"38400");
    EXPECT_EQ(t->cbBaud()->count(), 3);
    EXPECT_FALSE(t->paginas()->isTabVisible(3));

    t->btnConectarClick();
    const QString regra = v3 ? QStringLiteral("V3") : QStringLiteral("LEGADO");
    EXPECT_TRUE(t->conectado());
    EXPECT_EQ(t->edtNumSerie()->text(), u"TR-0042");
    EXPECT_EQ(t->edtEquipamento()->text(), u"TREMORA");
    EXPECT_EQ(t->edtModelo()->text(), u"VM-3");
    EXPECT_EQ(t->edtFirmware()->text(), v3 ? u"3.02" : u"2.10");
    EXPECT_EQ(t->edtRegra()->text(), regra);
    EXPECT_EQ(t->painelStatus()->text(), QStringLiteral("Tremora - Conectado  |  Regra: ") + regra);
    EXPECT_EQ(logLines(*t, QStringLiteral("[INFO] Firmware=")).value(0).section(QStringLiteral("] "), 2),
              v3 ? u"Firmware=3.02 (3.02) Regra=V3" : u"Firmware=2.10 (2.10) Regra=LEGADO");

    t->btnListarClick();
    ASSERT_EQ(t->lvAvaliacoes()->topLevelItemCount(), 3);
    const QStringList numeros = v3 ? QStringList{"1", "2", "3"} : QStringList{"001", "002", "003"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t->lvAvaliacoes()->topLevelItem(i)->text(0), numeros[i]);
    // Evaluation n was made on day 10 + n of March 2024, at 08:00 + 10 n minutes.
    EXPECT_EQ(t->lvAvaliacoes()->topLevelItem(2)->text(1), u"13/03/24");
    EXPECT_EQ(t->lvAvaliacoes()->topLevelItem(2)->text(2), u"08:30:00");

    t->lvAvaliacoes()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    t->lvAvaliacoes()->topLevelItem(2)->setCheckState(0, Qt::Checked);
    t->lvAvaliacoes()->setCurrentItem(t->lvAvaliacoes()->topLevelItem(1));  // checks win over the selection
    host.sim().clearRxLog();
    t->btnBaixarClick();
    EXPECT_EQ(coluna(QStringLiteral("select Data from tb_vib_cab order by ID")),
              (QStringList{"2024-03-11 00:00:00", "2024-03-13 00:00:00"}));
    EXPECT_EQ(coluna(QStringLiteral("select distinct NumSerie from tb_vib_cab")), QStringList{"TR-0042"});
    const QByteArray asked = rx(host, 1);
    EXPECT_TRUE(asked.contains(v3 ? ")1" : "4001.txt++")) << asked.constData();
    EXPECT_TRUE(asked.contains(v3 ? ")3" : "4003.txt++")) << asked.constData();
    EXPECT_FALSE(asked.contains(v3 ? ")2" : "4002")) << asked.constData();
    EXPECT_EQ(copias(), (QStringList{QStringLiteral("tremoraTR-0042_%1_20240312_090000.txt").arg(numeros[0]),
                                     QStringLiteral("tremoraTR-0042_%1_20240312_090000.txt").arg(numeros[2])}));
    ASSERT_FALSE(dialogs->shown.empty());
    EXPECT_EQ(dialogs->shown.back().caption, u"Aviso");
    EXPECT_EQ(dialogs->shown.back().text, v3 ? u"Download V3 concluido: 2 avaliacoes gravadas."
                                             : u"Download legado concluido: 2 avaliacoes gravadas.");
    EXPECT_EQ(t->lblStatus()->text(), u"Status: Conectado");
    EXPECT_FALSE(t->btnAbortar()->isEnabled());

    // Delete the second evaluation, after the confirmation.
    t->lvAvaliacoes()->setCurrentItem(t->lvAvaliacoes()->topLevelItem(1));
    dialogs->yesNoAnswers.push_back(true);
    host.sim().clearRxLog();
    t->btnExcluirClick();
    bool asked2 = false;
    for (const auto& s : dialogs->shown)
        asked2 |= s.kind == u"yesno" && s.text == QStringLiteral("Excluir o arquivo %1 do equipamento?").arg(numeros[1]);
    EXPECT_TRUE(asked2);
    EXPECT_EQ(host.sim().evaluationNumbers(), (QStringList{numeros[0], numeros[2]}));
    ASSERT_EQ(t->lvAvaliacoes()->topLevelItemCount(), 2);  // listed again
    EXPECT_EQ(t->lvAvaliacoes()->topLevelItem(1)->text(0), numeros[2]);
    const QByteArray del = rx(host, 1);
    // Legacy: "3", the number as listed, ".", "T", "X", "T" (then the new listing).
    EXPECT_TRUE(del.startsWith(v3 ? QByteArray("32(") : QByteArray("3002.TXT++1"))) << del.constData();
    EXPECT_EQ(dialogs->shown.back().text, v3 ? u"Avaliacao excluida." : u"Comando de exclusao enviado.");
    EXPECT_EQ(headers(), 2);  // deleting in the meter leaves the database alone

    if (!v3 && qEnvironmentVariableIsSet("QHS_SCREENSHOT")) {
        // A picture of the screen for a person to look at (run under Xvfb with QT_QPA_PLATFORM=xcb).
        t->paginas()->setCurrentIndex(1);
        for (int i = 0; i < 50; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("xwd -root -silent > ") +
                                                                            qEnvironmentVariable("QHS_SCREENSHOT")});
    }
}

// A stream that stops early stores nothing, keeps what came as a copy
// marked "_incompleto" and ends in an error box that says why.
TEST_P(PorRegra, StreamCortadoNaoGravaNadaEDizPorque)
{
    const bool v3 = GetParam();
    // V3: header, channel A and its axes, "NC", a blank line, E#, L#, a band
    // line, L#: nine lines sent, eight not blank, no F#. Legacy: six lines
    // (number line, header, both channels with their axes), no FIM.
    sim::TremoraSimHost host(config(v3, 1, 5, v3 ? QStringLiteral("truncate=9") : QStringLiteral("truncate=6")));
    ASSERT_TRUE(host.ok());
    auto t = tela(host.portPath());
    t->btnConectarClick();
    t->btnListarClick();
    ASSERT_EQ(t->lvAvaliacoes()->topLevelItemCount(), 1);
    t->lvAvaliacoes()->setCurrentItem(t->lvAvaliacoes()->topLevelItem(0));
    dialogs->expectErrors(1);
    t->btnBaixarClick();
    EXPECT_EQ(headers(), 0);
    EXPECT_EQ(detailRows(), 0);
    const QString numero = v3 ? QStringLiteral("1") : QStringLiteral("001");
    EXPECT_EQ(copias(), QStringList{QStringLiteral("tremoraTR-0042_%1_incompleto_20240312_090000.txt").arg(numero)});
    ASSERT_FALSE(dialogs->shown.empty());
    EXPECT_EQ(dialogs->shown.back().icon, MsgIcon::Error);
    const QString motivo =
        v3 ? QStringLiteral("1: Download V3 incompleto: falta a linha de resultado final (F#) (8 linhas recebidas). "
                            "Nada foi gravado.")
           : QStringLiteral("001: Download LEGADO incompleto: o equipamento parou sem enviar FIM (6 linhas recebidas). "
                            "Nada foi gravado.");
    EXPECT_EQ(dialogs->shown.back().text,
              QStringLiteral("0 de 1 avaliacao(oes) gravada(s); as demais nao foram gravadas.\r\n") + motivo +
                  QStringLiteral("\r\nA copia TXT do que chegou fica em TXT-Vib com \"_incompleto\" no nome."));
    EXPECT_EQ(t->lblStatus()->text(), u"Status: Erro");
}

// While a download runs every other command is refused (and logged), the
// meter hears nothing else, and the screen does not close; "Abortar" then
// stops the batch: nothing of the interrupted evaluation is stored and the
// next one is never asked for.
TEST_F(TelaTest, ComandosRecusadosDuranteODownloadEAbortar)
{
    sim::TremoraSimHost host(config(true, 2, 60, QStringLiteral("slow=15")));
    ASSERT_TRUE(host.ok());
    auto t = tela(host.portPath());
    t->btnConectarClick();
    t->btnListarClick();
    ASSERT_EQ(t->lvAvaliacoes()->topLevelItemCount(), 2);
    for (int i = 0; i < 2; ++i)
        t->lvAvaliacoes()->topLevelItem(i)->setCheckState(0, Qt::Checked);
    dialogs->fileAnswers.push_back(QStringLiteral("qualquer.txt"));  // must stay unused
    dialogs->yesNoAnswers.push_back(true);                          // must stay unused
    host.sim().clearRxLog();

    bool durante = false, abortarHabilitado = false, visivel = false;
    QString status;
    QTimer::singleShot(400, t.get(), [&] {
        durante = true;
        abortarHabilitado = t->btnAbortar()->isEnabled();
        status = t->lblStatus()->text();
        t->btnConectarClick();
        t->btnDesconectarClick();
        t->btnLerIdentificacaoClick();
        t->btnListarClick();
        t->btnBaixarClick();
        t->btnExcluirClick();
        t->btnCarregarTXTClick();
        t->close();
        visivel = t->isVisible();
        t->btnAbortarClick();
    });
    t->btnBaixarClick();
    ASSERT_TRUE(durante) << "the download ended before the clicks";
    EXPECT_TRUE(abortarHabilitado);
    EXPECT_EQ(status, u"Status: Baixando (V3)");
    EXPECT_TRUE(visivel);
    EXPECT_EQ(logLines(*t, QStringLiteral("[AVISO] Comando recusado: ha uma operacao com o equipamento em andamento.")).size(),
              7);
    EXPECT_EQ(dialogs->fileAnswers.size(), 1u);
    EXPECT_EQ(dialogs->yesNoAnswers.size(), 1u);
    EXPECT_EQ(rx(host, 2), QByteArray(")1"));  // neither "7", "(", "3" nor ")2"
    EXPECT_EQ(headers(), 0);
    EXPECT_EQ(copias(), QStringList{QStringLiteral("tremoraTR-0042_1_incompleto_20240312_090000.txt")});
    ASSERT_FALSE(dialogs->shown.empty());
    EXPECT_EQ(dialogs->shown.back().icon, MsgIcon::Warning);
    EXPECT_TRUE(dialogs->shown.back().text.startsWith(
        QStringLiteral("Download interrompido pelo usuario.\r\n0 de 2 avaliacao(oes) gravada(s); as demais nao foram "
                       "gravadas.\r\n1: cancelado pelo usuario")))
        << dialogs->shown.back().text.toStdString();
    EXPECT_TRUE(t->conectado());
    EXPECT_FALSE(t->btnAbortar()->isEnabled());
}

// Loading a text copy needs no meter; its first line chooses the reader.
TEST_F(TelaTest, CarregarTxtGravaACopiaOuRecusa)
{
    auto t = tela(QString());
    const QString v3 = test::fixture(QStringLiteral("vibration/v3_a.txt"));
    const QString legado = test::fixture(QStringLiteral("vibration/legado_ab.txt"));
    QFile csv(scratch.file(QStringLiteral("copia.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("001;TREMORA\r\n");
    csv.close();

    dialogs->fileAnswers = {v3, scratch.file(QStringLiteral("nao_existe.txt")), csv.fileName(), legado};
    t->btnCarregarTXTClick();
    EXPECT_EQ(headers(), 1);
    EXPECT_TRUE(dialogs->shown.back().text.startsWith(u"Arquivo TXT importado com sucesso."));
    EXPECT_EQ(t->lblStatus()->text(), u"Status: Importacao concluida");
    // The fixture: 14 lines, one of them blank.
    EXPECT_EQ(t->lblResumo()->text(), u"V3 - linhas processadas: 13");
    EXPECT_TRUE(t->memoBruto()->toPlainText().startsWith(u"A007;12/03/24;08:00:00;TR-0042"));
    EXPECT_EQ(logLines(*t, QStringLiteral("[INFO] Arquivo TXT importado (V3): ")).size(), 1);

    t->btnCarregarTXTClick();
    EXPECT_EQ(dialogs->shown.back().text, u"Arquivo nao encontrado.");
    t->btnCarregarTXTClick();
    EXPECT_EQ(dialogs->shown.back().text, u"Selecione um arquivo com extensao .txt.");
    EXPECT_EQ(headers(), 1);

    t->btnCarregarTXTClick();
    EXPECT_EQ(headers(), 2);
    EXPECT_EQ(logLines(*t, QStringLiteral("[INFO] Arquivo TXT importado (LEGADO): ")).size(), 1);
    EXPECT_TRUE(copias().isEmpty());  // loading writes no copy
}

// Commands that need the meter say so on a closed port; the log is saved to
// the chosen file with its time-stamped lines.
TEST_F(TelaTest, SemConexaoELogSalvo)
{
    auto t = tela(QString());
    t->btnListarClick();
    EXPECT_EQ(dialogs->shown.back().text, u"A porta serial nao esta conectada.");
    EXPECT_EQ(logLines(*t, QStringLiteral("[12/03/2024 09:00:00] [ERRO] Operacao tentada com porta nao conectada.")).size(),
              1);
    t->lvAvaliacoes()->setCurrentItem(nullptr);
    t->btnBaixarClick();
    EXPECT_EQ(dialogs->shown.back().text, u"A porta serial nao esta conectada.");
    t->btnExcluirClick();  // nothing selected: nothing asked
    EXPECT_EQ(dialogs->shown.back().text, u"Selecione uma avaliacao.");
    EXPECT_EQ(dialogs->shown.back().caption, u"Atenção");

    const QString arquivo = scratch.file(QStringLiteral("log.txt"));
    dialogs->fileAnswers.push_back(arquivo);
    t->btnSalvarLogClick();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("[12/03/2024 09:00:00] [ERRO] Operacao tentada com porta nao conectada.\r\n")) << bytes.constData();
    EXPECT_TRUE(dialogs->shown.back().text.startsWith(u"Log salvo em: "));

    t->btnLimparLogClick();
    EXPECT_TRUE(t->memoLog()->toPlainText().isEmpty());
}
