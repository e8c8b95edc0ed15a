#pragma once
// Opening documents with the desktop's default program (help PDFs,
// certificates, the route map page), and the volume serial number.

#include <QString>
#include <functional>

namespace qhs::shell {

// Result codes of an open request, as the program reports them.
enum : int {
    kOpened = 33,          // above 32: success
    kFileNotFound = 2,     // "Arquivo não encontrado."
    kPathNotFound = 3,     // "Caminho não encontrado."
    kNoAssociation = 31,   // no program opens this kind of file
};

// Message for a result code, empty when the code needs none.
QString messageFor(int code);

// What actually opens a document. The default hands the file to the desktop
// (QDesktopServices); tests install one that records the call.
using Opener = std::function<bool(const QString& absolutePath)>;
void setOpener(Opener o);

// Opens file with its default program. Returns the result code; on a code
// with a message, shows it through qhs::dialogs() (caption "Aviso").
int execFile(const QString& file);

// Serial number of the file system that holds path, as 8 upper-case
// hexadecimal digits ("1A2B3C4D"); "00000000" when it cannot be read.
QString volumeSerial(const QString& path);

}  // namespace qhs::shell
