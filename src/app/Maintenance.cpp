/*
 * Maps a product name to its structure-maintenance routine and turns the outcome into error text.
 * It also shows a small wait notice over a parent window while such a routine runs.
 */
#include "app/Maintenance.h"

#include "data/Maintenance.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace qhs::app {

QString runMaintenanceList(QSqlDatabase db, const QString& product)
{
    Status st;
    // Names match exactly, including case. Any other product, even an empty one, returns a message
    // without touching the database.
    if (product == u"Calorva")
        st = data::EstruturaCalorva(db).status();
    else if (product == u"Acudose")
        st = data::EstruturaAcudose(db).status();
    else if (product == u"Tremora")
        st = data::EstruturaTremora(db).status();
    else
        return QStringLiteral("Manutenção desconhecida: %1").arg(product);
    // An ok status becomes the empty string, so callers treat any non-empty return as failure.
    return st ? QString() : st.message();
}

WaitWindow::WaitWindow(QWidget* over) : QWidget(over, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("WaitWindow"));
    setFixedSize(300, 50);
    setStyleSheet(QStringLiteral("background-color: rgb(28, 32, 38); color: white;"));
    auto* l = new QLabel(QStringLiteral("  Aguarde o processamento.."), this);
    QFont f = l->font();
    f.setPointSize(16);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(l);
    if (over) {
        const QRect g = over->geometry();
        // Centres the 300×50 window on the parent: the parent's centre minus half the window's
        // size.
        move(g.center() - QPoint(150, 25));
    }
    show();
    repaint();
    // Painting now and draining pending events lets the notice appear before the caller starts
    // long work on the same thread.
    QApplication::processEvents();
}

}  // namespace qhs::app
