// "Coordenadas GPS (XLS)" of the dosimetry and vibration screens: the workbook
// is saved where the user chose, then opening it is offered; Yes hands it to
// the desktop's program (seen through the shell's opener), No opens nothing,
// and a cancelled save dialog writes and asks nothing.

#include "TestDatabase.h"
#include "TestSupport.h"
#include "data/DM.h"
#include "exchange/screens/PlanilhaGps.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "vibration/screens/RelVibracao.h"
#include "vibration/screens/RelVibracaoLista.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

using namespace qhs;

namespace {

class OfertaGps : public ::testing::Test {
protected:
    test::ScratchDir dir;
    QSqlDatabase db = test::novoBanco(dir.file("t.db"));
    ScriptedDialogs* dlg = nullptr;
    QStringList abertos;  // what the desktop was asked to open

    void SetUp() override
    {
        dlg = &installScriptedDialogs();
        shell::setOpener([this](const QString& caminho) {
            abertos << caminho;
            return true;
        });
    }
    void TearDown() override
    {
        shell::setOpener({});
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QString::fromLatin1(data::kMainConnection));
    }
};

TEST_F(OfertaGps, SavedWhereChosenThenOpenedOnlyOnYes)
{
    const qint64 dos = test::inserir(db, "tb_dos_cab", {{"NumSerie", "0099"}, {"Data", "2026-12-13 00:00:00"},
                                                        {"Hora", "1899-12-30 08:00:00"}});
    test::inserir(db, "tb_dos_gps", {{"ID_DOS", dos}, {"LATITUDE", "-23.500000"}, {"LONGITUDE", "-046.600000"},
                                     {"TEMPODECORRIDO", "5"}});
    const qint64 vib = test::inserir(db, "tb_vib_cab", {{"NumSerie", "77"}, {"Data", "2024-03-12 00:00:00"},
                                                        {"Hora", "1899-12-30 08:00:00"}});
    test::inserir(db, "tb_vib_gps", {{"ID_VIB", vib}, {"DATA", "2024-03-12 00:00:00"},
                                     {"HORA", "1899-12-30 08:00:05"}, {"LATITUDE", "-23.5"}, {"LONGITUDE", "-46.6"}});
    data::DM dm(db);
    vibration::TFRelVibracao tela(&dm, dir.path());
    tela.FormShow();
    ASSERT_TRUE(tela.lista()->selecionar(vib));

    const std::function<void()> dosimetria = [&] { exchange::exportarPlanilhaGpsDos(db, dos, dir.path()); };
    const std::function<void()> vibracao = [&] { tela.btnExportarGpsClick(); };
    const struct {
        const char* nome;
        const std::function<void()>& exportar;
        bool sim;
    } casos[] = {
        {"dos_sim", dosimetria, true},
        {"dos_nao", dosimetria, false},
        {"vib_sim", vibracao, true},
        {"vib_nao", vibracao, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString arquivo = dir.file(QString::fromLatin1(c.nome) + QStringLiteral(".xlsx"));
        dlg->clear();
        abertos.clear();
        dlg->fileAnswers = {arquivo};
        dlg->yesNoAnswers = {c.sim};
        c.exportar();
        EXPECT_TRUE(QFileInfo::exists(arquivo));
        ASSERT_EQ(2u, dlg->shown.size());  // the save dialog, then the question
        EXPECT_EQ(QStringLiteral("save"), dlg->shown[0].kind);
        EXPECT_EQ(QStringLiteral("yesno"), dlg->shown[1].kind);
        EXPECT_EQ(QStringLiteral("Aviso"), dlg->shown[1].caption);
        EXPECT_EQ(QStringLiteral("Arquivo exportado com sucesso\n") + QDir::toNativeSeparators(arquivo)
                      + QStringLiteral("\n\nDeseja abrir a planilha agora?"),
                  dlg->shown[1].text);
        EXPECT_EQ(c.sim ? QStringList{QFileInfo(arquivo).absoluteFilePath()} : QStringList(), abertos);
    }

    // A cancelled save dialog: nothing written, nothing asked, nothing opened.
    for (const auto* exportar : {&dosimetria, &vibracao}) {
        dlg->clear();
        abertos.clear();
        dlg->fileAnswers = {QString()};
        (*exportar)();
        ASSERT_EQ(1u, dlg->shown.size());
        EXPECT_EQ(QStringLiteral("save"), dlg->shown[0].kind);
        EXPECT_TRUE(abertos.isEmpty());
    }
    EXPECT_EQ(4, QDir(dir.path()).entryList({QStringLiteral("*.xlsx")}, QDir::Files).size());
}

}  // namespace
