#pragma once
// Names from outside the program (a server's file names, object names that
// came with an imported file) made safe as one file name inside a folder.

#include <QString>

namespace fc {

/// The characters that mean something to a shell or a file system (path
/// separators among them) and control characters become "_"; "", "." and
/// ".." become underscores. The result never leaves the folder it is joined to.
QString SafeFileName(const QString& sName);

}  // namespace fc
