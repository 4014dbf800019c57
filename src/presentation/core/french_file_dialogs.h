#pragma once

class QCoreApplication;

namespace zelvora {

// The toolkit's file dialogs write their files' sizes and dates in the
// system's locale, whatever the default one: every file dialog the program
// opens (the static ones too) shows them in the default locale instead, set
// to French at start. Installed once on the application.
void installFrenchFileDialogs(QCoreApplication* application);

}  // namespace zelvora
