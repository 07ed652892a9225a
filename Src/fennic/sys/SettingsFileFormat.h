#pragma once
// The settings file's format: the bytes QSettings::IniFormat reads and writes
// (sections, key and value escapes, "@ByteArray(...)", "@Variant(...)", lists),
// so that files of either stay readable by the other, but a write that does
// not reach the disk in full fails.
//
// QSettings replaces its file through QSaveFile, and when the buffered bytes
// fail to reach a full disk, the commit still renames the short file over the
// old one and reports success: one start on a full disk emptied the file.
// Here the format's write function hands every byte to the disk itself
// (written, flushed and synchronised) before it answers; any failure makes
// the sync fail (QSettings::status() is AccessError), the temporary file is
// dropped and the file on disk keeps its earlier contents whole.

#include <QSettings>

namespace fc {

// The format, registered with QSettings on first use; its files end in ".ini".
QSettings::Format SettingsFileFormat();

namespace detail {

// Reads the bytes as QSettings::IniFormat does, into keys of the form
// "Section/key" ("key" in the General section). Lines that are not entries
// are skipped.
void ReadSettingsIni(const QByteArray& bytes, QSettings::SettingsMap& map);
// The bytes QSettings::IniFormat writes for the keys: sections and, in each,
// keys in the map's order.
QByteArray WriteSettingsIni(const QSettings::SettingsMap& map);

}  // namespace detail

}  // namespace fc
