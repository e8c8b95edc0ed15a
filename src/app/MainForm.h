#pragma once
// The main window: an MDI frame with the ten tiles, the main menu and the
// status bar. Every working screen opens from a menu item or a tile.

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QMenuBar;
class QPushButton;

namespace qhs::data {
class DM;
}

namespace qhs::app {

class Tfrmmenu : public QMainWindow {
    Q_OBJECT
public:
    // How a screen is opened: a modal dialog, or a single-instance MDI child.
    enum class ScreenKind { Modal, Mdi };
    // Builds a screen; the main form owns and shows it. Screens that later
    // issues add are wired in by registering a factory under the menu item's
    // component name ("Empresa1", "Acudose1", ...). Until then the item is
    // present and opens nothing.
    using ScreenFactory = std::function<QWidget*(Tfrmmenu&)>;

    explicit Tfrmmenu(qhs::data::DM* dm, QWidget* parent = nullptr);
    ~Tfrmmenu() override;

    // Values other screens read.
    QString path_string;       // current folder when the form was shown
    QString FApplicationPath;  // program folder, with trailing separator
    int Tag = 0;               // 1 while tiles are visible and the menu enabled

    qhs::data::DM* dm() const { return m_dm; }

    // Toggles the tiles and the whole menu (see the screens' close handlers).
    void BTNMetro();

    void registerScreen(const QString& component, ScreenKind kind, ScreenFactory factory);

    // Components by name, for screens and tests: menu items ("Empresa1") and
    // tiles ("AdvMetroEmpresas").
    QAction* menuItem(const QString& component) const;
    QPushButton* tile(const QString& component) const;
    QStringList tileNames() const;
    QList<QAction*> allMenuItems() const;
    QLabel* statusPanel(int i) const;
    QMdiArea* mdiArea() const { return m_mdi; }

    // Runs a menu item's handler as a click would.
    void click(const QString& component);

    // The maintenance commands; exposed for tests. Returns true when the list
    // ran and the program is to be restarted.
    bool runMaintenance(const QString& product);

    // Set before show to skip the schema step (tests of the layout alone).
    bool runSchemaOnShow = true;
    // What the schema step reported at the last show (empty when current).
    QStringList lastSchemaReport;
    QString lastSchemaError;

Q_SIGNALS:
    // Emitted when a maintenance list ran; the program then terminates.
    void restartRequired();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormShow();
    void buildMenu();
    void buildTiles();
    void buildStatusBar();
    QAction* addItem(QMenu* menu, const QString& component, const QString& caption, std::function<void()> handler);
    void openScreen(const QString& component, bool callsMetro);
    void showAbout();
    void showTempoAtualizacao();
    void openHelp(const QString& file);
    void showHint(const QString& hint);

    qhs::data::DM* m_dm;
    QMdiArea* m_mdi;
    QMenuBar* m_menuBar;
    QMap<QString, QAction*> m_items;
    QMap<QString, QPushButton*> m_tiles;
    QList<QLabel*> m_panels;
    struct Screen {
        ScreenKind kind;
        ScreenFactory factory;
        QPointer<QWidget> instance;
    };
    QMap<QString, Screen> m_screens;
    QPointer<QWidget> m_tempoAtualizacao;
    bool m_shownOnce = false;
    QString m_savedDateFormat;
};

}  // namespace qhs::app
