#pragma once
// The main menu's maintenance commands: the wait window and the choice of list.

#include <QSqlDatabase>
#include <QWidget>

namespace qhs::app {

// Runs the list of a product ("Calorva", "Acudose", "Tremora"). Returns the
// error text, empty on success.
QString runMaintenanceList(QSqlDatabase db, const QString& product);

// "  Aguarde o processamento.." shown over the main form while a list runs.
class WaitWindow : public QWidget {
public:
    explicit WaitWindow(QWidget* over);
};

}  // namespace qhs::app
