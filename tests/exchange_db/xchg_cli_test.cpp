// qhs-cli xchg as a script runs it: what each command prints, its exit
// status, and that a refusal writes nothing.

#include "TestEngine.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct Saida {
    int status = -1;
    QString out, err;
};

Saida rodar(const QStringList& args)
{
    QProcess p;
    p.start(qhs::test::simulatorProgram(), qhs::test::mapDbArgs(args));
    Saida s;
    if (!p.waitForFinished(60000))
        return s;
    s.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    s.out = QString::fromUtf8(p.readAllStandardOutput());
    s.err = QString::fromUtf8(p.readAllStandardError());
    return s;
}

QStringList arquivosSob(const QString& pasta)
{
    QStringList r;
    for (const QFileInfo& fi : QDir(pasta).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        r << fi.fileName();
    return r;
}

TEST(XchgCli, ExportImportAndTheExportsOfADosimetry)
{
    qhs::test::ScratchDir dir;
    const QString a = dir.file("a.db"), b = dir.file("b.db");
    const Saida carga = rodar({"--db", a, "dos", "import-txt",
                               qhs::test::fixture("noise/calc/mini_small.txt"), "--serial", "0012345678"});
    ASSERT_EQ(0, carga.status) << carga.err.toStdString();

    const Saida exp = rodar({"--db", a, "xchg", "export", "dos", "1", "--to", dir.file("saida")});
    ASSERT_EQ(0, exp.status) << exp.err.toStdString();
    const QString pasta = exp.out.trimmed();
    EXPECT_EQ(QDir(dir.file("saida")).filePath("DOS0012345678_25122024_080000"), pasta);
    EXPECT_EQ(QStringList({"dosCab.xml", "dosEve.xml", "dosLei.xml", "dosRes.xml", "dosVfi.xml"}),
              arquivosSob(pasta));

    const Saida imp = rodar({"--db", b, "xchg", "import", "dos", pasta});
    ASSERT_EQ(0, imp.status) << imp.err.toStdString();
    EXPECT_EQ(QString("1\n"), imp.out);
    const Saida repetida = rodar({"--db", b, "xchg", "import", "dos", pasta});
    EXPECT_EQ(1, repetida.status);
    EXPECT_TRUE(repetida.out.isEmpty());
    EXPECT_TRUE(repetida.err.contains("avaliação 1 ")) << repetida.err.toStdString();
    const Saida denovo = rodar({"--db", b, "xchg", "import", "dos", pasta, "--again"});
    EXPECT_EQ(0, denovo.status) << denovo.err.toStdString();
    EXPECT_EQ(QString("2\n"), denovo.out);

    const Saida csv = rodar({"--db", a, "xchg", "readings", "dos", "1", "--to", dir.path()});
    ASSERT_EQ(0, csv.status) << csv.err.toStdString();
    EXPECT_EQ(QDir(dir.path()).filePath("DOS0012345678_25122024.csv"), csv.out.trimmed());
    EXPECT_TRUE(QFileInfo::exists(csv.out.trimmed()));
}

TEST(XchgCli, RefusalsExitOneAndWriteNothing)
{
    qhs::test::ScratchDir dir;
    const QString db = dir.file("v.db");
    // An evaluation without readings or GPS points.
    ASSERT_EQ(0, rodar({"--db", db, "db", "init"}).status);
    const QString destino = dir.file("destino");
    ASSERT_TRUE(QDir().mkpath(destino));
    QDir().mkpath(dir.file("vazia"));
    struct Caso {
        const char* nome;
        QStringList args;
        const char* mensagem;
    } casos[] = {
        {"export of a missing evaluation", {"xchg", "export", "dos", "7", "--to", destino}, "Avaliação 7"},
        {"readings of a missing evaluation", {"xchg", "readings", "dos", "7", "--to", destino}, "Avaliação 7"},
        {"gps of a missing evaluation", {"xchg", "gps", "dos", "7", "--xlsx", destino + "/g.xlsx"}, "Avaliação 7"},
        {"import of a folder without files", {"xchg", "import", "dos", dir.file("vazia")}, "Arquivos não localizados"},
        {"vibration export of a missing evaluation", {"xchg", "export", "vib", "7", "--to", destino}, "Avaliação 7"},
        {"heat export of a missing evaluation", {"xchg", "export", "heat", "7", "--to", destino}, "Avaliação 7"},
        {"samples of a missing component", {"xchg", "readings", "vib", "7", "--channel", "A", "--to", destino},
         "O componente 7 do canal A"},
        {"heat readings of an empty day",
         {"xchg", "readings", "heat", "--bar", "IBU1", "--date", "01/01/2026", "--to", destino},
         "Não há medições da régua IBU1 em 01/01/2026."},
        {"vibration gps of a missing evaluation", {"xchg", "gps", "vib", "7", "--xlsx", destino + "/g.xlsx"},
         "Não há dados de GPS"},
        {"vibration import of a folder without files", {"xchg", "import", "vib", dir.file("vazia")},
         "Arquivos não localizados"},
        {"heat import of a folder without files", {"xchg", "import", "heat", dir.file("vazia")},
         "Arquivos não localizados"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const Saida s = rodar(QStringList{"--db", db} + c.args);
        EXPECT_EQ(1, s.status);
        EXPECT_TRUE(s.out.isEmpty()) << s.out.toStdString();
        EXPECT_TRUE(s.err.contains(QString::fromUtf8(c.mensagem))) << s.err.toStdString();
        EXPECT_TRUE(arquivosSob(destino).isEmpty());
    }
    // Words that do not make a command: the usage, status 2.
    EXPECT_EQ(2, rodar({"--db", db, "xchg", "export", "xyz", "1", "--to", destino}).status);
    EXPECT_EQ(2, rodar({"--db", db, "xchg", "gps", "heat", "1", "--xlsx", destino + "/g.xlsx"}).status);
    EXPECT_EQ(2, rodar({"--db", db, "xchg", "readings", "vib", "1", "--channel", "C", "--to", destino}).status);
    EXPECT_EQ(2, rodar({"--db", db, "xchg", "readings", "heat", "--bar", "IBU1", "--date", "32/01/2026", "--to", destino})
                     .status);
    EXPECT_TRUE(arquivosSob(destino).isEmpty());
}

TEST(XchgCli, VibrationExportImportAndGps)
{
    qhs::test::ScratchDir dir;
    const QString a = dir.file("a.db"), b = dir.file("b.db");
    const Saida carga = rodar({"--db", a, "vib", "import-txt", qhs::test::sourceDir() + "/tests/fixtures/vibration/legado_ab.txt"});
    ASSERT_EQ(0, carga.status) << carga.err.toStdString();
    const Saida exp = rodar({"--db", a, "xchg", "export", "vib", "1", "--to", dir.file("saida")});
    ASSERT_EQ(0, exp.status) << exp.err.toStdString();
    EXPECT_EQ(QDir(dir.file("saida")).filePath("Export-VIB/VIBTR-0042_12032024_080000"), exp.out.trimmed());
    EXPECT_EQ(18, arquivosSob(exp.out.trimmed()).size());
    const Saida imp = rodar({"--db", b, "xchg", "import", "vib", exp.out.trimmed()});
    ASSERT_EQ(0, imp.status) << imp.err.toStdString();
    EXPECT_EQ(QString("1\n"), imp.out);
    const Saida repetida = rodar({"--db", b, "xchg", "import", "vib", exp.out.trimmed()});
    EXPECT_EQ(1, repetida.status);
    EXPECT_TRUE(repetida.err.contains("--again")) << repetida.err.toStdString();
    const Saida gps = rodar({"--db", b, "xchg", "gps", "vib", "1", "--xlsx", dir.file("g.xlsx")});
    EXPECT_EQ(0, gps.status) << gps.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.file("g.xlsx")));
}

}  // namespace
