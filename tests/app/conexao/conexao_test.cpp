// Choosing the database: the keyring through secret-tool, the settings file,
// the "Banco de dados" dialog and the opening at start.
//
// The keyring is a fake secret-tool put first on PATH: it records its
// arguments, environment and standard input per call and keeps secrets in
// files of its folder, so a test sees exactly what went where.

#include "TestSupport.h"
#include "app/ConexaoBanco.h"
#include "app/MainForm.h"
#include "data/DM.h"
#include "data/ConexaoConfig.h"
#include "data/Database.h"
#include "platform/Dialogs.h"
#include "platform/Keyring.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QMenu>
#include <QSpinBox>
#include <QTimer>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace qhs;
using qhs::app::TFConexaoBanco;
using qhs::data::DatabaseLocation;

namespace {

// Sets environment variables for a test and puts the old values back.
class Ambiente {
public:
    void set(const char* nome, const QString& valor)
    {
        guardar(nome);
        qputenv(nome, valor.toLocal8Bit());
    }
    void unset(const char* nome)
    {
        guardar(nome);
        qunsetenv(nome);
    }
    ~Ambiente()
    {
        for (const auto& [nome, valor] : m_antes) {
            if (valor)
                qputenv(nome.c_str(), *valor);
            else
                qunsetenv(nome.c_str());
        }
    }

private:
    void guardar(const char* nome)
    {
        if (m_antes.count(nome))
            return;
        m_antes[nome] = qEnvironmentVariableIsSet(nome) ? std::optional<QByteArray>(qgetenv(nome)) : std::nullopt;
    }
    std::map<std::string, std::optional<QByteArray>> m_antes;
};

const char* const kFakeSecretTool = R"(#!/bin/sh
# Fake secret-tool: records each call, keeps secrets as files beside itself.
d=$(dirname "$0")
n=$(( $(cat "$d/n" 2>/dev/null || echo 0) + 1 ))
echo $n > "$d/n"
printf '%s\n' "$*" >> "$d/args.log"
env > "$d/env.$n"
cat > "$d/stdin.$n"
[ -f "$d/lento" ] && exec sleep 10
if [ -f "$d/quebrado" ]; then echo "secret-tool: Cannot autolaunch D-Bus without X11 \$DISPLAY" >&2; exit 1; fi
cmd=$1; shift
attrs=""
for a in "$@"; do case "$a" in --*) ;; *) attrs="$attrs|$a" ;; esac; done
k=$(printf '%s' "$attrs" | md5sum | cut -c1-32)
case "$cmd" in
  store) cp "$d/stdin.$n" "$d/secret.$k" ;;
  lookup) [ -f "$d/secret.$k" ] || exit 1; cat "$d/secret.$k" ;;
  clear) rm -f "$d/secret.$k" ;;
  *) exit 2 ;;
esac
)";

