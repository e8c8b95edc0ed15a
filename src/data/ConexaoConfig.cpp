#include "data/ConexaoConfig.h"

#include "platform/Keyring.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace qhs::data {

namespace {

const QString kChaveUrl = QStringLiteral("Banco/url");

QString servico()
{
    return QString::fromLatin1(kServicoChaveiro);
}

// The keyring account of a server: its URL, which never carries the password.
QString conta(const DatabaseLocation& onde)
{
    return onde.toUrl();
}

DatabaseLocation arquivoEmbutido()
{
    return DatabaseLocation::file(paths::databasePath());
}

}  // namespace

QString arquivoConfiguracao()
{
    if (!paths::installed())
        return QDir::current().absoluteFilePath(QStringLiteral("qhs.conf"));
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/qhs/qhs.conf");
}

Result<DatabaseLocation> lerConexao(const QString& arquivo)
{
    if (!QFileInfo::exists(arquivo))
        return arquivoEmbutido();
    const QSettings s(arquivo, QSettings::IniFormat);
    if (s.status() != QSettings::NoError)
        return Status::error(QStringLiteral("Não foi possível ler a configuração %1.").arg(arquivo));
    const QString url = s.value(kChaveUrl).toString().trimmed();
    if (url.isEmpty())
        return arquivoEmbutido();
    Result<DatabaseLocation> onde = DatabaseLocation::parse(url);
    if (!onde)
        return onde.status().prefixed(QStringLiteral("Configuração %1: ").arg(arquivo));
    onde->password.clear();
    return onde;
}

Result<DatabaseLocation> conexaoDaPartida(const QString& arquivo)
{
    const QString env = qEnvironmentVariable("QHS_DB").trimmed();
    if (env.isEmpty())
        return lerConexao(arquivo);
    Result<DatabaseLocation> onde = DatabaseLocation::parse(env);
    if (onde && !onde->isPostgres())
        onde->path = QFileInfo(onde->path).absoluteFilePath();
    return onde;
}

Status salvarConexao(const DatabaseLocation& onde, bool lembrarSenha, const QString& arquivo)
{
    const QFileInfo fi(arquivo);
    if (!QDir().mkpath(fi.absolutePath()))
        return Status::error(QStringLiteral("Não foi possível criar a pasta %1.").arg(fi.absolutePath()));
    {
        QSettings s(arquivo, QSettings::IniFormat);
        // The embedded file is the default: nothing to keep but the choice itself.
        s.setValue(kChaveUrl, onde.isPostgres() ? onde.toUrl() : QString());
        s.sync();
        if (s.status() != QSettings::NoError)
            return Status::error(QStringLiteral("Não foi possível gravar a configuração em %1.").arg(arquivo));
    }
    if (!onde.isPostgres())
        return Status::ok();

    if (!lembrarSenha || onde.password.isEmpty()) {
        // Not to be remembered: a password kept earlier for this server goes.
        if (!lembrarSenha && keyring::available())
            if (const Status st = keyring::remove(servico(), conta(onde)); !st)
                return Status::warning(
                    QStringLiteral("A conexão foi gravada, mas a senha guardada antes não pôde ser apagada do chaveiro: %1")
                        .arg(st.message()));
        return Status::ok();
    }
    if (!keyring::available())
        return Status::warning(QStringLiteral(
            "A conexão foi gravada, mas não há chaveiro do sistema: a senha será pedida ao abrir o programa."));
    if (const Status st = keyring::store(servico(), conta(onde), onde.password); !st)
        return Status::warning(
            QStringLiteral("A conexão foi gravada, mas a senha não pôde ser guardada no chaveiro: %1").arg(st.message()));
    return Status::ok();
}

QString senhaGuardada(const DatabaseLocation& onde)
{
    if (!onde.isPostgres() || !keyring::available())
        return {};
    const Result<QString> s = keyring::lookup(servico(), conta(onde));
    return s ? *s : QString();
}

bool faltouSenha(const Status& falha)
{
    if (falha.isOk())
        return false;
    const QString m = falha.message();
    // libpq's own words (client side) and the server's, in English and in the
    // Portuguese of a server or client set to pt_BR.
    static const char* const sinais[] = {
        "no password supplied",
        "password authentication failed",
        "nenhuma senha fornecida",
        "autenticação do tipo senha falhou",
    };
    for (const char* s : sinais)
        if (m.contains(QString::fromUtf8(s), Qt::CaseInsensitive))
            return true;
    return false;
}

}  // namespace qhs::data
