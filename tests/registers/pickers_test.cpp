// Pickers into the registers, the name searches and the protector search.
#include "RegistersFixture.h"

#include "registers/Calibradores.h"
#include "registers/Empresa.h"
#include "registers/Epi.h"
#include "registers/Search.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

namespace qhs::registers::test {

using Pickers = RegistersTest;

namespace {
// Reduces picker rows to their IDs in the order offered, so whole lists can be compared at once.
QList<int> idsOf(const QList<PickedRow>& rows)
{
    QList<int> ids;
    for (const auto& r : rows)
        ids << r.id;
    return ids;
}
}  // namespace

// Company kinds filter by Tipo, and a company marked "Avaliadora/Avaliada" is offered to both
// kinds. Rows come sorted by name, which is why "A Ambas" leads every expected list.
TEST_F(Pickers, CompanyPickersOfferOnlyTheirKindAndReturnTheChosenRow)
{
    const int avaliadora = addEmpresa(QStringLiteral("B Consultoria"), QStringLiteral("Avaliadora"));
    const int avaliada = addEmpresa(QStringLiteral("C Cliente"), QStringLiteral("Avaliada"));
    const int ambas = addEmpresa(QStringLiteral("A Ambas"), QStringLiteral("Avaliadora/Avaliada"));

    struct Case {
        EmpresaKind kind;
        QList<int> offered;
    };
    const Case cases[] = {{EmpresaKind::Avaliadora, {ambas, avaliadora}},
                          {EmpresaKind::Avaliada, {ambas, avaliada}},
                          {EmpresaKind::Todas, {ambas, avaliadora, avaliada}}};
    for (const Case& c : cases) {
        QList<int> offered;
        // The script acts for the user: it records what was offered and picks the last row.
        setPickerScript([&](const QString&, const QList<PickedRow>& rows) -> std::optional<int> {
            offered = idsOf(rows);
            return rows.last().id;
        });
        const auto picked = pickEmpresa(*dm, nullptr, c.kind);
        EXPECT_EQ(offered, c.offered);
        ASSERT_TRUE(picked.has_value());
        EXPECT_EQ(picked->id, c.offered.last());
        // The picked row also carries its column values, and its id matches the lowercase "id"
        // column.
        EXPECT_EQ(picked->id, picked->value(QStringLiteral("id")).toInt());
    }

    // An ID the picker did not offer picks nothing.
    setPickerScript([&](const QString&, const QList<PickedRow>&) -> std::optional<int> { return avaliada; });
    EXPECT_FALSE(pickEmpresa(*dm, nullptr, EmpresaKind::Avaliadora).has_value());
}

// The picker reads through a dataset of its own: the data module's one keeps
// its statement, its rows and its cursor, open or closed.
TEST_F(Pickers, ThePickerLeavesTheDataModulesDatasetUntouched)
{
    // The data module's dataset is left on row a with its own statement. After b is picked, the
    // dataset must still be on a, with both rows and the same statement.
    const int a = addEmpresa(QStringLiteral("A"), QStringLiteral("Avaliada"));
    const int b = addEmpresa(QStringLiteral("B"), QStringLiteral("Avaliadora"));
    dm->tbEmpresa->setSql(QStringLiteral("select * from tb_empresa"));
    ASSERT_TRUE(dm->tbEmpresa->open());
    setPickerScript([&](const QString&, const QList<PickedRow>&) -> std::optional<int> { return b; });
    const auto picked = pickEmpresa(*dm, nullptr, EmpresaKind::Avaliadora);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->id, b);
    EXPECT_EQ(dm->tbEmpresa->sql(), QStringLiteral("select * from tb_empresa"));
    EXPECT_EQ(dm->tbEmpresa->recordCount(), 2);
    EXPECT_EQ(dm->tbEmpresa->value(QStringLiteral("ID")).toInt(), a);

    // With the dataset closed, picking must not open it.
    dm->tbEmpresa->close();
    ASSERT_TRUE(pickEmpresa(*dm, nullptr, EmpresaKind::Avaliadora).has_value());
    EXPECT_FALSE(dm->tbEmpresa->isOpen());
}

