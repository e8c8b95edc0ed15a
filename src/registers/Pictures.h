#pragma once
// Register pictures kept as files beside the program: one JPEG per row in a
// fixed folder ("ImagensEmpresa", "ImagensAvaliado", "ImagensEPI"), named by
// the row's ID formatted "000000" followed by a fixed name ("img_emp.jpg").
// The report pages read the same files.

#include <QLabel>
#include <QString>
#include <functional>

namespace qhs::registers {

// The program folder: QCoreApplication::applicationDirPath() unless a test
// has set another one. Pass an empty string to go back to the default.
QString programFolder();
void setProgramFolder(const QString& folder);

// The file of a row: programFolder()/folder/000042suffix.
QString picturePath(const QString& folder, int id, const QString& suffix);

// The picture of a register screen. Shows the current row's file; a double
// click (while enabled) replaces the file by a chosen JPEG.
class PictureBox : public QLabel {
    Q_OBJECT
public:
    // maxBytes: largest file accepted; tooBigMessage is shown above it.
    PictureBox(const QString& folder, const QString& suffix, qint64 maxBytes, const QString& tooBigMessage,
               QWidget* parent = nullptr);

    // The row the picture belongs to: its ID, or 0 while the row has not been
    // saved (a picture is only kept for a saved row).
    std::function<int()> currentId;

    // Shows the file of the current row, or nothing when it does not exist.
    void reload();
    void clearPicture();
    bool hasPicture() const { return m_loaded; }
    QString currentPath() const;

    // Asks for a file and stores it as the current row's picture. Returns true
    // when a file was stored.
    bool choose();
    // Stores the given file as the current row's picture, checking size and
    // format. Messages go through the dialogs.
    bool attach(const QString& sourceFile);
    // Deletes the current row's file after "Confirma exclusão da imagem".
    bool removeWithConfirmation();

Q_SIGNALS:
    void changed();

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void showPixmap();

    QString m_folder;
    QString m_suffix;
    qint64 m_maxBytes;
    QString m_tooBig;
    QPixmap m_pixmap;
    bool m_loaded = false;
};

}  // namespace qhs::registers
