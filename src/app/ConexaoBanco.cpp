/*
 * Builds the database-connection dialog and the routine that opens the database at start. The
 * constructor lays out the widgets, wires them to tipoChange, btnTestarClick and btnOKClick, then
 * calls carregar, which fills the fields from the settings file and, when a keyring exists, from
 * the kept password. local() turns the fields into one DatabaseLocation that validar, the test
 * button and OK all share, so each sees the same trimmed values. abrirBancoNaPartida opens a file
 * directly or tries a server, asking for a password a few times, and sends every refusal through
 * one lambda that either ends the program or falls back to the local file.
 */
#include "app/ConexaoBanco.h"

#include "platform/Dialogs.h"
#include "platform/Keyring.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qhs::app {

namespace {

// Used both as this dialog's title and as the title of the questions asked at start.
const QString kTitulo = QStringLiteral("Banco de dados");

// A wait cursor while a connection is tried (a server that does not answer
// takes up to the connection time-out).
struct CursorEspera {
    // RAII pair: the override cursor is restored when the object leaves scope, on every exit path,
    // including a failed or slow connection attempt.
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

TFConexaoBanco::TFConexaoBanco(QWidget* parent, const QString& arquivoConfig)
    : QDialog(parent), m_arquivoConfig(arquivoConfig)
{
    setObjectName(QStringLiteral("FConexaoBanco"));
    setWindowTitle(kTitulo);
    setModal(true);
    setMinimumWidth(440);

    auto* lay = new QVBoxLayout(this);
    rbArquivoLocal = new QRadioButton(QStringLiteral("Arquivo local (SQLite)"), this);
    rbArquivoLocal->setObjectName(QStringLiteral("rbArquivoLocal"));
    lay->addWidget(rbArquivoLocal);
    // Shows the fixed local file path; it is selectable so it can be copied, and greyed because it
    // is not editable.
    lblArquivo = new QLabel(paths::databasePath(), this);
    lblArquivo->setObjectName(QStringLiteral("lblArquivo"));
    lblArquivo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblArquivo->setContentsMargins(22, 0, 0, 6);
    lblArquivo->setEnabled(false);
    lay->addWidget(lblArquivo);
    rbServidor = new QRadioButton(QStringLiteral("Servidor PostgreSQL"), this);
    rbServidor->setObjectName(QStringLiteral("rbServidor"));
    lay->addWidget(rbServidor);

    gbServidor = new QGroupBox(this);
    gbServidor->setObjectName(QStringLiteral("gbServidor"));
    auto* form = new QFormLayout(gbServidor);
    edtServidor = new QLineEdit(gbServidor);
    edtServidor->setObjectName(QStringLiteral("edtServidor"));
    edtServidor->setPlaceholderText(QStringLiteral("nome ou endereço do servidor"));
    edtPorta = new QSpinBox(gbServidor);
    edtPorta->setObjectName(QStringLiteral("edtPorta"));
    // Ports run 1 to 65535 and default to PostgreSQL's usual 5432; the group separator is off so
    // the port never shows as "5.432" under a locale that groups digits.
    edtPorta->setRange(1, 65535);
    edtPorta->setValue(5432);
    edtPorta->setGroupSeparatorShown(false);
    edtBanco = new QLineEdit(gbServidor);
    edtBanco->setObjectName(QStringLiteral("edtBanco"));
    edtUsuario = new QLineEdit(gbServidor);
    edtUsuario->setObjectName(QStringLiteral("edtUsuario"));
    edtSenha = new QLineEdit(gbServidor);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    chkLembrarSenha = new QCheckBox(QStringLiteral("Lembrar a senha"), gbServidor);
    chkLembrarSenha->setObjectName(QStringLiteral("chkLembrarSenha"));
    btnTestar = new QPushButton(QStringLiteral("Testar conexão"), gbServidor);
    btnTestar->setObjectName(QStringLiteral("btnTestar"));
    // Keeps the test button from becoming the dialog's default button, so Enter in a field does
    // not start a connection attempt.
    btnTestar->setAutoDefault(false);
    form->addRow(QStringLiteral("Servidor:"), edtServidor);
    form->addRow(QStringLiteral("Porta:"), edtPorta);
    form->addRow(QStringLiteral("Banco:"), edtBanco);
    form->addRow(QStringLiteral("Usuário:"), edtUsuario);
    form->addRow(QStringLiteral("Senha:"), edtSenha);
    form->addRow(QString(), chkLembrarSenha);
    form->addRow(QString(), btnTestar);
    lay->addWidget(gbServidor);

    auto* botoes = new QDialogButtonBox(this);
    btnOK = botoes->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancelar = botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    lay->addWidget(botoes);

    // Only rbServidor is connected: the two radios are exclusive, so switching to either one
    // toggles rbServidor.
    connect(rbServidor, &QRadioButton::toggled, this, [this] { tipoChange(); });
    connect(btnTestar, &QPushButton::clicked, this, [this] { btnTestarClick(); });
    // OK is not connected to accept(): the dialog closes only when btnOKClick has validated and
    // saved the choice.
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // Remembering needs a keyring; without one the password is asked for at start.
    m_chaveiro = keyring::available();
    // Without a keyring the box stays unchecked and disabled, and btnOKClick ignores its state
    // anyway.
    chkLembrarSenha->setEnabled(m_chaveiro);
    if (!m_chaveiro)
        chkLembrarSenha->setToolTip(QStringLiteral(
            "Não há chaveiro do sistema disponível: a senha não pode ser guardada e será pedida ao abrir o programa "
            "(ou use a variável PGPASSWORD ou o arquivo ~/.pgpass)."));
    // Runs last because it needs every widget and m_chaveiro to be set.
    carregar();
}

void TFConexaoBanco::carregar()
{
    // A settings file that cannot be read is reported, and the dialog then falls back to the local
    // file choice.
    const Result<data::DatabaseLocation> onde = data::lerConexao(m_arquivoConfig);
    if (!onde)
        dialogs().show(onde.status());
    if (onde && onde->isPostgres()) {
        rbServidor->setChecked(true);
        edtServidor->setText(onde->host);
        edtPorta->setValue(onde->port);
        edtBanco->setText(onde->database);
        edtUsuario->setText(onde->user);
        if (m_chaveiro) {
            const QString senha = data::senhaGuardada(*onde);
            edtSenha->setText(senha);
            // The box starts checked only when a non-empty password was kept, so pressing OK
            // unchanged keeps remembering it.
            chkLembrarSenha->setChecked(!senha.isEmpty());
        }
    } else {
        rbArquivoLocal->setChecked(true);
    }
    // Called directly because checking rbArquivoLocal from the initial state does not toggle
    // rbServidor, so no signal would set the group's enabled state.
    tipoChange();
}

void TFConexaoBanco::tipoChange()
{
    gbServidor->setEnabled(rbServidor->isChecked());
}

data::DatabaseLocation TFConexaoBanco::local() const
{
    // The file choice always uses paths::databasePath(), not any path read from the settings.
    if (!rbServidor->isChecked())
        return data::DatabaseLocation::file(paths::databasePath());
    data::DatabaseLocation l;
    l.engine = data::DatabaseLocation::Engine::Postgres;
    // Host, database and user are trimmed; the password is kept exactly as typed, spaces included.
    l.host = edtServidor->text().trimmed();
    l.port = edtPorta->value();
    l.database = edtBanco->text().trimmed();
    l.user = edtUsuario->text().trimmed();
    l.password = edtSenha->text();
    return l;
}

Status TFConexaoBanco::validar() const
{
    const data::DatabaseLocation l = local();
    if (!l.isPostgres())
        return Status::ok();
    // Only the database name is checked directly; other problems, such as an unusable host,
    // surface through the URL round trip below.
    if (l.database.isEmpty())
        return Status::warning(QStringLiteral("Informe o nome do banco de dados."));
    // What is kept must read back as the same server.
    if (const Result<data::DatabaseLocation> lido = data::DatabaseLocation::parse(l.toUrl()); !lido)
        return Status::warning(lido.message());
    return Status::ok();
}

void TFConexaoBanco::btnTestarClick()
{
    if (const Status st = validar(); !st) {
        dialogs().show(st);
        return;
    }
    // The inner block ends the wait cursor before any message box appears.
    Status st;
    {
        CursorEspera espera;
        st = data::testConnection(local());
    }
    if (st)
        dialogs().info(QStringLiteral("Conexão bem-sucedida."));
    else
        dialogs().show(st);
}

void TFConexaoBanco::btnOKClick()
{
    if (const Status st = validar(); !st) {
        dialogs().show(st);
        return;
    }
    // The password is remembered only when a keyring exists and the box is checked.
    const Status st = data::salvarConexao(local(), m_chaveiro && chkLembrarSenha->isChecked(), m_arquivoConfig);
    // Only an Error stops here; a warning still means the choice was saved, so the dialog goes on
    // to close.
    if (st.severity() == Severity::Error) {
        dialogs().show(st);
        return;  // nothing kept: the user may fix the cause and try again
    }
    dialogs().show(st);  // a password the keyring refused; the choice itself was kept
    dialogs().info(QStringLiteral("A nova conexão será usada na próxima vez que o programa for aberto."));
    // The new location is not applied now; the running session keeps its current database.
    accept();
}

// ---- at start -------------------------------------------------------------------------

Result<QSqlDatabase> abrirBancoNaPartida(const QString& arquivoConfig)
{
    // Returned when the user declines the local file, telling the caller to end the program.
    const Status encerrado = Status::warning(QStringLiteral("Programa encerrado sem banco de dados."));
    // Reports its own failure, so callers only have to return the result.
    auto abrirArquivo = [](const QString& caminho) -> Result<QSqlDatabase> {
        Result<QSqlDatabase> db = data::openDatabase(data::DatabaseLocation::file(caminho));
        if (!db)
            dialogs().erro(db.message());
        return db;
    };
    // A server named by QHS_DB was asked for on purpose: no other file instead.
    const bool porVariavel = !qEnvironmentVariable("QHS_DB").trimmed().isEmpty();
    // The one place every failure at start goes through. With QHS_DB set, the error is shown and
    // returned; otherwise the user may open the default local file (paths::databasePath(), not the
    // configured one) or quit.
    auto recusado = [&](const Status& falha) -> Result<QSqlDatabase> {
        if (porVariavel) {
            dialogs().erro(falha.message());
            return falha;
        }
        if (dialogs().askYesNo(kTitulo, QStringLiteral("%1\n\nAbrir o arquivo local (SQLite) nesta sessão?\n"
                                                       "(Não: encerrar o programa.)")
                                            .arg(falha.message())))
            return abrirArquivo(paths::databasePath());
        return encerrado;
    };

    // A settings file that cannot be read is also handled as a refusal.
    const Result<data::DatabaseLocation> onde = data::conexaoDaPartida(arquivoConfig);
    if (!onde)
        return recusado(onde.status());
    if (!onde->isPostgres())
        return abrirArquivo(onde->path);

    data::DatabaseLocation l = *onde;
    // The keyring is consulted only when the location carries no password of its own.
    if (l.password.isEmpty())
        l.password = data::senhaGuardada(l);
    // Captures l by reference, so each retry uses the password typed last.
    auto conectar = [&l]() -> Result<QSqlDatabase> {
        CursorEspera espera;
        return data::openDatabase(l);
    };
    // The user is asked again when the server refuses what was typed, a few times.
    constexpr int kPedidos = 3;
    // pedidos counts prompts: attempts 1 to 3 fail into a prompt with pedidos 0, 1 and 2, and when
    // attempt 4 fails with pedidos equal to 3 the loop gives up, so the user is asked at most
    // three times.
    for (int pedidos = 0;; ++pedidos) {
        Result<QSqlDatabase> db = conectar();
        if (db)
            return db;
        // Any failure other than a missing or refused password, such as an unreachable server, is
        // a refusal at once.
        if (!data::faltouSenha(db.status()) || pedidos == kPedidos)
            return recusado(db.status());
        // The wording depends on whether a password was already tried: an empty one gets the plain
        // question.
        const QString pergunta = l.password.isEmpty()
                                     ? QStringLiteral("Senha do banco de dados %1:")
                                     : QStringLiteral("A senha foi recusada pelo servidor.\nSenha do banco de dados %1:");
        const std::optional<QString> senha = dialogs().inputPassword(kTitulo, pergunta.arg(l.toUrl()));
        // Cancelling the prompt reports the last connection failure.
        if (!senha)
            return recusado(db.status());
        l.password = *senha;
    }
}

}  // namespace qhs::app