QString lerTexto(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QByteArray lerBytes(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A scratch current folder, scripted dialogs, a settings file in the scratch
// folder, no QHS_DB, and a keyring that is absent until a test installs the fake.
class Conexao : public ::testing::Test {
protected:
    void SetUp() override
    {
        dlg = &installScriptedDialogs();
        config = scratch.file(QStringLiteral("config/qhs.conf"));
        QDir().mkpath(scratch.file(QStringLiteral("bin")));
        ambiente.unset("QHS_DB");
        ambiente.unset("DBUS_SESSION_BUS_ADDRESS");
        ambiente.set("XDG_RUNTIME_DIR", scratch.path());  // no "bus" socket in it
        ambiente.set("PATH", scratch.file(QStringLiteral("bin")) + QStringLiteral(":/usr/bin:/bin"));
        ambiente.set("PGCONNECT_TIMEOUT", QStringLiteral("5"));
    }
    void TearDown() override
    {
        for (const QString& nome : QSqlDatabase::connectionNames()) {
            QSqlDatabase::database(nome, false).close();
            QSqlDatabase::removeDatabase(nome);
        }
    }

    // The fake keyring, first on PATH, with a session bus to talk to.
    void instalarChaveiro()
    {
        const QString prog = chaveiro(QStringLiteral("secret-tool"));
        QFile f(prog);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kFakeSecretTool);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ambiente.set("DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=") + scratch.file(QStringLiteral("bus-falso")));
    }
    // Without a secret-tool anywhere on PATH (the real one is in /usr/bin).
    void semSecretTool() { ambiente.set("PATH", scratch.file(QStringLiteral("bin"))); }
    QString chaveiro(const QString& nome) const { return scratch.file(QStringLiteral("bin/") + nome); }
    QStringList chamadas() const
    {
        return lerTexto(chaveiro(QStringLiteral("args.log"))).split(u'\n', Qt::SkipEmptyParts);
    }
    int chamada(const QString& comeco) const
    {
        const QStringList l = chamadas();
        for (int i = 0; i < l.size(); ++i)
            if (l[i].startsWith(comeco))
                return i + 1;
        return 0;
    }

    static DatabaseLocation servidor()
    {
        DatabaseLocation l;
        l.engine = DatabaseLocation::Engine::Postgres;
        l.host = QStringLiteral("srv.escritorio");
        l.port = 5433;
        l.database = QStringLiteral("qhs");
        l.user = QStringLiteral("ana");
        return l;
    }

    Ambiente ambiente;
    test::ScratchDir scratch;
    ScriptedDialogs* dlg = nullptr;
    QString config;
};

// ---- keyring ---------------------------------------------------------------------------

using Chaveiro = Conexao;

TEST_F(Chaveiro, PasswordGoesThroughStandardInputOnlyAndComesBack)
{
    instalarChaveiro();
    const QString senha = QStringLiteral("s3nh@ çã \"x\" $HOME");
    const QString conta = QStringLiteral("postgresql://ana@srv/qhs");
    ASSERT_TRUE(keyring::store(QStringLiteral("qhs-banco"), conta, senha).isOk());

    const int n = chamada(QStringLiteral("store"));
    ASSERT_EQ(n, 1);
    EXPECT_EQ(lerBytes(chaveiro(QStringLiteral("stdin.1"))), senha.toUtf8());  // exactly, no newline added
    EXPECT_FALSE(chamadas()[0].contains(QStringLiteral("s3nh@")));               // not among the arguments
    EXPECT_FALSE(lerTexto(chaveiro(QStringLiteral("env.1"))).contains(QStringLiteral("s3nh@")));
    EXPECT_EQ(chamadas()[0].section(u' ', -4), QStringLiteral("service qhs-banco account ") + conta);

    const Result<QString> lido = keyring::lookup(QStringLiteral("qhs-banco"), conta);
    ASSERT_TRUE(lido.isOk()) << lido.message().toStdString();
    EXPECT_EQ(*lido, senha);
    EXPECT_EQ(*keyring::lookup(QStringLiteral("qhs-banco"), QStringLiteral("outra")), QString());  // none kept

    ASSERT_TRUE(keyring::remove(QStringLiteral("qhs-banco"), conta).isOk());
    EXPECT_EQ(*keyring::lookup(QStringLiteral("qhs-banco"), conta), QString());
    EXPECT_TRUE(keyring::remove(QStringLiteral("qhs-banco"), conta).isOk());  // nothing left to forget: still ok
}