// People are filtered by Tipo and by exact company name. The apostrophes check that a quoted
// company name still matches exactly.
TEST_F(Pickers, PeoplePickersFilterByKindAndByACompanyNameWithQuotes)
{
    const int avaliado = addPessoa(QStringLiteral("Ana"), QStringLiteral("Avaliado"), QStringLiteral("D'Ávila Ltda"));
    addPessoa(QStringLiteral("Bruno"), QStringLiteral("Avaliador"), QStringLiteral("D'Ávila Ltda"));
    addPessoa(QStringLiteral("Carla"), QStringLiteral("Avaliado"), QStringLiteral("Sant'Ana"));
    const int outro = addPessoa(QStringLiteral("Davi"), QStringLiteral("Avaliado"), QStringLiteral("D'Ávila Ltda"));

    QList<int> offered;
    // The picker is named "avaliado" for both kinds of person.
    setPickerScript([&](const QString& name, const QList<PickedRow>& rows) -> std::optional<int> {
        EXPECT_EQ(name, QStringLiteral("avaliado"));
        offered = idsOf(rows);
        return rows.isEmpty() ? std::nullopt : std::optional<int>(rows.first().id);
    });
    // Of the D'Ávila people only the two Avaliado rows are offered, because Bruno is an Avaliador.
    const auto picked = pickAvaliado(*dm, nullptr, PessoaKind::Avaliado, QStringLiteral("D'Ávila Ltda"));
    EXPECT_EQ(offered, (QList<int>{avaliado, outro}));
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->text(QStringLiteral("Nome")), QStringLiteral("Ana"));

    // No Avaliador works at Sant'Ana, so the picker gets an empty list and the script returns
    // nothing.
    EXPECT_FALSE(pickAvaliado(*dm, nullptr, PessoaKind::Avaliador, QStringLiteral("Sant'Ana")).has_value());
    EXPECT_TRUE(offered.isEmpty());
}

TEST_F(Pickers, NoiseReferencePickersReturnTheChosenRowValues)
{
    exec(QStringLiteral("insert into tb_epi (Num_CA, Tipo_Protetor, AT1000) values ('5745', 'Tipo concha', 27.5)"));
    exec(QStringLiteral("insert into tb_calibrador (Marca, Modelo, NSerie, NCert, DataCalib) values ('M', 'CAL', '77', 'C-1', '2026-01-10 00:00:00')"));
    exec(QStringLiteral("insert into tb_certaudio (Modelo, Nserie, NCert) values ('Acudose Mini', '9', 'RBC-3')"));
    // QList::value does not fail on an empty list; it returns a default-constructed row instead.
    setPickerScript([](const QString&, const QList<PickedRow>& rows) -> std::optional<int> { return rows.value(0).id; });
    const auto epi = pickEpi(*dm, nullptr);
    ASSERT_TRUE(epi);
    // The column name matches without regard to case: "num_ca" reads the Num_CA value.
    EXPECT_EQ(epi->text(QStringLiteral("num_ca")), QStringLiteral("5745"));
    EXPECT_DOUBLE_EQ(epi->value(QStringLiteral("AT1000")).toDouble(), 27.5);
    const auto cal = pickCalibrador(*dm, nullptr);
    ASSERT_TRUE(cal);
    EXPECT_EQ(cal->text(QStringLiteral("NSerie")), QStringLiteral("77"));
    const auto cert = pickCertAudio(*dm, nullptr);
    ASSERT_TRUE(cert);
    EXPECT_EQ(cert->text(QStringLiteral("NCert")), QStringLiteral("RBC-3"));
}

// The real window: a double click on a grid row picks it, Esc picks nothing.
TEST_F(Pickers, TheRegisterScreenPicksByDoubleClickAndEscCancels)
{
    addEmpresa(QStringLiteral("A"), QStringLiteral("Avaliadora"));
    const int b = addEmpresa(QStringLiteral("B"), QStringLiteral("Avaliadora"));
    addEmpresa(QStringLiteral("C"), QStringLiteral("Avaliada"));

    bool sawPicker = false;
    // With no picker script, the real company screen opens modally. The zero-delay timer fires
    // once that modal loop runs, finds the screen as the active modal widget and acts as the user.
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<TFEmpresa*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        sawPicker = f->Tag == 2;
        // Only the two Avaliadora companies are listed, so row 1 is B.
        EXPECT_EQ(f->gridModel->rowCount(), 2);
        f->grid->setCurrentIndex(f->gridModel->index(1, 1));
        f->gridDoubleClick();
    });
    const auto picked = pickEmpresa(*dm, nullptr, EmpresaKind::Avaliadora);
    EXPECT_TRUE(sawPicker);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->id, b);

    // reject() is what Esc triggers in a QDialog, so the screen closes with no pick.
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<TFEmpresa*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        f->reject();
    });
    EXPECT_FALSE(pickEmpresa(*dm, nullptr, EmpresaKind::Avaliadora).has_value());
}

