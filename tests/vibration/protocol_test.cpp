// The vibration meter's protocol: dialect choice, commands, listings, stream rules.

#include "vibration/VibProtocol.h"

#include <gtest/gtest.h>

using namespace qhs::vibration;

namespace {

QStringList texts(const QList<VibWrite>& writes)
{
    QStringList t;
    for (const VibWrite& w : writes)
        t << w.text;
    return t;
}

}  // namespace

TEST(VibProtocol, DialectFromTheIdentification)
{
    struct Case {
        const char* reply;
        bool ok;
        double versao;
        VibDialect dialect;
        const char* serie;
    };
    const QList<Case> cases{
        {"TR-0042;Tremora;T3;3.00", true, 3.0, VibDialect::V3, "TR-0042"},
        {"TR-0042;Tremora;T3;2.99;x;y", true, 2.99, VibDialect::Legado, "TR-0042"},
        {"TR 00/42;Tremora;T3;v3,5", true, 3.5, VibDialect::V3, "TR0042"},
        {"TR-0042;Tremora;T3;1e2e", true, 0.0, VibDialect::Legado, "TR-0042"},  // does not convert
        {"TR-0042;Tremora;T3", false, 0.0, VibDialect::Legado, ""},
        {"   ", false, 0.0, VibDialect::Legado, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        const VibIdentification id = parseVibIdentification(QString::fromLatin1(c.reply));
        EXPECT_EQ(id.ok, c.ok);
        EXPECT_DOUBLE_EQ(id.versao, c.versao);
        EXPECT_EQ(id.dialect, c.dialect);
        EXPECT_EQ(id.numSerie, QString::fromLatin1(c.serie));
    }
}

TEST(VibProtocol, CommandSequencesOfBothDialects)
{
    struct Case {
        const char* name;
        QList<VibWrite> writes;
        QStringList expected;
    };
    const QList<Case> cases{
        {"legacy delete", vibDeleteWrites(VibDialect::Legado, QStringLiteral("007")), {"3", "007", ".", "T", "X", "T"}},
        {"V3 delete", vibDeleteWrites(VibDialect::V3, QStringLiteral("007")), {"3", "7"}},
        {"legacy download", vibDownloadWrites(VibDialect::Legado, QStringLiteral("007")), {"+", "+", "4", "007.txt++"}},
        {"V3 download", vibDownloadWrites(VibDialect::V3, QStringLiteral("007")), {")", "7"}},
        {"V3 download of 000", vibDownloadWrites(VibDialect::V3, QStringLiteral("000")), {")", "0"}},
        {"legacy list", vibDialect(VibDialect::Legado).listCommands, {"+", "+", "1"}},
        {"V3 list", vibDialect(VibDialect::V3).listCommands, {"("}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texts(c.writes), c.expected) << c.name;
    // Pauses and buffer clearing of the legacy delete: 800 ms after "3", 250 after the number.
    const QList<VibWrite> del = vibDeleteWrites(VibDialect::Legado, QStringLiteral("007"));
    EXPECT_TRUE(del[0].clearFirst);
    EXPECT_EQ(del[0].pauseMs, 800);
    EXPECT_EQ(del[1].pauseMs, 250);
    EXPECT_EQ(del[5].pauseMs, 800);
    EXPECT_STREQ(vibDialect(VibDialect::V3).prompt, "ARQUIVO");
    EXPECT_TRUE(vibReplyHas(QStringLiteral("Informe o arquivo:"), "ARQUIVO"));
    EXPECT_FALSE(vibReplyHas(QStringLiteral("ERRO"), "SUCESSO"));
}

TEST(VibProtocol, ListingsOfBothDialects)
{
    const QList<VibListItem> legado = parseVibListLegado(
        {QStringLiteral("00112/03/2024  08:00:00"), QStringLiteral("12"), QStringLiteral("FIM"),
         QStringLiteral("002")});
    ASSERT_EQ(legado.size(), 2);
    EXPECT_EQ(legado[0], (VibListItem{QStringLiteral("001"), QStringLiteral("12/03/2024"), QStringLiteral("08:00:00")}));
    EXPECT_EQ(legado[1], (VibListItem{QStringLiteral("002"), QString(), QString()}));

    QStringList invalid;
    const QList<VibListItem> v3 = parseVibListV3(
        {QStringLiteral("7;12/03/2024;08:00:00"), QStringLiteral("8;;09:00:00"), QStringLiteral("9;13/03/2024h;10:00")},
        &invalid);
    ASSERT_EQ(v3.size(), 2);
    EXPECT_EQ(v3[1], (VibListItem{QStringLiteral("9"), QStringLiteral("13/03/2024"), QStringLiteral("10:00")}));
    EXPECT_EQ(invalid, QStringList{QStringLiteral("Linha lista invalida: 8;;09:00:00")});
}

TEST(VibProtocol, LegacyStreamAcknowledgesEachLineAndEndsOnFim)
{
    VibStream s(VibDialect::Legado);
    EXPECT_EQ(texts(s.feed(QStringLiteral("007;TREMORA"))), QStringList{QStringLiteral("OK")});
    EXPECT_TRUE(s.feed(QStringLiteral("  ")).isEmpty());
    EXPECT_EQ(texts(s.feed(QStringLiteral("E#;12/03/24;08:00:00;1;T;87"))), QStringList{QStringLiteral("OK")});
    EXPECT_FALSE(s.done());
    const QList<VibWrite> end = s.feed(QStringLiteral("FIM"));
    EXPECT_EQ(texts(end), (QStringList{QStringLiteral("+"), QStringLiteral("+")}));
    EXPECT_EQ(end[0].pauseMs, 5);
    EXPECT_TRUE(s.done());
    auto lines = s.finish();
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->size(), 3);
}

TEST(VibProtocol, StreamsThatEndWrongStoreNothing)
{
    VibStream legacy(VibDialect::Legado);
    legacy.feed(QStringLiteral("007;TREMORA"));
    legacy.feed(QStringLiteral("12/03/24;08:00:00;TR1;15/01/24;2.1;87;1"));
    auto cut = legacy.finish();  // silence before "FIM"
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.status().severity(), qhs::Severity::Error);
    EXPECT_TRUE(cut.message().contains(u"sem enviar FIM")) << cut.message().toStdString();

    VibStream v3(VibDialect::V3);
    EXPECT_TRUE(v3.feed(QStringLiteral("A7;12/03/24")).isEmpty());  // V3 sends no acknowledgement
    EXPECT_TRUE(v3.finish());                                        // ended by silence

    auto empty = VibStream(VibDialect::V3).finish();
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.message(), u"Sem dados retornados pelo equipamento.");
    EXPECT_EQ(vibDialect(VibDialect::V3).endRule, VibEndRule::Silence);
    EXPECT_EQ(vibDialect(VibDialect::V3).idleMs, 1500);
    EXPECT_EQ(vibDialect(VibDialect::Legado).idleMs, 3000);
}
