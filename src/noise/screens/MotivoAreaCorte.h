#pragma once
// TFMotivoAreaCorte: the small dialog where the reason of a cut is typed.

#include <QDialog>
#include <QString>
#include <optional>

class QPlainTextEdit;
class QPushButton;

namespace qhs::noise {

class TFMotivoAreaCorte : public QDialog {
    Q_OBJECT
public:
    explicit TFMotivoAreaCorte(QWidget* parent = nullptr);
    QString motivo() const;  // the memo's text as typed
    QPlainTextEdit* memo() const { return m_memo; }
    QPushButton* botaoOk() const { return m_ok; }

    // Shows the dialog modally; the reason on "Ok", nullopt when closed
    // without it (the cut is then not made).
    static std::optional<QString> pedir(QWidget* parent);

private:
    QPlainTextEdit* m_memo;
    QPushButton* m_ok;
};

}  // namespace qhs::noise