// Opened directly rather than through a picker, the screen ignores the double click and stays
// visible.
TEST_F(Pickers, OutsidePickingModeADoubleClickDoesNotClose)
{
    addEmpresa(QStringLiteral("A"), QStringLiteral("Avaliadora"));
    TFEmpresa f(dm.get());
    f.show();
    f.gridDoubleClick();
    EXPECT_TRUE(f.isVisible());
}

// ---- name searches ------------------------------------------------------------

struct SearchCase {
    // Holds the case name, the text typed and the names expected, in order.
    const char* name;
    const char* typed;
    QStringList found;
};
inline void PrintTo(const SearchCase& c, std::ostream* os)
{
    *os << c.typed;
}


// Each case runs against both the company search and the people search through their shared
// PesquisaDialog base.
class NameSearch : public RegistersTest, public ::testing::WithParamInterface<SearchCase> {};

// Typing alone runs the search; the rows are read straight from the dialog's query without
// pressing OK.
TEST_P(NameSearch, TypedTextIsMatchedLiterally)
{
    const SearchCase c = GetParam();
    // The names hold characters that carry meaning in SQL quoting and LIKE patterns (quote, %, _
    // and backslash), each beside a near miss such as "Cem Verde" or "LoteX1".
    for (const char* n : {"D'Ávila Ltda", "Sant'Ana Metais", "100% Verde", "Cem Verde", "Lote_1", "LoteX1", "Barra\\Norte"}) {
        addEmpresa(QString::fromUtf8(n), QStringLiteral("Avaliada"));
        addPessoa(QString::fromUtf8(n), QStringLiteral("Avaliado"), QStringLiteral("X"));
    }
    TFPesqEmpresa empresas(dm.get());
    TFPesqAvaliado pessoas(dm.get());
    for (PesquisaDialog* d : {static_cast<PesquisaDialog*>(&empresas), static_cast<PesquisaDialog*>(&pessoas)}) {
        d->editPesquisa->setText(QString::fromUtf8(c.typed));
        QStringList names;
        // Companies are read from the "empresa" column and people from "nome".
        const QString field = d == &empresas ? QStringLiteral("empresa") : QStringLiteral("nome");
        for (int r = 0; r < d->query()->recordCount(); ++r)
            names << d->query()->valueAt(r, d->query()->fieldIndex(field)).toString();
        EXPECT_EQ(names, c.found) << c.typed;
    }
    // No dialog appears, so none of these texts makes a statement fail.
    EXPECT_TRUE(dlg->shown.empty());
}

