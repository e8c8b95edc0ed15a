#pragma once
// The "Imagens" pages of the dosimetry evaluation screen: two picture boxes on
// each page set (img1 and img2 of the evaluation, under the program's folder
// "ImagensDos/<ID 000000>/"). A double click on a box chooses a JPEG of at
// most 500000 bytes; the small "X" deletes the file after a question. Both
// boxes of a picture always show the same file.

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <array>
#include <functional>

class QLabel;
class QWidget;

namespace qhs::noise {

class ImagensDosimetria : public QObject {
    Q_OBJECT
public:
    // idAtual: the evaluation whose pictures are shown (0: none).
    ImagensDosimetria(QSqlDatabase db, const QString& appDir, std::function<qint64()> idAtual,
                      QObject* parent = nullptr);

    // The page of one page set (classic or Mini).
    QWidget* criarPagina(bool mini, QWidget* parent);
    // Empties the boxes and loads the current evaluation's pictures.
    void carregar();
    void imagemDblClick(int n);  // n = 1 or 2
    void excluirImagemClick(int n);
    QLabel* caixa(int n, bool mini) const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QSqlDatabase m_db;
    QString m_appDir;
    std::function<qint64()> m_idAtual;
    std::array<QLabel*, 2> m_classica{};
    std::array<QLabel*, 2> m_mini{};
};

}  // namespace qhs::noise
