// The register pattern (toggle, confirmations, failed saves, delete),
// pictures and the companies/people screens.
#include "RegistersFixture.h"
#include "TestEngine.h"
#include "platform/DbValue.h"

#include "registers/Avaliado.h"
#include "registers/Calibradores.h"
#include "registers/Empresa.h"
#include "registers/Epi.h"
#include "registers/LimiteVib.h"
#include "registers/Search.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPair>
#include <functional>
#include <QPointer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>

namespace qhs::registers::test {

namespace {
// These are the confirmation texts the registers show, compared across several tests.
const QString kGravar = QStringLiteral("Deseja gravar o registro?");
const QString kExcluir = QStringLiteral("Deseja excluir o registro?");
const QString kCancelar = QStringLiteral("Deseja cancelar a operação?");

// In browsing, the navigation and action buttons and the grid are enabled and Gravar and Cancelar
// are not. editingState is the exact mirror, so a form left half-toggled fails both.
bool browsingState(RegisterForm& f)
{
    return f.btnNovo->isEnabled() && f.btnAlterar->isEnabled() && f.btnExcluir->isEnabled() && f.btnSair->isEnabled()
        && !f.btnGravar->isEnabled() && !f.btnCancelar->isEnabled() && f.grid->isEnabled();
}
bool editingState(RegisterForm& f)
{
    return !f.btnNovo->isEnabled() && !f.btnAlterar->isEnabled() && !f.btnExcluir->isEnabled() && !f.btnSair->isEnabled()
        && f.btnGravar->isEnabled() && f.btnCancelar->isEnabled() && !f.grid->isEnabled();
}
}  // namespace

using RegisterPattern = RegistersTest;

// Fields start disabled. Novo enables them along with the edit buttons and locks the grid,
// navigator and search button. A no to the Gravar question stores nothing and stays in editing.
TEST_F(RegisterPattern, NovoTogglesEveryListedControlAndGravarAsksBeforeStoring)
{
    TFEmpresa f(dm.get());
    f.show();
    EXPECT_TRUE(browsingState(f));
    EXPECT_FALSE(f.dbEmpresa->isEnabled());
    EXPECT_FALSE(f.dbCNPJ->isEnabled());

    f.btnNovoClick();
    EXPECT_TRUE(editingState(f));
    EXPECT_TRUE(f.dbEmpresa->isEnabled());
    EXPECT_TRUE(f.dbestado->isEnabled());
    EXPECT_FALSE(f.navigator->isEnabled());
    EXPECT_FALSE(f.btnProcura->isEnabled());

    f.dbEmpresa->setText(QStringLiteral("Metalúrgica Norte"));
    // Index 1 of the type combo is stored as "Avaliada".
    f.dbComboTipo->setCurrentIndex(1);
    // CNPJ and CEP are typed as bare digits and stored with their punctuation, as the final checks
    // show.
    f.dbCNPJ->setText(QStringLiteral("12345678000190"));
    f.dbcep->setText(QStringLiteral("01310100"));
    f.dbestado->setText(QStringLiteral("SP"));

    dlg->yesNoAnswers = {false};
    f.btnGravarClick();
    EXPECT_TRUE(editingState(f));
    EXPECT_EQ(count(QStringLiteral("tb_empresa")), 0);

    dlg->yesNoAnswers = {true};
    f.btnGravarClick();
    EXPECT_TRUE(browsingState(f));
    EXPECT_FALSE(f.dbEmpresa->isEnabled());
    // Both dialogs are the same "Aviso" question, one for each Gravar click.
    ASSERT_EQ(dlg->shown.size(), 2u);
    for (const auto& s : dlg->shown) {
        EXPECT_EQ(s.caption, QStringLiteral("Aviso"));
        EXPECT_EQ(s.text, kGravar);
    }
    QSqlQuery q = exec(QStringLiteral("select Empresa, Tipo, CNPJ, CEP, UF from tb_empresa"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Metalúrgica Norte"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("Avaliada"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("12.345.678/0001-90"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("01310-100"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("SP"));
}

// A four-digit CNPJ is refused even after a yes answer, with a message that calls it incomplete.
TEST_F(RegisterPattern, AnIncompleteCnpjIsRefusedAndTheRowStaysInEditing)
{
    TFEmpresa f(dm.get());
    f.show();
    f.btnNovoClick();
    f.dbEmpresa->setText(QStringLiteral("Parcial"));
    f.dbCNPJ->setText(QStringLiteral("1234"));
    dlg->yesNoAnswers = {true};
    f.btnGravarClick();
    EXPECT_TRUE(f.editing());
    EXPECT_EQ(count(QStringLiteral("tb_empresa")), 0);
    EXPECT_TRUE(dlg->messages().join(u'|').contains(QStringLiteral("CNPJ incompleto")));
}

// One answer to the Cancelar question, whether the form is still editing afterwards, and the
// company name expected in the table and in the field.
struct CancelCase {
    const char* name;
    bool answer;
    bool editingAfter;
    const char* storedName;  // Empresa in the table afterwards
    const char* shownName;   // text of dbEmpresa afterwards
};
inline void PrintTo(const CancelCase& c, std::ostream* os)
{
    *os << c.name;
}


class CancelAnswers : public RegistersTest, public ::testing::WithParamInterface<CancelCase> {};

// Yes reloads the field from the stored row and leaves editing. No keeps the typed text and stays
// in editing. In both cases the table still holds "Original".
TEST_P(CancelAnswers, CancelAsksAndYesRestoresTheStoredRow)
{
    const CancelCase c = GetParam();
    addEmpresa(QStringLiteral("Original"), QStringLiteral("Avaliada"));
    TFEmpresa f(dm.get());
    f.show();
    f.btnAlterarClick();
    ASSERT_TRUE(f.editing());
    f.dbEmpresa->setText(QStringLiteral("Mudado"));
    dlg->yesNoAnswers = {c.answer};
    f.btnCancelarClick();
    EXPECT_EQ(f.editing(), c.editingAfter);
    EXPECT_EQ(dlg->shown.back().text, kCancelar);
    EXPECT_EQ(dlg->shown.back().caption, QStringLiteral("Aviso"));
    EXPECT_EQ(f.dbEmpresa->text(), QString::fromUtf8(c.shownName));
    QSqlQuery q = exec(QStringLiteral("select Empresa from tb_empresa"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QString::fromUtf8(c.storedName));
    EXPECT_EQ(editingState(f), c.editingAfter);
}

INSTANTIATE_TEST_SUITE_P(Respostas, CancelAnswers,
                         ::testing::Values(CancelCase{"Sim", true, false, "Original", "Original"},
                                           CancelCase{"Nao", false, true, "Original", "Mudado"}),
                         [](const auto& i) { return std::string(i.param.name); });

// A trigger refuses every insert into tb_empresa, so the save fails inside the database, and the
// form must keep its typed row in insert state.
TEST_F(RegisterPattern, AFailedSaveStaysInEditingWithTheTypedRowAndShowsTheReason)
{
    // On PostgreSQL the trigger needs a separate function; on SQLite the trigger body raises the
    // error itself.
    if (qhs::test::testandoPostgres()) {
        // Statements without parameters, run as they are (not prepared).
        QSqlQuery ddl(dm->Conexao);
        ASSERT_TRUE(ddl.exec(QStringLiteral("create function recusa() returns trigger language plpgsql as "
                                            "$$ begin raise exception 'gravação recusada'; end $$")));
        ASSERT_TRUE(ddl.exec(
            QStringLiteral("create trigger recusa before insert on tb_empresa for each row execute function recusa()")));
    } else {
        exec(QStringLiteral("create trigger recusa before insert on tb_empresa begin select raise(abort, 'gravação recusada'); end"));
    }
    TFEmpresa f(dm.get());
    f.show();
    f.btnNovoClick();
    f.dbEmpresa->setText(QStringLiteral("Não Perder Ltda"));
    dlg->yesNoAnswers = {true};
    // One error dialog is announced in advance, and expectedErrorsLeft() reaching 0 shows it was
    // shown.
    dlg->expectErrors(1);  // the refused save
    f.btnGravarClick();
    EXPECT_EQ(dlg->expectedErrorsLeft(), 0);

    EXPECT_TRUE(f.editing());
    EXPECT_TRUE(editingState(f));
    EXPECT_EQ(f.dbEmpresa->text(), QStringLiteral("Não Perder Ltda"));
    EXPECT_EQ(dm->tbEmpresa->state(), Dataset::State::Insert);
    ASSERT_FALSE(dlg->shown.empty());
    EXPECT_EQ(dlg->shown.back().caption, QStringLiteral("Erro"));
    // The database's own message reaches the error dialog.
    EXPECT_TRUE(dlg->shown.back().text.contains(QStringLiteral("gravação recusada")));

    // Once the cause is gone the same row is saved as typed.
    if (qhs::test::testandoPostgres())
        ASSERT_TRUE(QSqlQuery(dm->Conexao).exec(QStringLiteral("drop function recusa() cascade")));
    else
        exec(QStringLiteral("drop trigger recusa"));
    // With the trigger dropped, saving again stores the very row that was refused, so the form
    // lost nothing.
    dlg->yesNoAnswers = {true};
    f.btnGravarClick();
    EXPECT_FALSE(f.editing());
    QSqlQuery q = exec(QStringLiteral("select Empresa from tb_empresa"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Não Perder Ltda"));
}

// Leaving model, serial and certificate blank makes the save fail with an error dialog rather than
// a message. Once they are filled, the same row is saved.
TEST_F(RegisterPattern, ACalibratorWithoutItsRequiredColumnsIsNotSavedAndStaysInEditing)
{
    TFCadCalibradores f(dm.get());
    f.show();
    f.btnNovoClick();
    f.dbMarca->setText(QStringLiteral("Marca X"));
    f.dbDataCalib->setText(QStringLiteral("05/03/2026"));
    dlg->yesNoAnswers = {true};
    dlg->expectErrors(1);  // model, serial and certificate missing
    f.btnGravarClick();
    EXPECT_EQ(dlg->expectedErrorsLeft(), 0);
    EXPECT_TRUE(f.editing());
    EXPECT_EQ(count(QStringLiteral("tb_calibrador")), 0);
    EXPECT_EQ(dlg->shown.back().caption, QStringLiteral("Erro"));

    static_cast<QLineEdit*>(f.dbModelo)->setText(QStringLiteral("CAL-1"));
    f.dbNSerie->setText(QStringLiteral("123"));
    f.dbNCert->setText(QStringLiteral("C-9"));
    dlg->yesNoAnswers = {true};
    f.btnGravarClick();
    EXPECT_FALSE(f.editing());
    QSqlQuery q = exec(QStringLiteral("select Marca, DataCalib from tb_calibrador"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Marca X"));
    // asStored gives the value as kept in the table, so the date typed as 05/03/2026 reads
    // "2026-03-05 00:00:00".
    EXPECT_EQ(qhs::db::asStored(q.value(1)).toString(), QStringLiteral("2026-03-05 00:00:00"));
    // Shown back as typed, dd/mm/yyyy.
    EXPECT_EQ(f.dbDataCalib->text(), QStringLiteral("05/03/2026"));
    // Column 3 of the grid shows the stored date back as dd/mm/yyyy.
    EXPECT_EQ(f.gridModel->data(f.gridModel->index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("05/03/2026"));
}

// 31/02/2026 has a valid shape but names no real day, and it is refused with "Data inválida".
TEST_F(RegisterPattern, AnInvalidDateIsRefusedWithAMessage)
{
    TFCadCalibradoresVib f(dm.get());
    f.show();
    f.btnNovoClick();
    f.dbDataCalib->setText(QStringLiteral("31/02/2026"));
    dlg->yesNoAnswers = {true};
    f.btnGravarClick();
    EXPECT_TRUE(f.editing());
    EXPECT_EQ(count(QStringLiteral("tb_calibradorVib")), 0);
    EXPECT_TRUE(dlg->messages().join(u'|').contains(QStringLiteral("Data inválida")));
}

// The answer to the delete question and the row count expected afterwards, in the table and in the
// dataset alike.
struct DeleteCase {
    const char* name;
    bool answer;
    int rowsAfter;
};
inline void PrintTo(const DeleteCase& c, std::ostream* os)
{
    *os << c.name;
}


class DeleteAnswers : public RegistersTest, public ::testing::WithParamInterface<DeleteCase> {};

// Only yes removes the row, and even then the company's picture file stays on disk.
TEST_P(DeleteAnswers, ExcluirAsksAndRemovesOnlyOnYesLeavingThePicture)
{
    const DeleteCase c = GetParam();
    const int a = addEmpresa(QStringLiteral("A"), QStringLiteral("Avaliada"));
    addEmpresa(QStringLiteral("B"), QStringLiteral("Avaliada"));
    // The pictures folder lives under the program folder, which SetUp points at the scratch
    // folder.
    QDir().mkpath(scratch.file(QStringLiteral("ImagensEmpresa")));
    // picturePath gives the place where the screen keeps company a's picture, so the copy sits
    // exactly where a stored picture would be.
    const QString pic = picturePath(QStringLiteral("ImagensEmpresa"), a, QStringLiteral("img_emp.jpg"));
    QFile::copy(makeJpeg(QStringLiteral("a.jpg")), pic);

    TFEmpresa f(dm.get());
    f.show();
    ASSERT_TRUE(dm->tbEmpresa->locate(QStringLiteral("ID"), a));
    dlg->yesNoAnswers = {c.answer};
    f.btnExcluirClick();
    ASSERT_EQ(dlg->shown.size(), 1u);
    EXPECT_EQ(dlg->shown[0].text, kExcluir);
    EXPECT_EQ(dlg->shown[0].caption, QStringLiteral("Aviso"));
    EXPECT_EQ(count(QStringLiteral("tb_empresa")), c.rowsAfter);
    // The dataset's count must follow the table, so a deleted row is gone from the screen as well.
    EXPECT_EQ(dm->tbEmpresa->recordCount(), c.rowsAfter);
    EXPECT_TRUE(QFileInfo::exists(pic));
}

INSTANTIATE_TEST_SUITE_P(Respostas, DeleteAnswers,
                         ::testing::Values(DeleteCase{"Sim", true, 1}, DeleteCase{"Nao", false, 2}),
                         [](const auto& i) { return std::string(i.param.name); });

// With no rows, Excluir and Alterar do nothing and ask nothing.
TEST_F(RegisterPattern, ExcluirOnAnEmptyRegisterAsksNothing)
{
    TFCadMaquinas f(dm.get());
    f.show();
    f.btnExcluirClick();
    f.btnAlterarClick();
    EXPECT_TRUE(dlg->shown.empty());
    EXPECT_FALSE(f.editing());
}

// Sair while editing asks the Cancelar question. No keeps the screen and the edits; yes closes it
// without storing the new row.
TEST_F(RegisterPattern, ClosingWhileEditingAsksAndNoKeepsTheScreenOpen)
{
    TFCadEquipamentos f(dm.get());
    f.show();
    f.btnNovoClick();
    f.dbDescricao->setText(QStringLiteral("Retroescavadeira"));
    dlg->yesNoAnswers = {false};
    f.btnSairClick();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.editing());
    EXPECT_EQ(dlg->shown.back().text, kCancelar);
    dlg->yesNoAnswers = {true};
    f.btnSairClick();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(count(QStringLiteral("tb_equipamentos")), 0);
}

// Opened with delete-on-close and application modality, the screen is freed once Sair closes it:
// after the pending deferred deletes are sent, the guarding QPointer is null.
TEST_F(RegisterPattern, SairFreesAScreenOpenedTheWayTheMainFormOpensIt)
{
    QPointer<TFCadMaquinas> f = new TFCadMaquinas(dm.get());
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->setWindowModality(Qt::ApplicationModal);
    f->show();
    f->btnSairClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
}

// Every small register saves what is typed into its own table and gives the
// edits back to browsing.
TEST_F(RegisterPattern, EachSmallRegisterStoresTheTypedRowInItsTable)
{
    // Each case builds one register, lists the field and text pairs to type, and lists the column
    // values expected afterwards. An invalid QVariant means the column must be NULL.
    struct Case {
        const char* table;
        std::function<RegisterForm*(qhs::data::DM*)> make;
        QList<QPair<QString, QString>> typed;  // field, text typed
        QList<QPair<QString, QVariant>> stored;
    };
    // Dates typed as dd/mm/yyyy, or with a two-digit year as in 01/02/26, are stored as
    // "yyyy-mm-dd 00:00:00". A date left untyped is stored as NULL.
    const QList<Case> cases{
        {"tb_calibrador", [](qhs::data::DM* d) { return new TFCadCalibradores(d); },
         {{"Marca", "Larson"}, {"Modelo", "CAL200"}, {"NSerie", "A-1"}, {"DataCalib", "15/01/2026"}, {"NCert", "RBC 7"}},
         {{"Modelo", "CAL200"}, {"DataCalib", "2026-01-15 00:00:00"}, {"NCert", "RBC 7"}}},
        {"tb_calibradorVib", [](qhs::data::DM* d) { return new TFCadCalibradoresVib(d); },
         {{"Marca", "Vibra"}, {"NSerie", "V-9"}},
         {{"Marca", "Vibra"}, {"NSerie", "V-9"}, {"DataCalib", QVariant()}}},
        {"tb_certaudio", [](qhs::data::DM* d) { return new TFCadCertificadosAudio(d); },
         {{"Modelo", "Acudose Mini"}, {"Nserie", "123"}, {"DataCalib", "01/02/26"}},
         {{"Modelo", "Acudose Mini"}, {"Nserie", "123"}, {"DataCalib", "2026-02-01 00:00:00"}}},
        {"tb_Maquinas", [](qhs::data::DM* d) { return new TFCadMaquinas(d); },
         {{"Descricao", "Empilhadeira"}, {"NIdentificacao", "EMP-04"}, {"Tipo", "Elétrica"}},
         {{"Descricao", "Empilhadeira"}, {"Tipo", "Elétrica"}}},
        {"tb_equipamentos", [](qhs::data::DM* d) { return new TFCadEquipamentos(d); },
         {{"Descricao", "Lixadeira"}, {"Marca", "Makit"}},
         {{"Descricao", "Lixadeira"}, {"Marca", "Makit"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        std::unique_ptr<RegisterForm> f(c.make(dm.get()));
        f->show();
        f->btnNovoClick();
        // Fields are found by column name. A line edit takes the text, and a combo box selects the
        // item with that text.
        for (const auto& [field, text] : c.typed) {
            QWidget* w = f->fieldWidget(field);
            ASSERT_NE(w, nullptr) << field.toStdString();
            EXPECT_TRUE(w->isEnabled()) << field.toStdString();
            if (auto* e = qobject_cast<QLineEdit*>(w))
                e->setText(text);
            else if (auto* cb = qobject_cast<QComboBox*>(w))
                cb->setCurrentText(text);
        }
        dlg->yesNoAnswers = {true};
        f->btnGravarClick();
        EXPECT_FALSE(f->editing());
        // After saving, every bound widget, not only the typed ones, must be disabled again.
        for (const FieldBinding& b : f->bindings())
            EXPECT_FALSE(b.widget->isEnabled()) << b.field.toStdString();
        QSqlQuery q = exec(QStringLiteral("select * from ") + QString::fromLatin1(c.table));
        ASSERT_TRUE(q.next());
        // Only the listed columns are checked, and asStored normalises the value read so that
        // dates compare as text.
        for (const auto& [field, value] : c.stored) {
            if (value.isValid())
                EXPECT_EQ(qhs::db::asStored(q.value(field)).toString(), value.toString()) << field.toStdString();
            else
                EXPECT_TRUE(q.value(field).isNull()) << field.toStdString();
        }
        // A second row would mean the save stored more than the one typed row.
        EXPECT_FALSE(q.next());
    }
}

// ---- pictures ----------------------------------------------------------------

using Pictures = RegistersTest;

// A picture needs a stored ID. On an unsaved row, attach refuses with a message and writes no file
// under ID 0. Once the row is saved, choose takes the file from the file dialog and stores it
// under that row's ID.
TEST_F(Pictures, APictureIsRefusedForAnUnsavedRowAndStoredUnderTheIdOfASavedOne)
{
    TFEmpresa f(dm.get());
    f.show();
    f.btnNovoClick();
    f.dbComboTipo->setCurrentIndex(0);
    ASSERT_TRUE(f.imgEmpresa->isEnabled());
    const QString src = makeJpeg(QStringLiteral("logo.jpg"));
    EXPECT_FALSE(f.imgEmpresa->attach(src));
    EXPECT_EQ(dlg->messages().value(0), QStringLiteral("Grave o registro antes de escolher a imagem"));
    EXPECT_FALSE(QFileInfo::exists(picturePath(QStringLiteral("ImagensEmpresa"), 0, QStringLiteral("img_emp.jpg"))));

    f.dbEmpresa->setText(QStringLiteral("Com Logo"));
    dlg->yesNoAnswers = {true};
    f.btnGravarClick();
    ASSERT_FALSE(f.editing());
    const int id = dm->tbEmpresa->value(QStringLiteral("ID")).toInt();
    ASSERT_GT(id, 0);
    f.btnAlterarClick();
    ASSERT_TRUE(f.imgEmpresa->isEnabled());
    dlg->fileAnswers = {src};
    EXPECT_TRUE(f.imgEmpresa->choose());
    // The stored name puts the ID, padded to six digits, before the file name; ID 7 gives
    // ImagensEmpresa/000007img_emp.jpg.
    const QString stored = scratch.file(QStringLiteral("ImagensEmpresa/%1img_emp.jpg").arg(id, 6, 10, QLatin1Char('0')));
    EXPECT_TRUE(QFileInfo::exists(stored));
    EXPECT_TRUE(f.imgEmpresa->hasPicture());
}

// A picture size and its target screen. Company pictures are accepted up to 1000000 bytes and
// protector pictures up to 500000.
struct SizeCase {
    const char* name;
    qint64 bytes;
    bool epi;
    bool accepted;
};
inline void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.name;
}


class PictureSizes : public RegistersTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(PictureSizes, PicturesOverTheLimitAreRefused)
{
    const SizeCase c = GetParam();
    std::unique_ptr<RegisterForm> form;
    PictureBox* box = nullptr;
    // Each screen needs a current row, so the picture box has an ID above 0 to store the picture
    // under.
    if (c.epi) {
        exec(QStringLiteral("insert into tb_epi (Num_CA) values ('5745')"));
        auto* f = new TFEpi(dm.get());
        box = f->imgEPI;
        form.reset(f);
    } else {
        addEmpresa(QStringLiteral("X"), QStringLiteral("Avaliadora"));
        auto* f = new TFEmpresa(dm.get());
        box = f->imgEmpresa;
        form.reset(f);
    }
    form->show();
    ASSERT_GT(box->currentId(), 0);
    EXPECT_EQ(box->attach(makeJpeg(QStringLiteral("p.jpg"), c.bytes)), c.accepted);
    EXPECT_EQ(QFileInfo::exists(box->currentPath()), c.accepted);
    const QString limite = c.epi ? QStringLiteral("O arquivo deve ser menor que 500 KB")
                                 : QStringLiteral("O arquivo deve ser menor que 1000 KB");
    // Only a refused picture shows a message, which gives that screen's limit in KB.
    EXPECT_EQ(dlg->messages(), c.accepted ? QStringList{} : QStringList{limite});
}

// Each limit is tried at its exact value and one byte over, and the boundary value itself is
// accepted.
INSTANTIATE_TEST_SUITE_P(Limites, PictureSizes,
                         ::testing::Values(SizeCase{"Empresa1000000", 1000000, false, true},
                                           SizeCase{"Empresa1000001", 1000001, false, false},
                                           SizeCase{"Epi500000", 500000, true, true},
                                           SizeCase{"Epi500001", 500001, true, false}),
                         [](const auto& i) { return std::string(i.param.name); });

// A file that does not decode as a JPEG brings up an error dialog and leaves the stored picture's
// size unchanged.
TEST_F(Pictures, AFileThatIsNotAJpegIsRefusedAndTheOldPictureKept)
{
    const int id = addEmpresa(QStringLiteral("X"), QStringLiteral("Avaliadora"));
    TFEmpresa f(dm.get());
    f.show();
    ASSERT_TRUE(f.imgEmpresa->attach(makeJpeg(QStringLiteral("ok.jpg"))));
    const QString stored = picturePath(QStringLiteral("ImagensEmpresa"), id, QStringLiteral("img_emp.jpg"));
    const qint64 before = QFileInfo(stored).size();
    QFile bad(scratch.file(QStringLiteral("bad.jpg")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("isto não é uma imagem");
    bad.close();
    dlg->expectErrors(1);  // not a JPEG
    EXPECT_FALSE(f.imgEmpresa->attach(bad.fileName()));
    EXPECT_EQ(dlg->expectedErrorsLeft(), 0);
    EXPECT_EQ(dlg->shown.back().caption, QStringLiteral("Erro"));
    EXPECT_EQ(QFileInfo(stored).size(), before);
}

TEST_F(Pictures, RemovingThePictureAsksFirst)
{
    const int id = addEmpresa(QStringLiteral("X"), QStringLiteral("Avaliadora"));
    TFEmpresa f(dm.get());
    f.show();
    ASSERT_TRUE(f.imgEmpresa->attach(makeJpeg(QStringLiteral("ok.jpg"))));
    const QString stored = picturePath(QStringLiteral("ImagensEmpresa"), id, QStringLiteral("img_emp.jpg"));
    dlg->yesNoAnswers = {false};
    // Image3 removes the picture. It asks a question captioned "Atenção" first, and a no keeps the
    // file.
    f.Image3->click();
    EXPECT_TRUE(QFileInfo::exists(stored));
    EXPECT_EQ(dlg->shown.back().caption, QStringLiteral("Atenção"));
    EXPECT_EQ(dlg->shown.back().text, QStringLiteral("Confirma exclusão da imagem"));
    dlg->yesNoAnswers = {true};
    f.Image3->click();
    EXPECT_FALSE(QFileInfo::exists(stored));
}

// ---- companies and people -------------------------------------------------------

using Avaliado = RegistersTest;

TEST_F(Avaliado, GravarNeedsACompanyOfAtLeastTwoCharacters)
{
    // An empty company name and a one-character name both get the same message. Cancelar with yes
    // ends the edit before the next pass builds a new form.
    for (const QString& empresa : {QString(), QStringLiteral("A")}) {
        TFAvaliado f(dm.get());
        f.show();
        f.btnNovoClick();
        f.dbComboTipo->setCurrentIndex(1);
        f.dbNome->setText(QStringLiteral("João"));
        f.dbEmpresa->setText(empresa);
        dlg->clear();
        f.btnGravarClick();
        EXPECT_TRUE(f.editing());
        EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral("Informe a Empresa antes de continuar")});
        EXPECT_EQ(count(QStringLiteral("tb_avaliado")), 0);
        dlg->yesNoAnswers = {true};
        f.btnCancelarClick();
    }
}

// Switching an Avaliado to Avaliador (index 0) empties and disables GES, disables the registration
// number and the picture, and enables the qualification memo. The cleared GES is then stored as
// empty.
TEST_F(Avaliado, ChoosingAvaliadorClearsTheExposureGroupAndSwitchesTheFields)
{
    addPessoa(QStringLiteral("Maria"), QStringLiteral("Avaliado"), QStringLiteral("Fábrica"));
    exec(QStringLiteral("update tb_avaliado set GES = 'GHE-01'"));
    TFAvaliado f(dm.get());
    f.show();
    f.btnAlterarClick();
    EXPECT_TRUE(f.dbGES->isEnabled());
    EXPECT_TRUE(f.dbMatricula->isEnabled());
    EXPECT_FALSE(f.dbMemQualificacao->isEnabled());
    EXPECT_EQ(f.dbGES->text(), QStringLiteral("GHE-01"));

    f.dbComboTipo->setCurrentIndex(0);
    EXPECT_EQ(f.dbGES->text(), QString());
    EXPECT_FALSE(f.dbGES->isEnabled());
    EXPECT_TRUE(f.dbMemQualificacao->isEnabled());
    EXPECT_FALSE(f.dbMatricula->isEnabled());
    EXPECT_FALSE(f.imgAvaliado->isEnabled());

    dlg->yesNoAnswers = {true};
    f.btnGravarClick();
    ASSERT_FALSE(f.editing());
    QSqlQuery q = exec(QStringLiteral("select Tipo, GES from tb_avaliado"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Avaliador"));
    // toString() is empty for both NULL and "", so either form of storage passes.
    EXPECT_EQ(q.value(1).toString(), QString());
    for (QWidget* w : {static_cast<QWidget*>(f.dbGES), static_cast<QWidget*>(f.dbMemQualificacao),
                       static_cast<QWidget*>(f.dbMatricula), static_cast<QWidget*>(f.imgAvaliado)})
        EXPECT_FALSE(w->isEnabled());
}

// Until a type is chosen, the company button only shows a message and never opens the picker. An
// Avaliador is offered the Avaliadora and both-kind companies, and the pick fills the company
// field.
TEST_F(Avaliado, TheCompanyButtonNeedsATypeAndOffersOnlyMatchingCompanies)
{
    const int avaliadora = addEmpresa(QStringLiteral("Consultoria"), QStringLiteral("Avaliadora"));
    const int ambas = addEmpresa(QStringLiteral("Ambas"), QStringLiteral("Avaliadora/Avaliada"));
    addEmpresa(QStringLiteral("Cliente"), QStringLiteral("Avaliada"));
    QList<int> offered;
    setPickerScript([&](const QString& picker, const QList<PickedRow>& rows) -> std::optional<int> {
        EXPECT_EQ(picker, QStringLiteral("empresa"));
        offered.clear();
        for (const auto& r : rows)
            offered << r.id;
        return avaliadora;
    });
    TFAvaliado f(dm.get());
    f.show();
    f.btnNovoClick();
    f.btnEmpresaClick();
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral("Selecione o tipo de cadastro antes de continuar")});
    EXPECT_TRUE(offered.isEmpty());

    f.dbComboTipo->setCurrentIndex(0);  // Avaliador
    f.btnEmpresaClick();
    EXPECT_EQ(offered, (QList<int>{ambas, avaliadora}));  // ordered by name
    EXPECT_EQ(f.dbEmpresa->text(), QStringLiteral("Consultoria"));
    // The data module's company dataset ends with this plain statement after the pick.
    EXPECT_EQ(dm->tbEmpresa->sql(), QStringLiteral("select * from tb_empresa"));
}

}  // namespace qhs::registers::test

namespace qhs::registers::test {

// Pictures of two screens with a few rows, for a look by eye:
// QHS_SCREENSHOT_DIR=/tmp/shots xvfb-run -a registers_test --gtest_filter='Screenshots.*'
using Screenshots = RegistersTest;

// Runs only when QHS_SCREENSHOT_DIR is set. It fills a few rows and saves grabs of the screens
// there as PNG files.
TEST_F(Screenshots, EmpresaAndEpi)
{
    const QByteArray dir = qgetenv("QHS_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "QHS_SCREENSHOT_DIR not set";
    exec(QStringLiteral("insert into tb_empresa (Empresa, Tipo, CNPJ, telefone, Contato, Endereco, Numero, Bairro, Cidade, CEP, UF) "
                        "values ('Metalúrgica São João Ltda', 'Avaliada', '12.345.678/0001-90', '(11) 4444-5555', 'Conceição', "
                        "'Rua das Acácias', '120', 'Jardim Paulista', 'São Paulo', '01310-100', 'SP')"));
    // A doubled single quote inside an SQL literal stands for one apostrophe.
    exec(QStringLiteral("insert into tb_empresa (Empresa, Tipo, CNPJ, Cidade, UF) values ('Higiene Ocupacional D''Ávila', "
                        "'Avaliadora', '98.765.432/0001-10', 'Curitiba', 'PR')"));
    exec(QStringLiteral("insert into tb_empresa (Empresa, Tipo, Cidade, UF) values ('Sant''Ana Mineração', 'Avaliadora/Avaliada', 'Itabira', 'MG')"));
    exec(QStringLiteral("insert into tb_epi (Num_CA, Situacao, Validade, Equipamento, Fabricante_Razao, AT125, AT250, AT500, AT1000, "
                        "AT2000, AT4000, AT8000, ATNRRsf, DV125, DV250, DV500, DV1000, DV2000, DV4000, DV8000, DVNRRsf, Tipo_Protetor) "
                        "values ('5745', 'VÁLIDO', '2027-06-30 00:00:00', 'Protetor auditivo tipo concha', 'Acústica Brasil S.A.', "
                        "12.4, 18.1, 27.5, 31.2, 33.0, 36.8, 35.5, 17, 3.1, 2.8, 2.9, 2.5, 3.3, 3.0, 3.6, 0, 'Tipo concha')"));
    exec(QStringLiteral("insert into tb_epi (Num_CA, Situacao, Validade, Equipamento) values ('12001', 'VENCIDO', '2024-01-15 00:00:00', 'Plugue de inserção')"));
    {
        TFEmpresa f(dm.get());
        f.show();
        // processEvents lets pending layout and paint events run, so grab() captures the laid-out
        // window.
        QApplication::processEvents();
        EXPECT_TRUE(f.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/empresa.png")));
    }
    {
        TFEpi f(dm.get());
        f.show();
        QApplication::processEvents();
        EXPECT_TRUE(f.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/epi_lista.png")));
        f.PageControl->setCurrentIndex(1);
        QApplication::processEvents();
        EXPECT_TRUE(f.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/epi_info.png")));
    }
    {
        exec(QStringLiteral("insert into tb_avaliado (Nome, Tipo, Empresa, Matricula, tipodoc, numdoc, GES) values "
                            "('José da Conceição', 'Avaliado', 'Metalúrgica São João Ltda', '00123', 'CPF', '123.456.789-00', 'GHE-02')"));
        TFAvaliado f(dm.get());
        f.show();
        QApplication::processEvents();
        EXPECT_TRUE(f.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/avaliado.png")));
    }
    {
        exec(QStringLiteral("insert into tb_normaVib (Norma, Revisao, AnoRev, Tipo) values ('NHO 09', '1', '2013', 'corpo inteiro')"));
        // The hard-coded 1s rely on the fresh database giving the first norm and the first
        // criterion ID 1.
        exec(QStringLiteral("insert into tb_normaVibx (IDNormaVib, Criterio, Relacionado, Limite) values (1, 'AREN', 'AREN', 1.1)"));
        exec(QStringLiteral("insert into tb_normaViby (IDNormaVibx, TextoLimite, Consideracao, Atuacao) values "
                            "(1, '0,5 a <0,9', 'Aceitável', 'No mínimo manutenção da condição existente')"));
        TFLimiteTVib f(dm.get());
        f.show();
        f.PageControl->setCurrentIndex(1);
        QApplication::processEvents();
        EXPECT_TRUE(f.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/limites.png")));
    }
}

}  // namespace qhs::registers::test