// From the cases: "%" finds only "100% Verde" and "e_1" finds only "Lote_1", so neither acts as a
// wildcard. "verde" finds both Verde names, so case is ignored and the text may sit anywhere in
// the name. "zzz" finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Textos, NameSearch,
    ::testing::Values(SearchCase{"AspasDavila", "D'Ávila", {QStringLiteral("D'Ávila Ltda")}},
                      SearchCase{"AspasSantAna", "Sant'Ana", {QStringLiteral("Sant'Ana Metais")}},
                      SearchCase{"SoAspa", "'", {QStringLiteral("D'Ávila Ltda"), QStringLiteral("Sant'Ana Metais")}},
                      SearchCase{"Porcento", "%", {QStringLiteral("100% Verde")}},
                      SearchCase{"Sublinhado", "e_1", {QStringLiteral("Lote_1")}},
                      SearchCase{"Barra", "a\\N", {QStringLiteral("Barra\\Norte")}},
                      SearchCase{"Parte", "verde", {QStringLiteral("100% Verde"), QStringLiteral("Cem Verde")}},
                      SearchCase{"Nada", "zzz", {}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(Pickers, SearchOkMovesTheRegisterToTheChosenRow)
{
    addEmpresa(QStringLiteral("Alfa"), QStringLiteral("Avaliada"));
    const int id = addEmpresa(QStringLiteral("Sant'Ana"), QStringLiteral("Avaliada"));
    TFEmpresa f(dm.get());
    f.show();
    ASSERT_EQ(dm->tbEmpresa->text(QStringLiteral("Empresa")), QStringLiteral("Alfa"));
    TFPesqEmpresa d(dm.get(), &f);
    // chave starts as "0" before any choice and holds the chosen ID as text after OK.
    EXPECT_EQ(d.chave, QStringLiteral("0"));
    // "t'A" appears only in Sant'Ana, so OK moves the register to that row and the form's field
    // follows it.
    d.editPesquisa->setText(QStringLiteral("t'A"));
    d.btnOKClick();
    EXPECT_EQ(d.chave, QString::number(id));
    EXPECT_EQ(dm->tbEmpresa->value(QStringLiteral("ID")).toInt(), id);
    EXPECT_EQ(f.dbEmpresa->text(), QStringLiteral("Sant'Ana"));
}

// ---- protectors ---------------------------------------------------------------------

TEST_F(Pickers, ProtectorSearchMovesToTheFirstRowBeginningWithTheText)
{
    // Four protectors are numbered so that "12" and "123" each begin more than one CA, plus one
    // protector with a lowercase name.
    for (const char* ca : {"5745", "1203", "12345", "9912"})
        exec(QStringLiteral("insert into tb_epi (Num_CA, Equipamento) values (?, ?)"),
             {QString::fromLatin1(ca), QStringLiteral("Protetor %1").arg(QString::fromLatin1(ca))});
    exec(QStringLiteral("insert into tb_epi (Num_CA, Equipamento) values ('777', 'abafador')"));
    TFEpi f(dm.get());
    f.show();
    struct Case {
        int choice;
        const char* text;
        const char* expectedCa;
    };
    // Choice 0 searches by CA and choice 1 by equipment, moving to the first row that begins with
    // the text. The "Abaf" miss shows that case is kept and the cursor is left where it was; index
    // -1 searches nothing and also leaves it there.
    const Case cases[] = {{0, "12", "1203"}, {0, "123", "12345"}, {1, "Protetor 99", "9912"},
                          {1, "abaf", "777"},  {1, "Abaf", "777"} /* no match: stays */, {-1, "5745", "777"}};
    for (const Case& c : cases) {
        f.cbPesquisa->setCurrentIndex(c.choice);
        f.edtPesquisa->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(dm->tbEPI->text(QStringLiteral("Num_CA")), QString::fromLatin1(c.expectedCa)) << c.text;
        // Clearing the field between cases must not move the cursor, since the later cases expect
        // it to stay on 777.
        f.edtPesquisa->clear();
    }
}

// Attenuation values are shown with a decimal comma and dates as dd/mm/yyyy. A text that is not a
// number keeps the form in editing and saves nothing.
TEST_F(Pickers, ProtectorAttenuationIsShownAndReadWithADecimalComma)
{
    exec(QStringLiteral("insert into tb_epi (Num_CA, AT125, DV125, Validade) values ('5745', 18.4, 3.25, '2027-06-30 00:00:00')"));
    TFEpi f(dm.get());
    f.show();
    auto* at = qobject_cast<QLineEdit*>(f.fieldWidget(QStringLiteral("AT125")));
    auto* dv = qobject_cast<QLineEdit*>(f.fieldWidget(QStringLiteral("DV125")));
    ASSERT_TRUE(at && dv);
    EXPECT_EQ(at->text(), QStringLiteral("18,4"));
    EXPECT_EQ(f.dbValidade->text(), QStringLiteral("30/06/2027"));
    // Alterar switches to the details page and enables the CA data panel until the save.
    f.btnAlterarClick();
    EXPECT_EQ(f.PageControl->currentIndex(), 1);
    EXPECT_TRUE(f.pDadosCA->isEnabled());
    at->setText(QStringLiteral("21,5"));
    dv->setText(QStringLiteral("abc"));
    dlg->yesNoAnswers = {true};
    f.btnGravarClick();
    EXPECT_TRUE(f.editing());
    dv->setText(QStringLiteral("2,9"));
    dlg->yesNoAnswers = {true};
    f.btnGravarClick();
    EXPECT_FALSE(f.editing());
    EXPECT_FALSE(f.pDadosCA->isEnabled());
    QSqlQuery q = exec(QStringLiteral("select AT125, DV125 from tb_epi"));
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 21.5);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 2.9);
}

}  // namespace qhs::registers::test
