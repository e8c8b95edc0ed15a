#pragma once
// Opening documents with the desktop's default program (help PDFs,
// certificates, the route map page), and the volume serial number.

#include "platform/Result.h"

#include <QString>
#include <functional>

namespace qhs::shell {

// Result codes of an open request, numbered as the desktop reports them.
enum : int {
    kOpened = 33,          // above 32: success
    kFileNotFound = 2,     // "Arquivo não encontrado."
    kPathNotFound = 3,     // "Caminho não encontrado."
    kBadFileName = 27,     // "O nome do arquivo está incompleto ou inválido."
    kNoAssociation = 31,   // no program opens this kind of file
};

// Message for a result code, empty when the code needs none.
QString messageFor(int code);

// What actually opens a document. This library links no GUI module, so it
// has no default: the desktop program installs desktopOpener()
// (platform/ui/DesktopOpener.h); tests install one that records the call.
// With none installed every open fails as kNoAssociation.
using Opener = std::function<bool(const QString& absolutePath)>;
void setOpener(Opener o);

// Opens file with its default program. Ok when it was handed over; else a
// warning with the message of the code (kPathNotFound, kFileNotFound,
// kBadFileName, kNoAssociation). Shows nothing: the screens show it in a box
// captioned "Aviso".
Status execFile(const QString& file);

// Serial number of the file system that holds path, as 8 upper-case
// hexadecimal digits ("1A2B3C4D"); "00000000" when it cannot be read.
QString volumeSerial(const QString& path);

}  // namespace qhs::shell
