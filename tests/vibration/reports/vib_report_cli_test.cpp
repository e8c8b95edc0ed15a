// qhs-cli "vib report": the same print as the screen, its refusals and its usage.

#include "VibAvaliacaoFixture.h"
#include "app/cli/Command.h"
#include "data/Database.h"
#include "vibration/VibCalculo.h"
#include "TestEngine.h"

#include <QFileInfo>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

class VibReportCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSqlDatabase db = qhs::test::novoBanco(dir.file(QStringLiteral("v.db")));
        qhs::test::vibNormas(db);
        f = qhs::test::vibAvaliacao(db);
        ASSERT_TRUE(qhs::vibration::calcularComponente(db, qhs::vibration::VibCanal::A, f.comA).isOk());
        ASSERT_TRUE(qhs::vibration::calcularComponente(db, qhs::vibration::VibCanal::B, f.comB).isOk());
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QString::fromLatin1(qhs::data::kMainConnection));
    }
    int run(const QStringList& words)
    {
        out.clear();
        err.clear();
        QTextStream o(&out), e(&err);
        qhs::cli::Context ctx;
        ctx.out = &o;
        ctx.err = &e;
        const int rc = qhs::cli::runCommandLine(qhs::test::mapDbArgs(QStringList{QStringLiteral("--db"), dir.file(QStringLiteral("v.db"))} + words), ctx);
        o.flush();
        e.flush();
        return rc;
    }
    qhs::test::ScratchDir dir;
    qhs::test::VibAvaliacaoFixture f;
    QString out, err;
};

TEST_F(VibReportCli, PrintsEveryConnectedChannelWithTheNormsOfItsType)
{
    const QString pdf = dir.file(QStringLiteral("rel.pdf"));
    const QString id = QString::number(f.idVib);
    // Both channels, each with the norm offered for its type: one page each.
    EXPECT_EQ(run({"vib", "report", id, "--pdf", pdf, "--norm", "NHO 10", "--norm", "NHO 09"}), 0) << err.toStdString();
    EXPECT_EQ(out.trimmed(), pdf + QStringLiteral(": 4 páginas"));  // first page + components, per channel
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    // One channel only.
    EXPECT_EQ(run({"vib", "report", id, "--pdf", pdf, "--channel", "b", "--norm", "NHO 10"}), 0) << err.toStdString();
    EXPECT_EQ(out.trimmed(), pdf + QStringLiteral(": 2 páginas"));
    // Channel A has no norm of its type among those named.
    EXPECT_EQ(run({"vib", "report", id, "--pdf", pdf, "--norm", "NHO 10"}), 1);
    EXPECT_EQ(err.trimmed(), QStringLiteral("Em Critério de avaliação (Canal A), selecione a \"Norma 01\""));
    // Usage: a channel that does not exist, no output file.
    EXPECT_EQ(run({"vib", "report", id, "--pdf", pdf, "--channel", "C"}), 2);
    EXPECT_EQ(run({"vib", "report", id}), 2);
    EXPECT_EQ(run({"vib", "report", "999", "--pdf", pdf, "--norm", "NHO 09"}), 1);
}

}  // namespace
