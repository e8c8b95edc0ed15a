#pragma once

#include <QDialog>

class QAction;
class QLabel;

namespace qhs::app {

// "About": product, version (from the main form's status bar), the volume
// serial number; the fifth click on the serial shows the "Manutenção" menu.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    TAboutBox(const QString& version, QAction* maintenanceItem, QWidget* parent = nullptr);

    QLabel* Label1;  // the serial number
    QLabel* Versao;
    int Tag = 0;     // clicks on Label1

    void Label1Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QAction* m_maintenance;
};

}  // namespace qhs::app
