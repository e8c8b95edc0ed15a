// The data module keeps only the datasets that screen grids show, with their
// master-detail links; the append lock is an explicit switch of its owner.

#include "TestDatabase.h"
#include "TestSupport.h"
#include "data/DM.h"

#include <QSqlDatabase>
#include <gtest/gtest.h>
#include <memory>

using namespace qhs;
using qhs::test::inserir;
using qhs::test::novoBanco;

namespace {

class ModuloDeDados : public ::testing::Test {
protected:
    qhs::test::ScratchDir dir;
    QSqlDatabase db;
    std::unique_ptr<data::DM> dm;

    void SetUp() override
    {
        db = novoBanco(dir.file(QStringLiteral("dm.db")), QStringLiteral("dm"));
        dm = std::make_unique<data::DM>(db);
    }
    void TearDown() override
    {
        dm.reset();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("dm"));
    }
};

}  // namespace

TEST_F(ModuloDeDados, GuardaSoOsDatasetsQueAsGradesMostram)
{
    const QStringList esperados{
        QStringLiteral("tbEmpresa"),    QStringLiteral("tbAvaliado"),      QStringLiteral("tbEPI"),
        QStringLiteral("tbCalibrador"), QStringLiteral("tbCertAudio"),     QStringLiteral("tbCalibradorVib"),
        QStringLiteral("tMaquinas"),    QStringLiteral("tEquipamentos"),   QStringLiteral("tbNormaVib"),
        QStringLiteral("tbNormaVibx"),  QStringLiteral("tbNormaViby"),     QStringLiteral("tbdosCab"),
        QStringLiteral("tbdosEve"),     QStringLiteral("tbdosRes"),        QStringLiteral("tbdosProt"),
        QStringLiteral("tbdosPerfil")};
    QStringList nomes;
    for (const Dataset* d : dm->datasets())
        nomes << d->name();
    nomes.sort();
    QStringList ordenados = esperados;
    ordenados.sort();
    EXPECT_EQ(nomes, ordenados);

    // By name, in any case; the datasets read by id elsewhere are gone.
    EXPECT_EQ(dm->dataset(QStringLiteral("TBDOSCAB")), dm->tbdosCab);
    for (const char* fora : {"tbdosLei", "tbdosVfi", "tbAvaliacao", "tvibComCA", "tAux", "tbNorma"})
        EXPECT_EQ(dm->dataset(QString::fromLatin1(fora)), nullptr) << fora;
}

TEST_F(ModuloDeDados, EventosDaAvaliacaoAtualSemOsCortes)
{
    const qint64 a = inserir(db, QStringLiteral("tb_dos_cab"), {{QStringLiteral("Modelo"), QStringLiteral("Acudose")}});
    const qint64 b = inserir(db, QStringLiteral("tb_dos_cab"), {{QStringLiteral("Modelo"), QStringLiteral("Acudose")}});
    for (int status : {1, 99, 2, 0})
        inserir(db, QStringLiteral("tb_dos_eve"), {{QStringLiteral("ID_DOS"), a}, {QStringLiteral("Status"), status}});
    inserir(db, QStringLiteral("tb_dos_eve"), {{QStringLiteral("ID_DOS"), b}, {QStringLiteral("Status"), 1}});
    ASSERT_TRUE(dm->tbdosCab->open());
    ASSERT_TRUE(dm->tbdosEve->open());

    ASSERT_TRUE(dm->tbdosCab->locate(QStringLiteral("ID"), a));
    ASSERT_EQ(dm->tbdosEve->recordCount(), 3);  // 1, 2, 0: the cut record (99) is left out
    for (int r = 0; r < 3; ++r) {
        dm->tbdosEve->moveTo(r);
        EXPECT_NE(dm->tbdosEve->value(QStringLiteral("Status")).toInt(), 99);
    }
    ASSERT_TRUE(dm->tbdosCab->locate(QStringLiteral("ID"), b));
    EXPECT_EQ(dm->tbdosEve->recordCount(), 1);
    dm->tbdosCab->close();
    EXPECT_EQ(dm->tbdosEve->recordCount(), 0);
}

// The components grid of the vibration screen must not append rows by itself:
// while its owner has the lock on, append() does nothing and says nothing.
TEST_F(ModuloDeDados, BloqueioDeInclusaoLigadoPeloDono)
{
    const qint64 vib = inserir(db, QStringLiteral("tb_vib_cab"), {{QStringLiteral("NumSerie"), QStringLiteral("T-1")}});
    inserir(db, QStringLiteral("tb_vib_comCA"), {{QStringLiteral("ID_Vib"), vib}});
    Dataset componentes(QStringLiteral("tvibComCA"), db);
    componentes.setSql(QStringLiteral("select * from tb_vib_comCA order by ID"));
    ASSERT_TRUE(componentes.open());
    auto bloqueio = std::make_unique<data::BloqueioInclusao>(componentes);

    // Off by default: an append starts a new row.
    EXPECT_FALSE(bloqueio->ativo());
    componentes.append();
    EXPECT_EQ(componentes.state(), Dataset::State::Insert);
    componentes.cancel();

    bloqueio->setAtivo(true);
    componentes.append();
    EXPECT_EQ(componentes.state(), Dataset::State::Browse);
    EXPECT_EQ(componentes.recordCount(), 1);
    EXPECT_TRUE(componentes.lastError().isEmpty());

    // The dataset keeps the last setting when the switch goes away first.
    bloqueio.reset();
    componentes.append();
    EXPECT_EQ(componentes.state(), Dataset::State::Browse);
}
