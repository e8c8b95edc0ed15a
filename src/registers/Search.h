#pragma once
// The name-search dialogs of the companies and people registers: a list of
// the rows whose name contains the typed text; "OK" moves the register's
// dataset to the chosen row. The typed text is matched literally (quotes,
// "%" and "_" included) through a bound LIKE pattern.

#include "data/DM.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QTableView;

namespace qhs::registers {

// A LIKE pattern that finds text anywhere, with "%", "_" and "\" escaped for
// an ESCAPE '\' clause.
QString likeContains(const QString& text);

class PesquisaDialog : public QDialog {
    Q_OBJECT
public:
    QLineEdit* editPesquisa;
    QTableView* grid;
    QPushButton* btnOK;
    // The remembered key: "0" until "OK" chose a row.
    QString chave = QStringLiteral("0");
    Dataset* query() const { return m_query; }

    // Lists the rows whose name contains text (editPesquisa's change does this).
    void pesquisar(const QString& text);
    // Remembers the chosen ID, moves the register's dataset to it, closes.
    void btnOKClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    // sql: the statement with one "?" for the pattern.
    PesquisaDialog(qhs::data::DM* dm, Dataset* target, const QString& caption, const QString& sql,
                   const QString& nameField, const QString& nameTitle, QWidget* parent);

private:
    Dataset* m_target;
    Dataset* m_query;
    QString m_sql;
};

class TFPesqEmpresa : public PesquisaDialog {
    Q_OBJECT
public:
    // target: the dataset moved to the found row (null: the data module's tbEmpresa).
    explicit TFPesqEmpresa(qhs::data::DM* dm, QWidget* parent = nullptr, Dataset* target = nullptr);
};

class TFPesqAvaliado : public PesquisaDialog {
    Q_OBJECT
public:
    // target: the dataset moved to the found row (null: the data module's tbAvaliado).
    explicit TFPesqAvaliado(qhs::data::DM* dm, QWidget* parent = nullptr, Dataset* target = nullptr);
};

}  // namespace qhs::registers
