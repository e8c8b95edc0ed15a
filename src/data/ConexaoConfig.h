#pragma once
// Which database the desktop program opens: the embedded SQLite file (nothing
// to set up, the default) or a PostgreSQL server shared by several desktops.
//
// The choice is kept in the program's settings file as one line, the
// location's URL without the password ([Banco] url=postgresql://ana@srv:5432/qhs);
// an empty or missing line means the embedded file. A password is kept only in
// the desktop's keyring (platform/Keyring.h), under the service "qhs-banco"
// and the location's URL as the account, and only when the user asked for it.

#include "data/Database.h"
#include "platform/Result.h"

#include <QString>

namespace qhs::data {

// The keyring service under which database passwords are kept.
inline constexpr const char* kServicoChaveiro = "qhs-banco";

// The settings file: "qhs.conf" under the current folder for a source build
// (beside its "Database" folder), $XDG_CONFIG_HOME/qhs/qhs.conf (by default
// ~/.config/qhs/qhs.conf) for an installed program.
QString arquivoConfiguracao();

// The location kept in the settings file (never with a password): the
// embedded file (paths::databasePath()) when none is kept. An error when the
// kept text cannot be read as a location (a file edited by hand).
Result<DatabaseLocation> lerConexao(const QString& arquivo = arquivoConfiguracao());

// The location the program opens at start: QHS_DB (a file or a URL) when set,
// otherwise what lerConexao reads.
Result<DatabaseLocation> conexaoDaPartida(const QString& arquivo = arquivoConfiguracao());

// Keeps the choice: the URL without the password for a server, nothing for
// the embedded file. For a server, the password goes to the keyring when
// lembrarSenha is set, a password was given and a keyring is available;
// without lembrarSenha, a password kept earlier for that server is forgotten.
// A failure to write the settings file is an Error (nothing kept); a keyring
// that refuses the password is a Warning (the location is kept).
Status salvarConexao(const DatabaseLocation& onde, bool lembrarSenha,
                     const QString& arquivo = arquivoConfiguracao());

// The password kept in the keyring for a server location; empty when none is
// kept or no keyring is available.
QString senhaGuardada(const DatabaseLocation& onde);

// True when a connection failed for want of a password (none given, none in
// PGPASSWORD or ~/.pgpass) or because the one given was refused: asking the
// user for it may help.
bool faltouSenha(const Status& falha);

}  // namespace qhs::data