TEST_F(Chaveiro, AvailableOnlyWhenTheProgramAndTheBusAnswerInTime)
{
    enum class Caso { Responde, SemPrograma, SemBarramento, Quebrado, Lento };
    const struct {
        Caso caso;
        bool disponivel;
        const char* nome;
    } casos[] = {
        {Caso::Responde, true, "answers"},
        {Caso::SemPrograma, false, "no secret-tool on PATH"},
        {Caso::SemBarramento, false, "no session bus"},
        {Caso::Quebrado, false, "error on standard error"},
        {Caso::Lento, false, "no answer within 2 s"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Ambiente local;
        QFile::remove(chaveiro(QStringLiteral("quebrado")));
        QFile::remove(chaveiro(QStringLiteral("lento")));
        instalarChaveiro();
        switch (c.caso) {
        case Caso::Responde:
            break;
        case Caso::SemPrograma:
            QFile::remove(chaveiro(QStringLiteral("secret-tool")));
            local.set("PATH", scratch.file(QStringLiteral("bin")));
            break;
        case Caso::SemBarramento:
            local.unset("DBUS_SESSION_BUS_ADDRESS");
            break;
        case Caso::Quebrado:
            QFile(chaveiro(QStringLiteral("quebrado"))).open(QIODevice::WriteOnly);
            break;
        case Caso::Lento:
            QFile(chaveiro(QStringLiteral("lento"))).open(QIODevice::WriteOnly);
            break;
        }
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(keyring::available(), c.disponivel);
        EXPECT_LT(t.elapsed(), 4000);
    }
}

TEST_F(Chaveiro, RefusalCarriesTheProgramsMessage)
{
    instalarChaveiro();
    QFile(chaveiro(QStringLiteral("quebrado"))).open(QIODevice::WriteOnly);
    const Status st = keyring::store(QStringLiteral("qhs-banco"), QStringLiteral("x"), QStringLiteral("segredo"));
    EXPECT_EQ(st.severity(), Severity::Error);
    EXPECT_TRUE(st.message().contains(QStringLiteral("Cannot autolaunch D-Bus"))) << st.message().toStdString();
    EXPECT_FALSE(st.message().contains(QStringLiteral("segredo")));
    EXPECT_FALSE(keyring::lookup(QStringLiteral("qhs-banco"), QStringLiteral("x")).isOk());

    QFile::remove(chaveiro(QStringLiteral("secret-tool")));
    semSecretTool();
    const Status semProg = keyring::store(QStringLiteral("qhs-banco"), QStringLiteral("x"), QStringLiteral("segredo"));
    EXPECT_EQ(semProg.severity(), Severity::Error);
    EXPECT_TRUE(semProg.message().contains(QStringLiteral("libsecret-tools")));
}

// ---- settings ----------------------------------------------------------------------------

using Configuracao = Conexao;

TEST_F(Configuracao, ServerIsKeptAsItsUrlWithoutThePassword)
{
    DatabaseLocation l = servidor();
    l.password = QStringLiteral("segredo-123");
    ASSERT_TRUE(data::salvarConexao(l, false, config).isOk());

    const QString texto = lerTexto(config);
    EXPECT_TRUE(texto.contains(QStringLiteral("url=postgresql://ana@srv.escritorio:5433/qhs"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("segredo")));

    const Result<DatabaseLocation> lido = data::lerConexao(config);
    ASSERT_TRUE(lido.isOk()) << lido.message().toStdString();
    EXPECT_TRUE(lido->isPostgres());
    EXPECT_EQ(lido->host, QStringLiteral("srv.escritorio"));
    EXPECT_EQ(lido->port, 5433);
    EXPECT_EQ(lido->database, QStringLiteral("qhs"));
    EXPECT_EQ(lido->user, QStringLiteral("ana"));
    EXPECT_TRUE(lido->password.isEmpty());
}

TEST_F(Configuracao, EmbeddedFileWhenNothingOrTheFileIsChosen)
{
    const QString embutido = QDir(scratch.path()).absoluteFilePath(QStringLiteral("Database/ibugttalvern.db"));
    // No settings file yet.
    Result<DatabaseLocation> lido = data::lerConexao(config);
    ASSERT_TRUE(lido.isOk());
    EXPECT_FALSE(lido->isPostgres());
    EXPECT_EQ(lido->path, embutido);

    // Back from a server to the file: the line is emptied.
    ASSERT_TRUE(data::salvarConexao(servidor(), false, config).isOk());
    ASSERT_TRUE(data::salvarConexao(DatabaseLocation::file(embutido), false, config).isOk());
    EXPECT_FALSE(lerTexto(config).contains(QStringLiteral("postgresql")));
    lido = data::lerConexao(config);
    ASSERT_TRUE(lido.isOk());
    EXPECT_FALSE(lido->isPostgres());
    EXPECT_EQ(lido->path, embutido);
}

TEST_F(Configuracao, HandEditedPasswordInTheFileIsRefused)
{
    QDir().mkpath(QFileInfo(config).absolutePath());
    QFile f(config);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Banco]\nurl=postgresql://ana:segredo@srv/qhs\n");
    f.close();
    const Result<DatabaseLocation> lido = data::lerConexao(config);
    ASSERT_FALSE(lido.isOk());
    EXPECT_TRUE(lido.message().startsWith(QStringLiteral("Configuração ")));
}

TEST_F(Configuracao, QhsDbWinsOverTheSettings)
{
    ASSERT_TRUE(data::salvarConexao(servidor(), false, config).isOk());
    ambiente.set("QHS_DB", QStringLiteral("postgresql://bia@outro:6000/base"));
    Result<DatabaseLocation> l = data::conexaoDaPartida(config);
    ASSERT_TRUE(l.isOk());
    EXPECT_EQ(l->host, QStringLiteral("outro"));
    EXPECT_EQ(l->user, QStringLiteral("bia"));

    ambiente.set("QHS_DB", QStringLiteral("x/meu.db"));
    l = data::conexaoDaPartida(config);
    ASSERT_TRUE(l.isOk());
    EXPECT_FALSE(l->isPostgres());
    EXPECT_EQ(l->path, QDir(scratch.path()).absoluteFilePath(QStringLiteral("x/meu.db")));

    ambiente.unset("QHS_DB");
    l = data::conexaoDaPartida(config);
    ASSERT_TRUE(l.isOk());
    EXPECT_EQ(l->host, QStringLiteral("srv.escritorio"));
}

TEST_F(Configuracao, PasswordToTheKeyringOnlyWhenAskedAndForgottenWhenNot)
{
    instalarChaveiro();
    DatabaseLocation l = servidor();
    l.password = QStringLiteral("segredo-123");
    const QString conta = QStringLiteral("postgresql://ana@srv.escritorio:5433/qhs");

    ASSERT_TRUE(data::salvarConexao(l, true, config).isOk());
    EXPECT_EQ(data::senhaGuardada(servidor()), QStringLiteral("segredo-123"));
    EXPECT_TRUE(chamada(QStringLiteral("store --label=QHS: banco de dados ") + conta + QStringLiteral(" service qhs-banco account ") + conta) > 0)
        << chamadas().join(u'\n').toStdString();
    EXPECT_FALSE(lerTexto(config).contains(QStringLiteral("segredo")));

    ASSERT_TRUE(data::salvarConexao(l, false, config).isOk());  // no longer to be remembered
    EXPECT_GT(chamada(QStringLiteral("clear service qhs-banco account ") + conta), 0);
    EXPECT_EQ(data::senhaGuardada(servidor()), QString());
}

TEST_F(Configuracao, KeyringRefusingThePasswordKeepsTheChoiceWithAWarning)
{
    instalarChaveiro();
    // Answers the probe, then refuses the store: the keyring was locked meanwhile.
    QFile f(chaveiro(QStringLiteral("secret-tool")));
    const QString prog = lerTexto(chaveiro(QStringLiteral("secret-tool")))
                             .replace(QStringLiteral("cmd=$1; shift"),
                                      QStringLiteral("cmd=$1; shift\n[ \"$cmd\" = store ] && { echo 'coleção bloqueada' >&2; exit 1; }"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(prog.toUtf8());
    f.close();

    DatabaseLocation l = servidor();
    l.password = QStringLiteral("segredo-123");
    const Status st = data::salvarConexao(l, true, config);
    EXPECT_EQ(st.severity(), Severity::Warning);
    EXPECT_TRUE(st.message().contains(QStringLiteral("coleção bloqueada"))) << st.message().toStdString();
    EXPECT_TRUE(lerTexto(config).contains(QStringLiteral("url=postgresql://ana@srv.escritorio:5433/qhs")));
}

TEST(FaltouSenha, OnlyAMissingOrRefusedPasswordIsWorthAsking)
{
    const struct {
        const char* mensagem;
        bool pedir;
    } casos[] = {
        {"Não foi possível conectar ao banco de dados postgresql://ana@srv/qhs: fe_sendauth: no password supplied", true},
        {"...: connection to server at \"srv\" (10.0.0.2), port 5432 failed: FATAL:  password authentication failed for user \"ana\"", true},
        {"...: fe_sendauth: nenhuma senha fornecida", true},
        {"...: FATAL:  autenticação do tipo senha falhou para o usuário \"ana\"", true},
        {"...: connection to server at \"127.0.0.1\", port 1 failed: Connection refused", false},
        {"...: FATAL:  database \"qhs\" does not exist", false},
        {"...: FATAL:  no pg_hba.conf entry for host \"10.0.0.3\", user \"ana\", database \"qhs\", no encryption", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(data::faltouSenha(Status::error(QString::fromUtf8(c.mensagem))), c.pedir) << c.mensagem;
    EXPECT_FALSE(data::faltouSenha(Status::ok()));
}

// ---- the dialog ----------------------------------------------------------------------------

using DialogoConexao = Conexao;

void preencherServidor(TFConexaoBanco& d, const QString& host, int porta)
{
    d.rbServidor->setChecked(true);
    d.edtServidor->setText(host);
    d.edtPorta->setValue(porta);
    d.edtBanco->setText(QStringLiteral("qhs"));
    d.edtUsuario->setText(QStringLiteral("ana"));
    d.edtSenha->setText(QStringLiteral("segredo-123"));
}

TEST_F(DialogoConexao, OkKeepsTheServerWithoutThePasswordAndSaysWhenItApplies)
{
    TFConexaoBanco d(nullptr, config);
    EXPECT_TRUE(d.rbArquivoLocal->isChecked());  // nothing chosen yet: the embedded file
    EXPECT_FALSE(d.gbServidor->isEnabled());
    preencherServidor(d, QStringLiteral("srv.escritorio"), 5433);
    EXPECT_TRUE(d.gbServidor->isEnabled());
    EXPECT_EQ(d.edtSenha->echoMode(), QLineEdit::Password);
    d.btnOK->click();

    EXPECT_EQ(d.result(), QDialog::Accepted);
    const QString texto = lerTexto(config);
    EXPECT_TRUE(texto.contains(QStringLiteral("url=postgresql://ana@srv.escritorio:5433/qhs"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("segredo")));
    EXPECT_EQ(dlg->messages(),
              QStringList{QStringLiteral("A nova conexão será usada na próxima vez que o programa for aberto.")});

    // Opened again, it shows what was kept.
    TFConexaoBanco again(nullptr, config);
    EXPECT_TRUE(again.rbServidor->isChecked());
    EXPECT_EQ(again.edtServidor->text(), QStringLiteral("srv.escritorio"));
    EXPECT_EQ(again.edtPorta->value(), 5433);
    EXPECT_EQ(again.edtBanco->text(), QStringLiteral("qhs"));
    EXPECT_EQ(again.edtUsuario->text(), QStringLiteral("ana"));
    EXPECT_TRUE(again.edtSenha->text().isEmpty());
}

TEST_F(DialogoConexao, CancelWritesNothing)
{
    {
        TFConexaoBanco d(nullptr, config);
        preencherServidor(d, QStringLiteral("srv.escritorio"), 5433);
        d.btnCancelar->click();
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    EXPECT_FALSE(QFileInfo::exists(config));

    ASSERT_TRUE(data::salvarConexao(servidor(), false, config).isOk());
    const QByteArray antes = lerBytes(config);
    {
        TFConexaoBanco d(nullptr, config);
        d.rbArquivoLocal->setChecked(true);
        d.btnCancelar->click();
    }
    EXPECT_EQ(lerBytes(config), antes);
    EXPECT_TRUE(dlg->messages().isEmpty());
}

TEST_F(DialogoConexao, ServerWithoutDatabaseNameIsRefusedAndNothingKept)
{
    TFConexaoBanco d(nullptr, config);
    preencherServidor(d, QStringLiteral("srv.escritorio"), 5433);
    d.edtBanco->clear();
    d.btnOK->click();
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_FALSE(QFileInfo::exists(config));
    ASSERT_EQ(dlg->shown.size(), 1u);
    EXPECT_EQ(dlg->shown[0].caption, QStringLiteral("Atenção"));
    EXPECT_EQ(dlg->shown[0].text, QStringLiteral("Informe o nome do banco de dados."));
}

TEST_F(DialogoConexao, TestAgainstAClosedPortShowsTheServersMessage)
{
    TFConexaoBanco d(nullptr, config);
    preencherServidor(d, QStringLiteral("127.0.0.1"), 1);  // nothing listens on port 1
    dlg->expectErrors(1);
    d.btnTestar->click();
    ASSERT_EQ(dlg->shown.size(), 1u);
    EXPECT_EQ(dlg->shown[0].icon, MsgIcon::Error);
    EXPECT_EQ(dlg->shown[0].caption, QStringLiteral("Erro"));
    EXPECT_TRUE(dlg->shown[0].text.contains(QStringLiteral("127.0.0.1"))) << dlg->shown[0].text.toStdString();
    EXPECT_FALSE(dlg->shown[0].text.contains(QStringLiteral("segredo")));
    EXPECT_FALSE(QFileInfo::exists(config));  // a test keeps nothing
}

TEST_F(DialogoConexao, TestSucceedsAgainstARunningServer)
{
    const QString url = qEnvironmentVariable("QHS_TEST_PG");
    if (url.isEmpty())
        GTEST_SKIP() << "QHS_TEST_PG not set (no throw-away PostgreSQL cluster)";
    const Result<DatabaseLocation> pg = DatabaseLocation::parse(url);
    ASSERT_TRUE(pg.isOk()) << pg.message().toStdString();
    TFConexaoBanco d(nullptr, config);
    d.rbServidor->setChecked(true);
    d.edtServidor->setText(pg->host);
    d.edtPorta->setValue(pg->port);
    d.edtBanco->setText(pg->database);
    d.edtUsuario->setText(pg->user);
    d.btnTestar->click();
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral("Conexão bem-sucedida.")});
}

TEST_F(DialogoConexao, WithoutKeyringRememberIsDisabledAndNothingIsStored)
{
    instalarChaveiro();
    QFile(chaveiro(QStringLiteral("quebrado"))).open(QIODevice::WriteOnly);  // the program is there, the keyring is not
    TFConexaoBanco d(nullptr, config);
    preencherServidor(d, QStringLiteral("srv.escritorio"), 5433);
    EXPECT_TRUE(d.edtSenha->isEnabled());
    EXPECT_FALSE(d.chkLembrarSenha->isEnabled());
    EXPECT_FALSE(d.chkLembrarSenha->toolTip().isEmpty());
    d.chkLembrarSenha->setChecked(true);  // even if ticked somehow
    d.btnOK->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(chamada(QStringLiteral("store")), 0) << chamadas().join(u'\n').toStdString();
    EXPECT_FALSE(lerTexto(config).contains(QStringLiteral("segredo")));
    // No file anywhere in the scratch folder holds the password.
    for (const QFileInfo& fi : QDir(scratch.path()).entryInfoList(QDir::Files)) {
        EXPECT_FALSE(lerTexto(fi.filePath()).contains(QStringLiteral("segredo-123"))) << fi.filePath().toStdString();
    }
}

TEST_F(DialogoConexao, RememberedPasswordGoesToTheKeyringAndIsShownMaskedNextTime)
{
    instalarChaveiro();
    {
        TFConexaoBanco d(nullptr, config);
        preencherServidor(d, QStringLiteral("srv.escritorio"), 5433);
        EXPECT_TRUE(d.chkLembrarSenha->isEnabled());
        EXPECT_TRUE(d.chkLembrarSenha->toolTip().isEmpty());
        d.chkLembrarSenha->setChecked(true);
        d.btnOK->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    const int n = chamada(QStringLiteral("store"));
    ASSERT_GT(n, 0);
    EXPECT_EQ(lerBytes(chaveiro(QStringLiteral("stdin.%1").arg(n))), QByteArray("segredo-123"));
    EXPECT_FALSE(lerTexto(config).contains(QStringLiteral("segredo")));

    TFConexaoBanco again(nullptr, config);
    EXPECT_EQ(again.edtSenha->text(), QStringLiteral("segredo-123"));
    EXPECT_TRUE(again.chkLembrarSenha->isChecked());
}

// ---- at start -------------------------------------------------------------------------------

using Partida = Conexao;

TEST_F(Partida, NothingChosenOpensTheEmbeddedFile)
{
    const Result<QSqlDatabase> db = app::abrirBancoNaPartida(config);
    ASSERT_TRUE(db.isOk()) << db.message().toStdString();
    EXPECT_EQ(db->driverName(), QStringLiteral("QSQLITE"));
    EXPECT_EQ(db->databaseName(), QDir(scratch.path()).absoluteFilePath(QStringLiteral("Database/ibugttalvern.db")));
    EXPECT_TRUE(dlg->shown.empty());
}

TEST_F(Partida, UnreachableServerOffersTheEmbeddedFileOrQuitting)
{
    DatabaseLocation l = servidor();
    l.host = QStringLiteral("127.0.0.1");
    l.port = 1;
    ASSERT_TRUE(data::salvarConexao(l, false, config).isOk());

    dlg->yesNoAnswers = {true};
    {
        const Result<QSqlDatabase> db = app::abrirBancoNaPartida(config);
        ASSERT_TRUE(db.isOk()) << db.message().toStdString();
        EXPECT_EQ(db->driverName(), QStringLiteral("QSQLITE"));
    }
    ASSERT_EQ(dlg->shown.size(), 1u);
    EXPECT_EQ(dlg->shown[0].kind, QStringLiteral("yesno"));
    EXPECT_TRUE(dlg->shown[0].text.contains(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(dlg->shown[0].text.contains(QStringLiteral("Abrir o arquivo local (SQLite)")));
    TearDown();

    dlg->clear();
    dlg->yesNoAnswers = {false};
    const Result<QSqlDatabase> sair = app::abrirBancoNaPartida(config);
    EXPECT_FALSE(sair.isOk());
    EXPECT_EQ(sair.status().severity(), Severity::Warning);
    EXPECT_EQ(dlg->shown.size(), 1u);  // the question only: no error box after the user chose to quit
    EXPECT_FALSE(QSqlDatabase::contains(QString::fromLatin1(data::kMainConnection))
                 && QSqlDatabase::database(QString::fromLatin1(data::kMainConnection), false).isOpen());
}

TEST_F(Partida, ChosenServerIsOpened)
{
    const QString url = qEnvironmentVariable("QHS_TEST_PG");
    if (url.isEmpty())
        GTEST_SKIP() << "QHS_TEST_PG not set (no throw-away PostgreSQL cluster)";
    const Result<DatabaseLocation> pg = DatabaseLocation::parse(url);
    ASSERT_TRUE(pg.isOk()) << pg.message().toStdString();
    ASSERT_TRUE(data::salvarConexao(*pg, false, config).isOk());
    const Result<QSqlDatabase> db = app::abrirBancoNaPartida(config);
    ASSERT_TRUE(db.isOk()) << db.message().toStdString();
    EXPECT_EQ(db->driverName(), QStringLiteral("QPSQL"));
    EXPECT_TRUE(dlg->shown.empty());
}

}  // namespace

namespace {

// A server role that needs a password: QHS_TEST_PG_SENHA is its URL and
// QHS_TEST_PG_SENHA_VALOR the password (a throw-away cluster whose pg_hba.conf
// asks that role for one, e.g. "local all ana scram-sha-256").
TEST_F(Partida, ServerWantingAPasswordAsksForItAgainWhenRefused)
{
    const QString url = qEnvironmentVariable("QHS_TEST_PG_SENHA");
    const QString senha = qEnvironmentVariable("QHS_TEST_PG_SENHA_VALOR");
    if (url.isEmpty() || senha.isEmpty())
        GTEST_SKIP() << "QHS_TEST_PG_SENHA / QHS_TEST_PG_SENHA_VALOR not set (no server role with a password)";
    ambiente.unset("PGPASSWORD");
    ambiente.set("PGPASSFILE", scratch.file(QStringLiteral("sem-pgpass")));
    const Result<DatabaseLocation> pg = DatabaseLocation::parse(url);
    ASSERT_TRUE(pg.isOk()) << pg.message().toStdString();
    ASSERT_TRUE(data::salvarConexao(*pg, false, config).isOk());

    dlg->inputAnswers = {QStringLiteral("errada"), senha};
    {
        const Result<QSqlDatabase> db = app::abrirBancoNaPartida(config);
        ASSERT_TRUE(db.isOk()) << db.message().toStdString();
        EXPECT_EQ(db->driverName(), QStringLiteral("QPSQL"));
    }
    ASSERT_EQ(dlg->shown.size(), 2u);
    EXPECT_EQ(dlg->shown[0].kind, QStringLiteral("password"));
    EXPECT_EQ(dlg->shown[0].text, QStringLiteral("Senha do banco de dados %1:").arg(pg->toUrl()));
    EXPECT_EQ(dlg->shown[1].kind, QStringLiteral("password"));
    EXPECT_TRUE(dlg->shown[1].text.startsWith(QStringLiteral("A senha foi recusada pelo servidor.")));
    TearDown();

    // The user cancels the question: the server's refusal, and the way out.
    dlg->clear();
    dlg->yesNoAnswers = {false};
    const Result<QSqlDatabase> sair = app::abrirBancoNaPartida(config);
    EXPECT_FALSE(sair.isOk());
    ASSERT_EQ(dlg->shown.size(), 2u);
    EXPECT_EQ(dlg->shown[0].kind, QStringLiteral("password"));
    EXPECT_EQ(dlg->shown[1].kind, QStringLiteral("yesno"));
    EXPECT_TRUE(dlg->shown[1].text.contains(QStringLiteral("no password supplied"))) << dlg->shown[1].text.toStdString();
}

}  // namespace

namespace {

TEST_F(DialogoConexao, OpenedFromTheParametersMenu)
{
    QSqlDatabase db = data::openDatabase(DatabaseLocation::file(scratch.file(QStringLiteral("Database/ibugttalvern.db"))),
                                         QStringLiteral("menu-teste"))
                          .value();
    {
        data::DM dm(db);
        app::Tfrmmenu form(&dm);
        QAction* item = form.menuItem(QStringLiteral("Conexocomobancodedados1"));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), QStringLiteral("Conexão com o banco de dados..."));
        ASSERT_FALSE(item->associatedObjects().isEmpty());
        auto* menu = qobject_cast<QMenu*>(item->associatedObjects().first());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title(), QStringLiteral("Parâmetros"));

        QString aberto;
        QTimer::singleShot(0, [&aberto] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                aberto = w->windowTitle() + u'|' + w->objectName();
                w->close();
            }
        });
        item->trigger();
        EXPECT_EQ(aberto, QStringLiteral("Banco de dados|FConexaoBanco"));
    }
    db.close();
}

}  // namespace
