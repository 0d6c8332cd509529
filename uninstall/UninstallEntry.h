#pragma once

#include <QString>

// The program's entry in the list of installed programs, kept in the key store: one GB18030
// file per root key, a section "[key\path]" per key with its "name=value" lines.
namespace UninstallEntry
{

// The key store file of HKEY_LOCAL_MACHINE under the user's configuration folder.
QString KeyStoreFile();
// The uninstall entry's key.
QString EntryKey();

// Deletes the section of key and its values from a key store file, written whole. Nothing
// happens when the file or the key is missing, the key has sub-keys, or the file cannot be
// written; true when the key was deleted.
bool DeleteKey(const QString& keyStoreFile, const QString& key);

} // namespace UninstallEntry
