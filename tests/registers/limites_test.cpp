// Vibration tolerance limits: norms, criteria per body part, ranges.
#include "RegistersFixture.h"

#include "registers/LimiteVib.h"

namespace qhs::registers::test {

// One row of the sign table holds the two bounds as typed with a decimal comma, the sign chosen
// for each bound, and the text textoLimite should build, or nullopt when that pair of signs yields
// none.
struct TextoCase {
    const char* inf;
    const char* sup;
    const char* sinalInf;
    const char* sinalSup;
    std::optional<QString> texto;
};
// Prints only the lower sign, which three cases share (">="), so the expected text is what tells
// those apart in a failure.
inline void PrintTo(const TextoCase& c, std::ostream* os)
{
    *os << c.sinalInf;
}


class TextoLimite : public ::testing::TestWithParam<TextoCase> {};

TEST_P(TextoLimite, RangeTextFollowsTheSigns)
{
    const TextoCase c = GetParam();
    EXPECT_EQ(textoLimite(QString::fromUtf8(c.sinalInf), QString::fromUtf8(c.sinalSup), QString::fromUtf8(c.inf),
                          QString::fromUtf8(c.sup)),
              c.texto);
}

// From the cases: ">=" and "<=" give the bare bounds "1,15 a 2,5". A strict sign is prefixed to
// its own bound, so ">" and "<" give ">1,15 a <2,5". "acima de" uses only the lower bound and
// ignores any upper sign. A lower sign with an empty upper sign, or an empty lower sign, gives
// nullopt.
INSTANTIATE_TEST_SUITE_P(Sinais, TextoLimite,
                         ::testing::Values(TextoCase{"1,15", "2,5", ">=", "<=", QStringLiteral("1,15 a 2,5")},
                                           TextoCase{"1,15", "2,5", ">=", "<", QStringLiteral("1,15 a <2,5")},
                                           TextoCase{"1,15", "2,5", ">", "<=", QStringLiteral(">1,15 a 2,5")},
                                           TextoCase{"1,15", "2,5", ">", "<", QStringLiteral(">1,15 a <2,5")},
                                           TextoCase{"2,5", "", "acima de", "", QStringLiteral("acima de 2,5")},
                                           TextoCase{"2,5", "9", "acima de", "<", QStringLiteral("acima de 2,5")},
                                           TextoCase{"1", "2", ">=", "", std::nullopt},
                                           TextoCase{"1", "2", "", "<", std::nullopt}));

class Limites : public RegistersTest {
protected:
    // Inserts a norm straight into the table with a fixed revision and year, so the form's
    // validation is not involved, and returns the new ID.
    int addNorma(const QString& nome, const QString& tipo)
    {
        return exec(QStringLiteral("insert into tb_normaVib (Norma, Revisao, AnoRev, Tipo) values (?, '1', '2020', ?)"), {nome, tipo})
            .lastInsertId()
            .toInt();
    }
    // Adds a criterion to the given norm with a fixed relation and a limit of 1.1, and returns its
    // ID.
    int addCriterio(int norma, const QString& criterio)
    {
        return exec(QStringLiteral("insert into tb_normaVibx (IDNormaVib, Criterio, Relacionado, Limite) values (?, ?, 'AREN', 1.1)"),
                    {norma, criterio})
            .lastInsertId()
            .toInt();
    }
};

TEST_F(Limites, EachBodyPartAcceptsItsNumberOfCriteria)
{
    struct Case {
        const char* tipo;
        int allowed;
        const char* message;
    };
    // Hand-arm norms accept one criterion and whole-body norms two. The messages differ in
    // singular and plural and both end with a space, which the comparison keeps.
    const Case cases[] = {{"mãos e braços", 1, "Número máximo de critério atingido para tipo \"mãos e braços\" "},
                          {"corpo inteiro", 2, "Número máximo de critérios atingido para tipo \"corpo inteiro\" "}};
    for (const Case& c : cases) {
        const int norma = addNorma(QStringLiteral("ISO %1").arg(c.allowed), QString::fromUtf8(c.tipo));
        TFLimiteTVib f(dm.get());
        f.show();
        // Locating the norm makes it the current master row, so the criteria created below belong
        // to it.
        ASSERT_TRUE(dm->tbNormaVib->locate(QStringLiteral("ID"), norma));
        // Page 1 holds the criteria, and Novo acts on a criterion while that page is shown.
        f.PageControl->setCurrentIndex(1);
        for (int i = 0; i < c.allowed; ++i) {
            f.btnNovoClick();
            ASSERT_EQ(dm->tbNormaVibx->state(), Dataset::State::Insert);
            f.dbCriterio->setText(QStringLiteral("C%1").arg(i));
            f.dbComboRelacionado->setCurrentIndex(1);
            f.dbLimite->setText(QStringLiteral("1,1"));
            f.btnGravarClick();
            ASSERT_FALSE(f.editing());
        }
        // Once the allowance is reached, Novo only shows the message. The form still counts as
        // editing but no row is inserted, so Cancelar has to be answered yes to leave.
        dlg->clear();
        f.btnNovoClick();
        EXPECT_EQ(dlg->messages(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(f.editing());  // until "Cancelar"
        EXPECT_EQ(dm->tbNormaVibx->state(), Dataset::State::Browse);
        dlg->yesNoAnswers = {true};
        f.btnCancelarClick();
        EXPECT_FALSE(f.editing());
        QSqlQuery q = exec(QStringLiteral("select count(*), min(Limite) from tb_normaVibx where IDNormaVib = ?"), {norma});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), c.allowed);
        // A min(Limite) of 1.1 shows that the typed "1,1" was stored as a number read with a
        // decimal comma.
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 1.1);
    }
}

