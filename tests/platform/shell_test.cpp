// Opening a document: each refusal is a warning with the message of its code,
// the opener is asked only for a file that exists, and without an installed
// opener (logic libraries have none) the open fails as "no association".

#include "TestSupport.h"
#include "platform/Shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qhs;
using qhs::test::ScratchDir;

TEST(Shell, ExecFileReportsEachRefusalAsAWarning)
{
    ScratchDir dir;
    QFile f(dir.file(QStringLiteral("manual.pdf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF");
    f.close();
    const QString existente = f.fileName();

    QStringList abertos;
    bool aceita = true;
    shell::setOpener([&](const QString& p) {
        abertos << p;
        return aceita;
    });
    struct Caso {
        const char* nome;
        QString arquivo;
        bool aceita;
        const char* mensagem;  // nullptr: opened
    } casos[] = {
        {"empty name", QStringLiteral("  "), true, "O nome do arquivo está incompleto ou inválido."},
        {"missing folder", dir.file(QStringLiteral("Ajuda/manual.pdf")), true, "Caminho não encontrado."},
        {"missing file", dir.file(QStringLiteral("outro.pdf")), true, "Arquivo não encontrado."},
        {"opener refuses", existente, false,
         "Não há nenhum aplicação associada com a extensão dada do nome de arquivo."},
        {"opened", existente, true, nullptr},
    };
    for (const Caso& c : casos) {
        abertos.clear();
        aceita = c.aceita;
        const Status st = shell::execFile(c.arquivo);
        if (!c.mensagem) {
            EXPECT_TRUE(st.isOk()) << c.nome << ": " << st.message().toStdString();
            EXPECT_EQ(abertos, QStringList{QFileInfo(existente).absoluteFilePath()}) << c.nome;
            continue;
        }
        EXPECT_FALSE(st.isOk()) << c.nome;
        EXPECT_EQ(st.severity(), Severity::Warning) << c.nome;
        EXPECT_EQ(st.message(), QString::fromUtf8(c.mensagem)) << c.nome;
        // The opener is asked only when the file is there.
        EXPECT_EQ(abertos.size(), c.aceita ? 0 : 1) << c.nome;
    }

    // No opener installed: the file cannot be handed to any program.
    shell::setOpener({});
    const Status semOpener = shell::execFile(existente);
    EXPECT_EQ(semOpener.severity(), Severity::Warning);
    EXPECT_EQ(semOpener.message(), shell::messageFor(shell::kNoAssociation));
}
