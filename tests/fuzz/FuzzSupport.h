#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// What the fuzz targets share: a scratch folder for the whole run, whole-file writes of the
// fuzzer's bytes, and a failure that libFuzzer reports as a crash with its input kept.
namespace Fuzz
{

// A folder of its own for this process, ending with "/"; removed when the process ends.
const QString& Scratch();
// An empty folder under the scratch folder, made anew on every call; ends with "/".
QString FreshFolder(const QString& name);
QByteArray Bytes(const uint8_t* data, size_t size);
void WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);
// Every file and folder under folder, relative to it, sorted.
QStringList Entries(const QString& folder);
// Where two texts first differ, with the code units around it in hex, for a failure's detail.
QString FirstDifference(const QString& expected, const QString& actual);
// A broken promise of the code under test: printed, then abort(), which libFuzzer reports with
// the input that caused it.
[[noreturn]] void Fail(const char* what, const QString& detail = QString());

} // namespace Fuzz