TEST_F(Limites, ANormNeedsItsFieldsInOrder)
{
    TFLimiteTVib f(dm.get());
    f.show();
    f.btnNovoClick();
    // The criteria page of a new norm stays hidden until the norm is saved, as the check after the
    // last save shows.
    EXPECT_FALSE(f.PageControl->isTabVisible(1));
    const char* expected[] = {"Informe o nome da Norma antes de gravar", "Informe a revisão antes de gravar",
                              "Informe o ano da revisão antes de gravar", "Informe o tipo antes de gravar"};
    std::function<void()> fill[] = {[&] { f.dbNorma->setText(QStringLiteral("ISO 5349")); },
                                    [&] { f.dbRevisao->setText(QStringLiteral("1")); },
                                    [&] { f.dbAnoRev->setText(QStringLiteral("2001")); },
                                    [&] { f.dbTipo->setCurrentIndex(1); }};
    // Each pass saves with one more field filled, so the messages reveal the order of the checks:
    // name, revision, year, type. Nothing is stored until all four are present.
    for (int i = 0; i < 4; ++i) {
        dlg->clear();
        f.btnGravarClick();
        EXPECT_EQ(dlg->messages(), QStringList{QString::fromUtf8(expected[i])});
        EXPECT_EQ(count(QStringLiteral("tb_normaVib")), 0);
        fill[i]();
    }
    dlg->clear();
    f.btnGravarClick();
    EXPECT_TRUE(dlg->shown.empty());
    EXPECT_FALSE(f.editing());
    EXPECT_TRUE(f.PageControl->isTabVisible(1));
    // Index 1 of the type combo is stored as "mãos e braços".
    QSqlQuery q = exec(QStringLiteral("select Norma, Tipo from tb_normaVib"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("ISO 5349"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("mãos e braços"));
}

// Deleting a norm removes only its own criteria. The other norm's criterion C survives, and the
// range row under criterion A is left in tb_normaViby, as the final count shows.
TEST_F(Limites, DeletingANormDeletesItsCriteriaAndLeavesTheirRanges)
{
    const int norma = addNorma(QStringLiteral("NHO 09"), QStringLiteral("corpo inteiro"));
    const int outra = addNorma(QStringLiteral("NHO 10"), QStringLiteral("mãos e braços"));
    const int c1 = addCriterio(norma, QStringLiteral("A"));
    addCriterio(norma, QStringLiteral("B"));
    addCriterio(outra, QStringLiteral("C"));
    exec(QStringLiteral("insert into tb_normaViby (IDNormaVibx, TextoLimite) values (?, 'acima de 1,1')"), {c1});

    TFLimiteTVib f(dm.get());
    f.show();
    ASSERT_TRUE(dm->tbNormaVib->locate(QStringLiteral("ID"), norma));
    // A no answer keeps both norms, and the question names the norm being deleted.
    dlg->yesNoAnswers = {false};
    f.btnExcluirClick();
    EXPECT_EQ(count(QStringLiteral("tb_normaVib")), 2);
    EXPECT_EQ(dlg->shown.back().text, QStringLiteral("Deseja excluir o limite de tolerancia da norma NHO 09?"));

    dlg->yesNoAnswers = {true};
    f.btnExcluirClick();
    EXPECT_EQ(dlg->messages().last(), QStringLiteral("Registro excluído"));
    EXPECT_EQ(count(QStringLiteral("tb_normaVib")), 1);
    QSqlQuery q = exec(QStringLiteral("select Criterio from tb_normaVibx"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("C"));
    EXPECT_FALSE(q.next());
    EXPECT_EQ(count(QStringLiteral("tb_normaViby")), 1);
}

TEST_F(Limites, ARangeIsValidatedAndListedByItsSigns)
{
    const int norma = addNorma(QStringLiteral("NHO 09"), QStringLiteral("corpo inteiro"));
    const int crit = addCriterio(norma, QStringLiteral("A"));
    TFLimiteTVib f(dm.get());
    f.show();
    ASSERT_TRUE(dm->tbNormaVib->locate(QStringLiteral("ID"), norma));
    f.PageControl->setCurrentIndex(1);
    QStringList seen;
    // The hook runs on the range dialog that the form opens and steps through the required fields.
    // Each failed save adds one message, so the list read before the last save gives the order of
    // the checks.
    f.rangeDialogHook = [&](TFInfoLimite& d) {
        d.cbSinalInf->setCurrentIndex(-1);
        EXPECT_FALSE(d.btnSalvarClick());
        d.edtLimiteInf->setText(QStringLiteral("1,15"));
        EXPECT_FALSE(d.btnSalvarClick());
        d.cbSinalInf->setCurrentIndex(0);  // ">="
        EXPECT_FALSE(d.btnSalvarClick());
        d.edtConsideracao->setText(QStringLiteral("Região de incerteza"));
        EXPECT_FALSE(d.btnSalvarClick());
        d.edtAtuacao->setText(QStringLiteral("Adoção de medidas preventivas"));
        d.edtLimiteSup->setText(QStringLiteral("2,5"));
        d.cbSinalSup->setCurrentIndex(1);  // "<"
        // This is read before the successful save, so any message that save shows is not counted.
        seen = dlg->messages();
        EXPECT_TRUE(d.btnSalvarClick());
    };
    f.btnAdicionarClick();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Informe o Limite inferior"), QStringLiteral("Informe a condição do Limite inferior"),
                                 QStringLiteral("Informe a Consideração técnica"), QStringLiteral("Informe a Atuação recomendada")}));
    // The stored text joins the bounds with their signs, as in the TextoLimite cases, while the
    // numeric columns hold the comma-typed bounds as numbers.
    QSqlQuery q = exec(QStringLiteral("select IDNormaVibx, TextoLimite, LimiteInf, LimiteSup from tb_normaViby"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), crit);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("1,15 a <2,5"));
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 1.15);
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 2.5);

    // Remover asks with the caption "Limite".
    dlg->clear();
    dlg->yesNoAnswers = {true};
    f.btnRemoverClick();
    // Exactly one question is asked before the range row goes.
    ASSERT_EQ(dlg->shown.size(), 1u);
    EXPECT_EQ(dlg->shown[0].caption, QStringLiteral("Limite"));
    EXPECT_EQ(count(QStringLiteral("tb_normaViby")), 0);
}

}  // namespace qhs::registers::test
