#pragma once
// "Banco de dados" (menu Parâmetros > "Conexão com o banco de dados..."):
// the choice between the embedded SQLite file and a PostgreSQL server shared
// by several desktops, with a connection test. OK keeps the choice in the
// settings file (data/ConexaoConfig.h) and, when asked, the password in the
// desktop's keyring; the program uses it the next time it is opened.
//
// abrirBancoNaPartida: how the program opens its database at start.

#include "data/ConexaoConfig.h"
#include "data/Database.h"
#include "platform/Result.h"

#include <QDialog>
#include <QSqlDatabase>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qhs::app {

class TFConexaoBanco : public QDialog {
    Q_OBJECT
public:
    // arquivoConfig: the settings file read and written (tests use a scratch one).
    explicit TFConexaoBanco(QWidget* parent = nullptr, const QString& arquivoConfig = data::arquivoConfiguracao());

    QRadioButton* rbArquivoLocal;
    QRadioButton* rbServidor;
    QLabel* lblArquivo;
    QGroupBox* gbServidor;
    QLineEdit* edtServidor;
    QSpinBox* edtPorta;
    QLineEdit* edtBanco;
    QLineEdit* edtUsuario;
    QLineEdit* edtSenha;
    QCheckBox* chkLembrarSenha;
    QPushButton* btnTestar;
    QPushButton* btnOK;
    QPushButton* btnCancelar;

    // The location the fields describe (with the password typed, if any).
    data::DatabaseLocation local() const;

    // "Testar conexão": "Conexão bem-sucedida." or the server's message.
    void btnTestarClick();
    // OK: keeps the choice and closes; a field in error keeps the dialog open.
    void btnOKClick();

private:
    void carregar();
    void tipoChange();
    // The fields of a server checked as a location; its message when not.
    Status validar() const;

    QString m_arquivoConfig;
    bool m_chaveiro = false;
};

// Opens the database the program works on: QHS_DB, else the one chosen in
// "Banco de dados", else the embedded file. For a server, the password comes
// from the keyring when kept there, else from libpq (PGPASSWORD, ~/.pgpass);
// when the server wants one, the user is asked for it (hidden input) and the
// connection tried again. A server that cannot be reached shows its message
// and offers the embedded file for this session, or quitting. Every message
// goes through qhs::dialogs(); a failure means the program is to end (the user
// was told, or chose to quit).
Result<QSqlDatabase> abrirBancoNaPartida(const QString& arquivoConfig = data::arquivoConfiguracao());

}  // namespace qhs::app
