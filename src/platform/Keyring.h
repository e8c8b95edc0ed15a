#pragma once
// The desktop's keyring (the Secret Service of the session, GNOME Keyring,
// KWallet and the like), reached through the `secret-tool` program.
//
// A secret is kept under a (service, account) pair and goes to the program on
// its standard input only: never on a command line (which other users can read
// in the process list), never in an environment variable, never in a file or a
// log. Each call runs the program once and waits for it; a keyring that asks
// the user to unlock it may take a while, so only available() is quick.

#include "platform/Result.h"

#include <QString>

namespace qhs::keyring {

// True when a keyring answers: the `secret-tool` program is on PATH, the
// session has a message bus, and a lookup answers (found or not) within about
// two seconds. Asked again at each call (a session can lose its keyring).
bool available();

// Keeps secret under (service, account), replacing what was there.
Status store(const QString& service, const QString& account, const QString& secret);

// The secret kept under (service, account); an empty string when none is.
Result<QString> lookup(const QString& service, const QString& account);

// Forgets the secret kept under (service, account); ok when there was none.
Status remove(const QString& service, const QString& account);

}  // namespace qhs::keyring
