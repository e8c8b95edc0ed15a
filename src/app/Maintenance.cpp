#include "app/Maintenance.h"

#include "data/Maintenance.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace qhs::app {

QString runMaintenanceList(QSqlDatabase db, const QString& product)
{
    data::MaintenanceResult r;
    if (product == u"Calorva")
        r = data::EstruturaCalorva(db);
    else if (product == u"Acudose")
        r = data::EstruturaAcudose(db);
    else if (product == u"Tremora")
        r = data::EstruturaTremora(db);
    else
        return QStringLiteral("Manutenção desconhecida: %1").arg(product);
    return r.ok ? QString() : r.error;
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
        move(g.center() - QPoint(150, 25));
    }
    show();
    repaint();
    QApplication::processEvents();
}

}  // namespace qhs::app
