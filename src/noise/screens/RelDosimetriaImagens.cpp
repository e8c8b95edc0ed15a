#include "noise/screens/RelDosimetriaImagens.h"

#include "noise/EvaluationQueries.h"
#include "noise/screens/RelDosimetriaComum.h"
#include "platform/Dialogs.h"
#include "platform/Result.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qhs::noise {

ImagensDosimetria::ImagensDosimetria(QSqlDatabase db, const QString& appDir, std::function<qint64()> idAtual,
                                     QObject* parent)
    : QObject(parent), m_db(db), m_appDir(appDir), m_idAtual(std::move(idAtual))
{
}

QWidget* ImagensDosimetria::criarPagina(bool mini, QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    for (int n = 1; n <= 2; ++n) {
        auto* col = new QVBoxLayout;
        auto* cab = new QHBoxLayout;
        cab->addWidget(new QLabel(QStringLiteral("Imagem %1 (duplo clique para escolher)").arg(n), w));
        auto* del = botaoPequeno(QStringLiteral("X"), QStringLiteral("Excluir a imagem"), w);
        connect(del, &QToolButton::clicked, this, [this, n] { excluirImagemClick(n); });
        cab->addStretch();
        cab->addWidget(del);
        col->addLayout(cab);
        auto* caixa = new QLabel(w);
        caixa->setMinimumSize(320, 240);
        caixa->setAlignment(Qt::AlignCenter);
        caixa->setFrameShape(QFrame::Box);
        caixa->setProperty("imagem", n);
        caixa->installEventFilter(this);
        col->addWidget(caixa, 1);
        l->addLayout(col);
        (mini ? m_mini : m_classica)[size_t(n - 1)] = caixa;
    }
    return w;
}

QLabel* ImagensDosimetria::caixa(int n, bool mini) const
{
    return (mini ? m_mini : m_classica)[size_t(std::clamp(n, 1, 2) - 1)];
}

void ImagensDosimetria::carregar()
{
    const qint64 id = m_idAtual();
    for (int n = 1; n <= 2; ++n) {
        const QString arq = caminhoImagem(m_appDir, id, n);
        QPixmap pm;
        if (id > 0 && QFileInfo::exists(arq))
            pm.load(arq);
        for (QLabel* l : {m_classica[size_t(n - 1)], m_mini[size_t(n - 1)]}) {
            if (!l)
                continue;
            l->clear();
            if (!pm.isNull())
                l->setPixmap(pm.scaled(l->size().expandedTo(QSize(320, 240)), Qt::KeepAspectRatio,
                                       Qt::SmoothTransformation));
        }
    }
}

void ImagensDosimetria::imagemDblClick(int n)
{
    const qint64 id = m_idAtual();
    if (id == 0)
        return;
    const QString arq = dialogs().openFile(QStringLiteral("Imagem"), QString(), QStringLiteral("Jpeg (*.jpg)"));
    if (arq.isEmpty())
        return;
    const Status st = anexarImagem(m_db, m_appDir, id, n, arq);
    if (!st) {
        mostrarFalha(st);
        return;
    }
    carregar();
}

void ImagensDosimetria::excluirImagemClick(int n)
{
    const qint64 id = m_idAtual();
    const QString arq = caminhoImagem(m_appDir, id, n);
    if (id == 0 || !QFileInfo::exists(arq))
        return;
    if (!dialogs().askYesNo(QStringLiteral("Atenção"), QString::fromUtf8(kPerguntaExcluirImagem)))
        return;
    if (!QFile::remove(arq))
        dialogs().erro(QStringLiteral("Não foi possível excluir a imagem ") + arq);
    carregar();
}

bool ImagensDosimetria::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (auto* l = qobject_cast<QLabel*>(o); l && l->property("imagem").isValid()) {
            imagemDblClick(l->property("imagem").toInt());
            return true;
        }
    }
    return QObject::eventFilter(o, e);
}

}  // namespace qhs::noise
